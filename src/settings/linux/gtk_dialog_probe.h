// The GTK dialog's test hook: when $SORVANE3D_DIALOG_PROBE names a file, the open dialog writes
// the state of its controls there once it is shown and after every action (replaced atomically,
// so a reader never sees half of it). One line per control, fields separated by tabs:
//   id  kind  sensitive(0/1)  active(0/1)  value  x  y  width  height  label  text  mnemonic
//   focused(0/1)  minimum-width  minimum-height
// with the position on the screen (root window) in pixels, the value of a scale, the colour of
// a swatch as #rrggbb (else "-"), the label the control shows and its text (entries, buttons,
// value texts), the key Alt takes to it ("-": none) and the least size it asks for;
// then "message<TAB>caption<TAB>text<TAB>icon" for every message box shown so far, icon being
// the icon name the box shows ("-" until it is shown).
#pragma once

#include <string>
#include <vector>

#include "settings/linux/gtk_config_dialog.h"
#include "settings/saver_settings.h"

// The probe file named by the environment; empty when there is none.
std::string DialogProbePath();

// Writes the listing of controls (swatch colours from settings) and messages to path.
void WriteDialogProbe(const std::string& path, const std::vector<DialogWidgetState>& controls,
                      const SaverSettings& settings, const std::vector<DialogMessage>& messages);
