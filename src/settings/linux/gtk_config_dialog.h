// The settings dialog of the Linux program: a GTK 3 window with every control of the dialog's
// table, driven by the portable logic (settings/config_dialog.h). The artwork is the left part
// of bitmap 104 (the title over a still of the rain; 1104 on a display scaled 2x or more); the
// controls sit in framed groups with their labels, named as the Windows dialog's painted ones,
// most with a mnemonic. The groups scroll when the screen cannot hold them; the window's dark
// look is its own, so the choosers and message boxes it opens keep the user's theme.
//
// GTK is initialised only here, so the saver modes never pay for it; without a session bus it is
// kept from autolaunching one. The settings go through LoadSettings and SaveSettings over
// gPlatform.settings (the settings file), like the saver's.
//
// Test hook: $SORVANE3D_DIALOG_PROBE makes the open dialog list its controls in a file
// (gtk_dialog_probe.h).
#pragma once

#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "common/platform.h"
#include "settings/config_dialog.h"

constexpr int kExitNoDisplay = 1;  // the dialog could not open a display

// One control as the widget tree holds it.
struct DialogWidgetState {
  int id = 0;
  std::string kind;        // the GTK type: GtkCheckButton, GtkRadioButton, GtkScale, GtkEntry, ...
  bool sensitive = false;  // can take input: its own flag and every parent's
  bool active = false;     // check and radio buttons
  double value = 0.0;      // scales
  std::string colour;      // swatches: #rrggbb
  std::string label;       // the words that name it on screen
  std::string text;        // entries, push buttons and value texts
  std::string mnemonic;    // the key that Alt takes to it ("a"), empty when none
  bool focused = false;    // the window's focus widget
  int x = 0, y = 0, width = 0, height = 0;  // on the screen, once shown
  int minimumWidth = 0, minimumHeight = 0;  // the least it asks for, in pixels
};

// A message box as the dialog showed it.
struct DialogMessage {
  std::string caption;
  std::string text;
  std::string icon;  // the icon name the box shows, once it is shown
};

struct GtkConfigDialog;

// Builds the dialog over gSettings (LoadSettings, then every control filled), not yet shown.
// Needs GTK initialised. Destroy with CloseGtkConfigDialog.
GtkConfigDialog* OpenGtkConfigDialog();
void CloseGtkConfigDialog(GtkConfigDialog* dialog);
GtkWidget* DialogWindow(GtkConfigDialog* dialog);
GtkWidget* DialogWidget(GtkConfigDialog* dialog, int id);  // null when there is no such control
bool DialogEnded(const GtkConfigDialog* dialog);

// Walks the window's widget tree (internal children too) and lists every widget that stands for
// a control of the table, in the order found.
std::vector<DialogWidgetState> DescribeDialogControls(GtkConfigDialog* dialog);

// A modal message box (not yet shown) transient for parent, with one OK button and the icon of
// its kind beside the text.
GtkWidget* NewMessageBox(GtkWindow* parent, const char* caption, const char* text,
                         MessageIcon icon);

// A GtkRange's scroll type in the logic's terms (a scale reports keys, clicks and drags so).
ScrollCode ScrollCodeFromGtk(GtkScrollType scroll);

// The -c mode: opens GTK on displayName (empty: $DISPLAY), runs the dialog until it is saved or
// cancelled, and returns the exit code: ConfigDialogExitStatus of the dialog's result (non-zero
// when it was cancelled after a failed save), or kExitNoDisplay after a message on stderr when
// no display can be opened. gPlatform must be installed (the settings store, the file system).
int RunGtkConfigDialog(const std::string& displayName);
