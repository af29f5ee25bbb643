#include "settings/linux/gtk_config_dialog.h"

#include <cairo.h>
#include <glib-unix.h>
#include <sys/stat.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

#include "common/platform.h"
#include "common/resource_ids.h"
#include "settings/linux/gtk_dialog_probe.h"
#include "settings/settings_store.h"

namespace {

constexpr const char* kControlKey = "sorvane-control";
constexpr const char* kLabelKey = "sorvane-label";
constexpr const char* kBuddyKey = "sorvane-buddy";  // the label that greys with its control
constexpr const char* kWindowTitle = "Sorvane 3D Settings";
constexpr const char* kReadMeUri = "man:sorvane3d(6)";
// The title and the rain still within the dialog's artwork, in dialog units.
constexpr DialogRect kArtworkRect = {10, 8, 154, 84};
constexpr int kScaleWidth = 150;  // pixels; the window fits a 1024 x 768 screen
constexpr int kSwatchWidth = 54;
constexpr int kSwatchHeight = 20;
constexpr int kFolderCaptionChars = 36;  // the folder button's width; longer paths are elided
constexpr int kScrollerMinWidth = 320;   // pixels: how small the window lets itself be made
constexpr int kScrollerMinHeight = 200;

// What names each control on screen (the words painted beside it in the Windows dialog's
// artwork), and for a scale the words at its two ends. A '_' marks the label's mnemonic (Alt and
// that key). The labels hold 26 keys only (no j, q or x), and two controls of one window must not
// share one, so seventeen go without: Cancel (Escape), the ones Tab or the arrows reach from a
// neighbour with a key (Month, Year, Highlight, Only mine, File names as captions, the folder,
// the two other monitor choices and the overlays box after them), the two buttons that change
// many settings at once (Default colours, Restore defaults), and the glyph set and its text and
// the three power controls under the frame-rate limit, whose words have no key left. The monitor
// choice stands where the Windows artwork has "Attempt Stretch" (1024), which this dialog does not
// show.
struct ControlWords {
  int id;
  const char* label;
  const char* low;
  const char* high;
};

constexpr ControlWords kControlWords[] = {
    {kDialogConfirm, "_Save", nullptr, nullptr},
    {kDialogCancel, "Cancel", nullptr, nullptr},
    {kDialogShowClock, "Show the cloc_k", nullptr, nullptr},
    {kDialog12HrClock, "_12-hour clock", nullptr, nullptr},
    {kDialogShowCountdown, "Show the co_untdown", nullptr, nullptr},
    {kDialogCountMessage, "Countdown _message", nullptr, nullptr},
    {kDialogCountDay, "_Day", nullptr, nullptr},
    {kDialogCountMonth, "Month", nullptr, nullptr},
    {kDialogCountYear, "Year", nullptr, nullptr},
    {kDialog2DMode, "Flat _2D rain", nullptr, nullptr},
    {kDialog3DMode, "_3D scene", nullptr, nullptr},
    {kDialogMouseControl, "Mouse _turns the scene", nullptr, nullptr},
    {kDialogCodeRotation, "Camera _rotation", nullptr, nullptr},
    {kDialogGlyphSize, "_Glyph size", "Small", "Big"},
    {kDialogNumLines, "_Line density", "Low", "Very high"},
    {kDialogForwardMotion, "Forward mo_vement", nullptr, nullptr},
    {kDialogForwardSpeed, "Forward s_peed", "Slow", "Fast"},
    {kDialogSidewaysMotion, "Side_ways movement", nullptr, nullptr},
    {kDialogFallSpeed, "F_all speed", "Slow", "Fast"},
    {kDialogNormalColour, "_Normal", nullptr, nullptr},
    {kDialogHighlightColour, "Highlight", nullptr, nullptr},
    {kDialogWantPics, "S_how pictures", nullptr, nullptr},
    {kDialog3DPics, "Pictures _in relief", nullptr, nullptr},
    {kDialogBackgroundColour, "_Background", nullptr, nullptr},
    {kDialogDefaultColours, "Default colours", nullptr, nullptr},
    {kDialogPictureScale, "Picture si_ze", "Full size", "One third"},
    {kDialogPicDelay, "Picture dela_y", "Shorter", "Longer"},
    {kDialogGreenOnly, "No picture c_olours", nullptr, nullptr},
    {kDialogShowMyPics, "My pictur_es", nullptr, nullptr},
    {kDialogFilenameCaptions, "File names as captions", nullptr, nullptr},
    {kDialogShowOnlyMyPics, "Only mine", nullptr, nullptr},
    {kDialogPictureFolder, "Picture folder", nullptr, nullptr},
    {kDialogRestoreSettings, "Restore defaults", nullptr, nullptr},
    {kDialogMaxFps, "_Frame rate limit", "No limit", "240"},
    {kDialogMaxFpsValue, "Frame rate limit", nullptr, nullptr},
    {kDialogBatteryFps, "On battery", "As on mains", "240"},
    {kDialogBatteryFpsValue, "On battery", nullptr, nullptr},
    {kDialogBlankAfter, "Blank after", nullptr, nullptr},
    {kDialogSoftwareSavings, "Lighter drawing on a software renderer", nullptr, nullptr},
    {kDialogGlyphSet, "Glyph set", nullptr, nullptr},
    {kDialogGlyphText, "Custom glyphs", nullptr, nullptr},
    {kDialogBurnInGuard, "Burn-in guard", nullptr, nullptr},
    {kDialogCalm, "Calm: less motion", nullptr, nullptr},
    {kDialogBackground, "Sorvane 3D", nullptr, nullptr},
    {kDialogMonitorEach, "Ea_ch monitor its own rain", nullptr, nullptr},
    {kDialogMonitorSpan, "One rain across all monitors", nullptr, nullptr},
    {kDialogMonitorPrimary, "The primary monitor only", nullptr, nullptr},
    {kDialogOverlaysEverywhere, "Clock and countdown on every monitor", nullptr, nullptr},
};

const ControlWords& WordsOf(int id) {
  for (const ControlWords& words : kControlWords) {
    if (words.id == id) return words;
  }
  static const ControlWords kNone = {0, "", nullptr, nullptr};
  return kNone;
}

// The words as they read, without the mnemonic's mark.
std::string PlainWords(const char* words) {
  std::string plain;
  for (const char* c = words; *c != '\0'; ++c) {
    if (*c != '_') plain += *c;
  }
  return plain;
}

// Dark, in the artwork's colours: white-green text on black, green accents, dim green frames.
constexpr const char* kStyle = R"css(
window.sorvane { background-color: #000000; }
window.sorvane label { color: #c8ffd2; }
window.sorvane label:disabled { color: #4f6a55; }
window.sorvane label.ends { color: #78c88c; font-size: smaller; }
window.sorvane label.ends:disabled { color: #3c5040; }
window.sorvane label.value { color: #7dffb9; }
window.sorvane frame > border { border: 1px solid #00502e; border-radius: 6px; }
window.sorvane frame > label { color: #7dffb9; font-weight: bold; }
window.sorvane scale highlight { background-color: #00b200; border-color: #007a00; }
window.sorvane scale:disabled highlight { background-color: #284a2e; border-color: #284a2e; }
window.sorvane check:checked, window.sorvane radio:checked {
  background-image: none; background-color: #00a04a; border-color: #006a30; color: #ffffff; }
window.sorvane check:checked:disabled, window.sorvane radio:checked:disabled {
  background-color: #284a2e; color: #8aa890; }
window.sorvane entry { background-color: #07140c; color: #e0ffe6; border-color: #00502e; }
window.sorvane entry:disabled { color: #4f6a55; }
window.sorvane button.swatch { padding: 3px; }
window.sorvane button.suggested-action {
  background-image: none; background-color: #00803c; border-color: #005a2a; color: #ffffff; }
window.sorvane button.suggested-action:hover { background-color: #00964a; }
)css";

struct GtkUi;

}  // namespace

struct GtkConfigDialog {
  GtkWidget* window = nullptr;
  GtkCssProvider* css = nullptr;        // our colours, on our widgets alone
  GtkCssProvider* darkTheme = nullptr;  // the theme's dark variant, GTK's own (no reference held)
  std::map<int, GtkWidget*> widgets;    // by control id
  ConfigDialog logic;
  std::unique_ptr<GtkUi> ui;
  int updating = 0;  // > 0 while the logic sets controls: their signals are no user actions
  bool ended = false;
  bool inMainLoop = false;
  guint firstShown = 0;  // the timeout that writes the probe once the window is shown
  std::string probePath;
  std::vector<DialogMessage> messages;  // shown so far
  GtkWidget* folderNote = nullptr;      // under the folder button: missing or empty now
  // Per entry, the bytes the logic set and the UTF-8 text shown for them: a text the user did
  // not edit goes back as those bytes, so a message in another encoding survives a save.
  std::map<int, std::pair<std::string, std::string>> entryBytes;
};

namespace {

void WriteProbe(GtkConfigDialog* d);

// Keeps widget signals from reaching the logic while the logic itself sets controls.
class Updating {
 public:
  explicit Updating(GtkConfigDialog* d) : d_(d) { ++d_->updating; }
  ~Updating() { --d_->updating; }

 private:
  GtkConfigDialog* d_;
};

std::string ValidText(const std::string& text) {
  gchar* valid = g_utf8_make_valid(text.c_str(), static_cast<gssize>(text.size()));
  std::string out = valid;
  g_free(valid);
  return out;
}

GdkRGBA ToRgba(Rgb c) { return GdkRGBA{c.r / 255.0, c.g / 255.0, c.b / 255.0, 1.0}; }

uint8_t ToByte(double channel) {
  const long value = std::lround(channel * 255.0);
  return static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}

// The folder chooser's start: the current picture folder when it still exists.
void StartInFolder(GtkFileChooser* chooser, const std::string& folder) {
  if (!folder.empty() && g_file_test(folder.c_str(), G_FILE_TEST_IS_DIR)) {
    gtk_file_chooser_set_current_folder(chooser, folder.c_str());
  }
}

// The icon name of the first image shown in a widget tree; empty when none is.
std::string ShownIcon(GtkWidget* widget) {
  if (GTK_IS_IMAGE(widget) && gtk_widget_get_mapped(widget) &&
      gtk_image_get_storage_type(GTK_IMAGE(widget)) == GTK_IMAGE_ICON_NAME) {
    const gchar* name = nullptr;
    gtk_image_get_icon_name(GTK_IMAGE(widget), &name, nullptr);
    return name != nullptr ? name : "";
  }
  std::string found;
  if (GTK_IS_CONTAINER(widget)) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    for (GList* child = children; child != nullptr && found.empty(); child = child->next) {
      found = ShownIcon(static_cast<GtkWidget*>(child->data));
    }
    g_list_free(children);
  }
  return found;
}

void OnBoxMapped(GtkWidget* box, gpointer data) {
  auto* d = static_cast<GtkConfigDialog*>(data);
  d->messages.back().icon = ShownIcon(box);
  WriteProbe(d);
}

// A modal box with one OK button, listed in the probe (again once it shows, with its icon).
// Transient for the dialog, so that no window manager can put it behind the dialog.
void ShowBox(GtkConfigDialog* d, const char* caption, const char* text, MessageIcon icon) {
  d->messages.push_back(DialogMessage{caption, text, ""});
  WriteProbe(d);
  GtkWidget* box = NewMessageBox(GTK_WINDOW(d->window), caption, text, icon);
  g_signal_connect(box, "map", G_CALLBACK(OnBoxMapped), d);
  gtk_dialog_run(GTK_DIALOG(box));
  gtk_widget_destroy(box);
}

struct GtkUi : public DialogFrontEnd {
  explicit GtkUi(GtkConfigDialog* dialog) : d(dialog) {}

  GtkWidget* W(int id) {
    auto it = d->widgets.find(id);
    return it == d->widgets.end() ? nullptr : it->second;
  }

  void SetCheck(int id, bool checked) override {
    Updating guard(d);
    if (GtkWidget* w = W(id)) gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w), checked);
  }
  void SetScrollRange(int id, int minimum, int maximum) override {
    Updating guard(d);
    if (GtkWidget* w = W(id)) gtk_range_set_range(GTK_RANGE(w), minimum, maximum);
  }
  void SetScrollPosition(int id, int position) override {
    Updating guard(d);
    if (GtkWidget* w = W(id)) gtk_range_set_value(GTK_RANGE(w), position);
  }
  void SetText(int id, const std::string& text) override {
    Updating guard(d);
    GtkWidget* w = W(id);
    if (w == nullptr) return;
    if (GTK_IS_ENTRY(w)) {
      const std::string shown = ValidText(text);
      gtk_entry_set_text(GTK_ENTRY(w), shown.c_str());
      d->entryBytes[id] = {text, shown};
    } else if (GTK_IS_LABEL(w)) {
      gtk_label_set_text(GTK_LABEL(w), ValidText(text).c_str());
    } else if (GTK_IS_BUTTON(w)) {
      // The folder button's caption is a path: shown in the display's encoding, elided in the
      // middle when long, whole in the tooltip.
      gchar* shown = g_filename_display_name(text.c_str());
      GtkWidget* label = gtk_bin_get_child(GTK_BIN(w));
      if (GTK_IS_LABEL(label)) gtk_label_set_text(GTK_LABEL(label), shown);
      gtk_widget_set_tooltip_text(w, shown);
      g_free(shown);
    }
  }
  void SetChoices(int id, const std::vector<std::string>& labels, int selected) override {
    Updating guard(d);
    GtkWidget* w = W(id);
    if (w == nullptr || !GTK_IS_COMBO_BOX_TEXT(w)) return;
    gtk_combo_box_text_remove_all(GTK_COMBO_BOX_TEXT(w));
    for (const std::string& label : labels) {
      gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(w), label.c_str());
    }
    gtk_combo_box_set_active(GTK_COMBO_BOX(w), selected);
  }
  int GetChoice(int id) override {
    GtkWidget* w = W(id);
    return w != nullptr && GTK_IS_COMBO_BOX(w) ? gtk_combo_box_get_active(GTK_COMBO_BOX(w)) : -1;
  }
  std::string GetText(int id) override {
    GtkWidget* w = W(id);
    if (w == nullptr || !GTK_IS_ENTRY(w)) return std::string();
    const std::string text = gtk_entry_get_text(GTK_ENTRY(w));
    auto set = d->entryBytes.find(id);
    if (set != d->entryBytes.end() && text == set->second.second) return set->second.first;
    return text;
  }
  void ShowFolderNote(const std::string& note) override {
    if (d->folderNote == nullptr) return;
    gtk_label_set_text(GTK_LABEL(d->folderNote), note.c_str());
    gtk_widget_set_visible(d->folderNote, !note.empty());
    // The button's tooltip, the whole path, carries the note too.
    if (GtkWidget* w = W(kDialogPictureFolder)) {
      GtkWidget* caption = gtk_bin_get_child(GTK_BIN(w));
      std::string tip = GTK_IS_LABEL(caption) ? gtk_label_get_text(GTK_LABEL(caption)) : "";
      if (!note.empty()) tip += "\n(" + note + ")";
      gtk_widget_set_tooltip_text(w, tip.c_str());
    }
  }
  void Enable(int id, bool enabled) override {
    if (GtkWidget* w = W(id)) {
      gtk_widget_set_sensitive(w, enabled);
      // A control's own label (beside or above it) greys with it.
      if (auto* label = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(w), kBuddyKey))) {
        gtk_widget_set_sensitive(label, enabled);
      }
    }
  }
  void ShowMessage(const char* caption, const char* text) override {
    ShowBox(d, caption, text, MessageIcon::Error);  // as the Windows dialog shows them
  }
  bool ChooseColour(const ColourChooserRecord& record, Rgb* chosen) override {
    const char* title = record.swatchId == kDialogNormalColour      ? "Normal colour"
                        : record.swatchId == kDialogHighlightColour ? "Highlight colour"
                                                                    : "Background colour";
    GtkWidget* chooser = gtk_color_chooser_dialog_new(title, GTK_WINDOW(d->window));
    GdkRGBA custom[16];
    for (int i = 0; i < 16; ++i) custom[i] = ToRgba(record.custom[i]);
    // The colours made for the occasion take the place of GTK's stock palette.
    gtk_color_chooser_add_palette(GTK_COLOR_CHOOSER(chooser), GTK_ORIENTATION_HORIZONTAL, 8, 16,
                                  custom);
    gtk_color_chooser_set_use_alpha(GTK_COLOR_CHOOSER(chooser), FALSE);
    const GdkRGBA initial = ToRgba(record.initial);
    gtk_color_chooser_set_rgba(GTK_COLOR_CHOOSER(chooser), &initial);
    const bool confirmed = gtk_dialog_run(GTK_DIALOG(chooser)) == GTK_RESPONSE_OK;
    if (confirmed) {
      GdkRGBA picked;
      gtk_color_chooser_get_rgba(GTK_COLOR_CHOOSER(chooser), &picked);
      *chosen = Rgb{ToByte(picked.red), ToByte(picked.green), ToByte(picked.blue)};
    }
    gtk_widget_destroy(chooser);
    return confirmed;
  }
  bool BrowseFolder(std::string* folder) override {
    GtkWidget* chooser = gtk_file_chooser_dialog_new(
        "Picture folder", GTK_WINDOW(d->window), GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "_Cancel",
        GTK_RESPONSE_CANCEL, "_Select", GTK_RESPONSE_ACCEPT, nullptr);
    gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(chooser), TRUE);
    gtk_window_set_default_size(GTK_WINDOW(chooser), 760, 520);
    StartInFolder(GTK_FILE_CHOOSER(chooser), d->logic.settings->picturePath);
    bool chosen = false;
    if (gtk_dialog_run(GTK_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
      // Null for a folder with no local path.
      gchar* path = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser));
      if (path != nullptr && path[0] != '\0') {
        *folder = path;
        chosen = true;
      }
      g_free(path);
    }
    gtk_widget_destroy(chooser);
    if (chosen && folder->size() + (folder->back() == '/' ? 0 : 1) > kPicturePathMaxLength - 1) {
      // The store could not read such a path back: the choice would be lost at the next start.
      ShowMessage("Picture folder", "The folder's path is too long (at most 258 characters).");
      return false;
    }
    return chosen;
  }
  void RepaintSwatches() override {
    for (int id : {kDialogNormalColour, kDialogHighlightColour, kDialogBackgroundColour}) {
      if (GtkWidget* w = W(id)) gtk_widget_queue_draw(w);
    }
  }
  void OpenReadMe() override {
    gtk_show_uri_on_window(GTK_WINDOW(d->window), kReadMeUri, GDK_CURRENT_TIME, nullptr);
  }
  void EndDialog(int) override {
    d->ended = true;
    gtk_widget_hide(d->window);
    if (d->inMainLoop) {
      d->inMainLoop = false;
      gtk_main_quit();
    }
  }

  GtkConfigDialog* d;
};

int ControlIdOf(gpointer widget) {
  return GPOINTER_TO_INT(g_object_get_data(G_OBJECT(widget), kControlKey));
}

void Command(GtkConfigDialog* d, int id) {
  if (d->updating > 0 || d->ended) return;
  DialogCommand(&d->logic, id);
  if (!d->ended) WriteProbe(d);
}

void OnToggled(GtkToggleButton* button, gpointer data) {
  auto* d = static_cast<GtkConfigDialog*>(data);
  // A radio button reports both the one left and the one chosen; the choice is the command.
  if (GTK_IS_RADIO_BUTTON(button) && !gtk_toggle_button_get_active(button)) return;
  Command(d, ControlIdOf(button));
}

void OnClicked(GtkButton* button, gpointer data) {
  Command(static_cast<GtkConfigDialog*>(data), ControlIdOf(button));
}

void OnChoiceChanged(GtkComboBox* list, gpointer data) {
  Command(static_cast<GtkConfigDialog*>(data), ControlIdOf(list));
}

gboolean OnChangeValue(GtkRange* range, GtkScrollType scroll, gdouble value, gpointer data) {
  auto* d = static_cast<GtkConfigDialog*>(data);
  if (d->updating > 0) return FALSE;
  const double position = std::round(value);
  const int32_t clamped = position < INT32_MIN   ? INT32_MIN
                          : position > INT32_MAX ? INT32_MAX
                                                 : static_cast<int32_t>(position);
  StepScrollSetting(&d->logic, ControlIdOf(range), ScrollCodeFromGtk(scroll), clamped);
  WriteProbe(d);
  return TRUE;  // the logic has set the position
}

// Digits fields take digits only, typed or pasted; the dialog's own texts go in as they are (a
// hand-edited year of -5 shows as -5, as the Windows edit field shows it).
void OnDigitsInsert(GtkEditable* editable, const gchar* text, gint length, gint*, gpointer data) {
  if (static_cast<GtkConfigDialog*>(data)->updating > 0) return;
  const size_t size = length < 0 ? std::strlen(text) : static_cast<size_t>(length);
  for (size_t i = 0; i < size; ++i) {
    if (text[i] < '0' || text[i] > '9') {
      g_signal_stop_emission_by_name(editable, "insert-text");
      gtk_widget_error_bell(GTK_WIDGET(editable));
      return;
    }
  }
}

gboolean OnDrawSwatch(GtkWidget* area, cairo_t* cr, gpointer data) {
  auto* d = static_cast<GtkConfigDialog*>(data);
  const int id = ControlIdOf(gtk_widget_get_parent(area));
  const Rgb c = SwatchColour(*d->logic.settings, id);
  const int w = gtk_widget_get_allocated_width(area);
  const int h = gtk_widget_get_allocated_height(area);
  // The colour inside a one-pixel black frame.
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_rectangle(cr, 0, 0, w, h);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0);
  cairo_rectangle(cr, 1, 1, w - 2, h - 2);
  cairo_fill(cr);
  return TRUE;
}

gboolean OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer data) {
  auto* d = static_cast<GtkConfigDialog*>(data);
  if (event->keyval == GDK_KEY_Escape) {
    Command(d, kDialogCancel);
    return TRUE;
  }
  if (event->keyval == GDK_KEY_F1) {
    Command(d, kDialogReadMe);
    return TRUE;
  }
  return FALSE;
}

gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
  Command(static_cast<GtkConfigDialog*>(data), kDialogCancel);
  return TRUE;  // EndDialog hides it; the window is destroyed with the dialog
}

// A press that no control took moves the window, as a press on a caption would.
gboolean OnWindowPress(GtkWidget* window, GdkEventButton* event, gpointer) {
  if (event->type != GDK_BUTTON_PRESS || event->button != GDK_BUTTON_PRIMARY) return FALSE;
  gtk_window_begin_move_drag(GTK_WINDOW(window), static_cast<gint>(event->button),
                             static_cast<gint>(event->x_root), static_cast<gint>(event->y_root),
                             event->time);
  return TRUE;
}

// Tab, a click or a mnemonic moved the focus (after the window has moved it).
void OnFocusMoved(GtkWindow*, GtkWidget*, gpointer data) {
  WriteProbe(static_cast<GtkConfigDialog*>(data));
}

gboolean OnFirstShown(gpointer data) {
  auto* d = static_cast<GtkConfigDialog*>(data);
  d->firstShown = 0;
  WriteProbe(d);
  return G_SOURCE_REMOVE;
}

gboolean OnMapped(GtkWidget*, GdkEvent*, gpointer data) {
  // Once the first layout has settled, so that the positions written are the final ones.
  auto* d = static_cast<GtkConfigDialog*>(data);
  if (d->firstShown == 0) d->firstShown = g_timeout_add(200, OnFirstShown, d);
  return FALSE;
}

// ------------------------------------------------------------------ building the window

void Register(GtkConfigDialog* d, int id, GtkWidget* widget, GtkWidget* buddy = nullptr) {
  g_object_set_data(G_OBJECT(widget), kControlKey, GINT_TO_POINTER(id));
  g_object_set_data_full(G_OBJECT(widget), kLabelKey,
                         g_strdup(PlainWords(WordsOf(id).label).c_str()), g_free);
  if (buddy != nullptr) g_object_set_data(G_OBJECT(widget), kBuddyKey, buddy);
  d->widgets[id] = widget;
}

// A label; with a mnemonic widget, its '_' marks the key that focuses (or clicks) that widget.
GtkWidget* Label(const char* text, const char* styleClass = nullptr,
                 GtkWidget* mnemonicOf = nullptr) {
  GtkWidget* label =
      mnemonicOf != nullptr ? gtk_label_new_with_mnemonic(text) : gtk_label_new(text);
  if (mnemonicOf != nullptr) gtk_label_set_mnemonic_widget(GTK_LABEL(label), mnemonicOf);
  gtk_widget_set_halign(label, GTK_ALIGN_START);
  if (styleClass != nullptr) {
    gtk_style_context_add_class(gtk_widget_get_style_context(label), styleClass);
  }
  return label;
}

GtkWidget* Check(GtkConfigDialog* d, int id) {
  GtkWidget* check = gtk_check_button_new_with_mnemonic(WordsOf(id).label);
  Register(d, id, check);
  g_signal_connect(check, "toggled", G_CALLBACK(OnToggled), d);
  return check;
}

GtkWidget* Radio(GtkConfigDialog* d, int id, GtkWidget* groupOf) {
  GtkWidget* radio = groupOf == nullptr
                         ? gtk_radio_button_new_with_mnemonic(nullptr, WordsOf(id).label)
                         : gtk_radio_button_new_with_mnemonic_from_widget(GTK_RADIO_BUTTON(groupOf),
                                                                          WordsOf(id).label);
  Register(d, id, radio);
  g_signal_connect(radio, "toggled", G_CALLBACK(OnToggled), d);
  return radio;
}

GtkWidget* Button(GtkConfigDialog* d, int id, const char* caption) {
  GtkWidget* button = gtk_button_new_with_mnemonic(caption);
  Register(d, id, button);
  g_signal_connect(button, "clicked", G_CALLBACK(OnClicked), d);
  return button;
}

// The words that read out a scale's value.
GtkWidget* ValueText(GtkConfigDialog* d, int id) {
  GtkWidget* text = Label("", "value");
  gtk_widget_set_valign(text, GTK_ALIGN_CENTER);
  Register(d, id, text);
  return text;
}

// The value text that reads out scroll bar id's number; null when it has none.
const DialogControl* ValueTextOfScale(int id) {
  const DialogControl* scale = FindDialogControl(id);
  for (int i = 0; i < kDialogControlCount; ++i) {
    const DialogControl& c = kDialogControls[i];
    if (c.kind == DialogControlKind::ValueText && c.number == scale->number) return &c;
  }
  return nullptr;
}

// A scale with its label above, its read-out (if it has one) at the label's right, and the words
// at its two ends below. The read-outs are long ("20 a second on battery (default)"): on the
// label's line rather than beside the trough they keep the window within a 1024-pixel screen.
GtkWidget* Scale(GtkConfigDialog* d, int id) {
  const ControlWords& words = WordsOf(id);
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  // Arrow keys step by 1, Page Up and Down by 10, Home and End go to the ends.
  GtkAdjustment* adjustment = gtk_adjustment_new(0, 0, 1, 1, 10, 0);
  GtkWidget* scale = gtk_scale_new(GTK_ORIENTATION_HORIZONTAL, adjustment);
  GtkWidget* label = Label(words.label, nullptr, scale);
  gtk_scale_set_draw_value(GTK_SCALE(scale), FALSE);
  gtk_range_set_round_digits(GTK_RANGE(scale), 0);
  gtk_widget_set_size_request(scale, kScaleWidth, -1);
  // The frame-rate limits' defaults are marked on the trough, so they can be found again by eye.
  if (id == kDialogMaxFps || id == kDialogBatteryFps) {
    const SaverSettings defaults = DefaultSettings();
    gtk_scale_add_mark(GTK_SCALE(scale),
                       id == kDialogMaxFps ? defaults.maxFps : defaults.batteryFps, GTK_POS_BOTTOM,
                       nullptr);
  }
  GtkWidget* ends = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  GtkWidget* low = Label(words.low, "ends");
  GtkWidget* high = Label(words.high, "ends");
  gtk_box_pack_start(GTK_BOX(ends), low, FALSE, FALSE, 0);
  gtk_box_pack_end(GTK_BOX(ends), high, FALSE, FALSE, 0);
  GtkWidget* top = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_box_pack_start(GTK_BOX(top), label, FALSE, FALSE, 0);
  if (const DialogControl* value = ValueTextOfScale(id)) {
    gtk_box_pack_end(GTK_BOX(top), ValueText(d, value->id), FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(box), top, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), scale, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), ends, FALSE, FALSE, 0);
  Register(d, id, scale, box);
  g_signal_connect(scale, "change-value", G_CALLBACK(OnChangeValue), d);
  return box;
}

GtkWidget* Entry(GtkConfigDialog* d, bool digits, int widthChars) {
  GtkWidget* entry = gtk_entry_new();
  gtk_entry_set_width_chars(GTK_ENTRY(entry), widthChars);
  gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
  if (digits) {
    gtk_entry_set_input_purpose(GTK_ENTRY(entry), GTK_INPUT_PURPOSE_DIGITS);
    g_signal_connect(entry, "insert-text", G_CALLBACK(OnDigitsInsert), d);
  }
  return entry;
}

// A swatch: a button showing the colour, its label above.
GtkWidget* Swatch(GtkConfigDialog* d, int id) {
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  GtkWidget* button = gtk_button_new();
  gtk_style_context_add_class(gtk_widget_get_style_context(button), "swatch");
  GtkWidget* area = gtk_drawing_area_new();
  gtk_widget_set_size_request(area, kSwatchWidth, kSwatchHeight);
  gtk_container_add(GTK_CONTAINER(button), area);
  gtk_widget_set_tooltip_text(button, "Choose the colour");
  gtk_box_pack_start(GTK_BOX(box), Label(WordsOf(id).label, nullptr, button), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), button, FALSE, FALSE, 0);
  Register(d, id, button);
  g_signal_connect(button, "clicked", G_CALLBACK(OnClicked), d);
  g_signal_connect(area, "draw", G_CALLBACK(OnDrawSwatch), d);
  return box;
}

GtkWidget* Group(const char* title, GtkWidget* content) {
  GtkWidget* frame = gtk_frame_new(title);
  gtk_frame_set_label_align(GTK_FRAME(frame), 0.03f, 0.5f);
  gtk_container_set_border_width(GTK_CONTAINER(content), 8);
  gtk_container_add(GTK_CONTAINER(frame), content);
  return frame;
}

GtkWidget* Grid() {
  GtkWidget* grid = gtk_grid_new();
  gtk_grid_set_row_spacing(GTK_GRID(grid), 4);
  gtk_grid_set_column_spacing(GTK_GRID(grid), 14);
  return grid;
}

// The left part of the artwork, for the window's scale factor (the twice-size picture from 2x).
GtkWidget* Artwork(GtkConfigDialog* d, int scaleFactor) {
  const int factor = scaleFactor >= 2 ? 2 : 1;
  BitmapPixels bitmap;
  GtkWidget* image = nullptr;
  if (gPlatform.resources != nullptr &&
      gPlatform.resources->ReadBitmap(factor == 2 ? kDialogBitmap2xId : kDialogBitmapId, &bitmap)) {
    const double sx = static_cast<double>(bitmap.width) / kDialogWidthUnits;
    const double sy = static_cast<double>(bitmap.height) / kDialogHeightUnits;
    const int x0 = static_cast<int>(std::lround(kArtworkRect.x * sx));
    const int y0 = static_cast<int>(std::lround(kArtworkRect.y * sy));
    const int w = static_cast<int>(std::lround(kArtworkRect.width * sx));
    const int h = static_cast<int>(std::lround(kArtworkRect.height * sy));
    if (x0 + w <= bitmap.width && y0 + h <= bitmap.height) {
      cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
      unsigned char* data = cairo_image_surface_get_data(surface);
      const int stride = cairo_image_surface_get_stride(surface);
      for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < w; ++x) {
          const uint8_t* p =
              &bitmap.rgb[(static_cast<size_t>(y0 + y) * bitmap.width + (x0 + x)) * 3];
          row[x] = (static_cast<uint32_t>(p[0]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[2];
        }
      }
      cairo_surface_mark_dirty(surface);
      cairo_surface_set_device_scale(surface, factor, factor);
      image = gtk_image_new_from_surface(surface);
      cairo_surface_destroy(surface);
    }
  }
  if (image == nullptr) image = gtk_image_new();  // no artwork: the dialog works without it
  gtk_widget_set_valign(image, GTK_ALIGN_START);
  Register(d, kDialogBackground, image);
  return image;
}

// The framed groups, and where each control sits in its group's grid (column, row, columns
// spanned). Id 0 is a rule across the group, kDateRow the countdown's three date fields.
enum class Frame : uint8_t { Clock, Rain, Scene, Pictures, Colours, Monitors, Power };
constexpr const char* kFrameTitles[] = {
    "Clock and countdown", "Rain", "Scene", "Pictures", "Colours", "Monitors",
    "Frame rate and power"};

constexpr int kDateRow = -1;

struct Placement {
  Frame frame;
  int id;
  int column, row, span;
};

constexpr Placement kLayout[] = {
    {Frame::Clock, kDialogShowClock, 0, 0, 1},
    {Frame::Clock, kDialog12HrClock, 1, 0, 1},
    {Frame::Clock, kDialogShowCountdown, 0, 1, 2},
    {Frame::Clock, kDialogCountMessage, 0, 2, 2},
    {Frame::Clock, kDateRow, 0, 3, 3},
    {Frame::Clock, kDialogBurnInGuard, 0, 4, 2},
    {Frame::Rain, kDialogGlyphSize, 0, 0, 1},
    {Frame::Rain, kDialogNumLines, 1, 0, 1},
    {Frame::Rain, kDialogSidewaysMotion, 0, 1, 1},
    {Frame::Rain, kDialogForwardMotion, 1, 1, 1},
    {Frame::Rain, kDialogFallSpeed, 0, 2, 1},
    {Frame::Rain, kDialogForwardSpeed, 1, 2, 1},
    {Frame::Rain, kDialogGlyphSet, 0, 3, 1},
    {Frame::Rain, kDialogGlyphText, 1, 3, 1},
    {Frame::Rain, kDialogCalm, 0, 4, 2},
    {Frame::Scene, kDialog2DMode, 0, 0, 1},
    {Frame::Scene, kDialog3DMode, 0, 1, 1},
    {Frame::Scene, kDialogMouseControl, 1, 0, 1},
    {Frame::Scene, kDialogCodeRotation, 1, 1, 1},
    {Frame::Pictures, kDialogWantPics, 0, 0, 1},
    {Frame::Pictures, kDialog3DPics, 1, 0, 1},
    {Frame::Pictures, kDialogGreenOnly, 0, 1, 1},
    {Frame::Pictures, kDialogPictureScale, 0, 2, 1},
    {Frame::Pictures, kDialogPicDelay, 1, 2, 1},
    {Frame::Pictures, 0, 0, 3, 2},
    {Frame::Pictures, kDialogShowMyPics, 0, 4, 1},
    {Frame::Pictures, kDialogShowOnlyMyPics, 1, 4, 1},
    {Frame::Pictures, kDialogFilenameCaptions, 0, 5, 2},
    {Frame::Pictures, kDialogPictureFolder, 0, 6, 2},
    {Frame::Colours, kDialogNormalColour, 0, 0, 1},
    {Frame::Colours, kDialogHighlightColour, 1, 0, 1},
    {Frame::Colours, kDialogBackgroundColour, 2, 0, 1},
    {Frame::Colours, kDialogDefaultColours, 0, 1, 3},
    {Frame::Monitors, kDialogMonitorEach, 0, 0, 1},
    {Frame::Monitors, kDialogMonitorSpan, 0, 1, 1},
    {Frame::Monitors, kDialogMonitorPrimary, 0, 2, 1},
    {Frame::Monitors, kDialogOverlaysEverywhere, 0, 3, 1},
    {Frame::Power, kDialogMaxFps, 0, 0, 2},  // with its read-out, as the one on battery
    {Frame::Power, kDialogBatteryFps, 0, 1, 2},
    {Frame::Power, kDialogBlankAfter, 0, 2, 2},
    {Frame::Power, kDialogSoftwareSavings, 0, 3, 2},
};

// The words after the minutes before the screen goes black.
constexpr const char* kBlankAfterUnit = "minutes (0 = never)";

// A text field with its label, above it (the message) or before it (the date's fields).
GtkWidget* LabelledEntry(GtkConfigDialog* d, int id) {
  const bool digits = FindDialogControl(id)->kind == DialogControlKind::DigitsEdit;
  GtkWidget* box = gtk_box_new(digits ? GTK_ORIENTATION_HORIZONTAL : GTK_ORIENTATION_VERTICAL, 6);
  const bool fourDigits = id == kDialogCountYear || id == kDialogBlankAfter;
  const int width = digits ? (fourDigits ? 5 : 3) : id == kDialogGlyphText ? 16 : 30;
  GtkWidget* entry = Entry(d, digits, width);
  // The custom glyphs are at most as many characters as the store keeps.
  if (id == kDialogGlyphText) gtk_entry_set_max_length(GTK_ENTRY(entry), kGlyphTextMaxLength);
  // The most minutes there are (1440) have four digits.
  if (id == kDialogBlankAfter) gtk_entry_set_max_length(GTK_ENTRY(entry), 4);
  GtkWidget* label = Label(WordsOf(id).label, nullptr, entry);
  gtk_box_pack_start(GTK_BOX(box), label, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), entry, FALSE, FALSE, 0);
  if (id == kDialogBlankAfter) {
    gtk_box_pack_start(GTK_BOX(box), Label(kBlankAfterUnit), FALSE, FALSE, 0);
  }
  Register(d, id, entry, label);
  return box;
}

// A drop-down list under its label.
GtkWidget* LabelledChoice(GtkConfigDialog* d, int id) {
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  GtkWidget* list = gtk_combo_box_text_new();
  GtkWidget* label = Label(WordsOf(id).label, nullptr, list);
  gtk_box_pack_start(GTK_BOX(box), label, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), list, FALSE, FALSE, 0);
  Register(d, id, list, label);
  g_signal_connect(list, "changed", G_CALLBACK(OnChoiceChanged), d);
  return box;
}

// The folder button under its label; its caption, the folder, is elided in the middle.
GtkWidget* FolderButton(GtkConfigDialog* d) {
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  GtkWidget* folder = gtk_button_new_with_label("");
  GtkWidget* label = Label(WordsOf(kDialogPictureFolder).label, nullptr, folder);
  GtkWidget* caption = gtk_bin_get_child(GTK_BIN(folder));
  gtk_label_set_ellipsize(GTK_LABEL(caption), PANGO_ELLIPSIZE_MIDDLE);
  gtk_label_set_width_chars(GTK_LABEL(caption), kFolderCaptionChars);
  gtk_label_set_max_width_chars(GTK_LABEL(caption), kFolderCaptionChars);
  gtk_box_pack_start(GTK_BOX(box), label, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), folder, FALSE, FALSE, 0);
  // Shown only while the folder is missing or empty.
  d->folderNote = gtk_label_new("");
  gtk_widget_set_halign(d->folderNote, GTK_ALIGN_START);
  gtk_widget_set_no_show_all(d->folderNote, TRUE);
  gtk_box_pack_start(GTK_BOX(box), d->folderNote, FALSE, FALSE, 0);
  Register(d, kDialogPictureFolder, folder, label);
  g_signal_connect(folder, "clicked", G_CALLBACK(OnClicked), d);
  return box;
}

// The widget that stands for a control, with its label. radioGroup: the choice's first button.
GtkWidget* ControlCell(GtkConfigDialog* d, int id, GtkWidget** radioGroup) {
  if (id == 0) {
    GtkWidget* rule = gtk_separator_new(GTK_ORIENTATION_HORIZONTAL);
    gtk_widget_set_margin_top(rule, 4);
    return rule;
  }
  if (id == kDateRow) {
    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 16);
    for (int field : {kDialogCountDay, kDialogCountMonth, kDialogCountYear}) {
      gtk_box_pack_start(GTK_BOX(row), LabelledEntry(d, field), FALSE, FALSE, 0);
    }
    return row;
  }
  switch (FindDialogControl(id)->kind) {
    case DialogControlKind::CheckBox:
      return Check(d, id);
    case DialogControlKind::RadioButton: {
      GtkWidget* radio = Radio(d, id, *radioGroup);
      if (*radioGroup == nullptr) *radioGroup = radio;
      return radio;
    }
    case DialogControlKind::TextEdit:
    case DialogControlKind::DigitsEdit:
      return LabelledEntry(d, id);
    case DialogControlKind::ScrollBar:
      return Scale(d, id);
    case DialogControlKind::ColourSwatch:
      return Swatch(d, id);
    case DialogControlKind::ValueText:
      return ValueText(d, id);
    case DialogControlKind::ChoiceList:
      return LabelledChoice(d, id);
    default:
      return id == kDialogPictureFolder ? FolderButton(d) : Button(d, id, WordsOf(id).label);
  }
}

GtkWidget* FrameGroup(GtkConfigDialog* d, Frame frame) {
  GtkWidget* grid = Grid();
  GtkWidget* radioGroup = nullptr;
  for (const Placement& place : kLayout) {
    if (place.frame != frame) continue;
    gtk_grid_attach(GTK_GRID(grid), ControlCell(d, place.id, &radioGroup), place.column, place.row,
                    place.span, 1);
  }
  return Group(kFrameTitles[static_cast<int>(frame)], grid);
}

// The dark look is the dialog's own: the theme's dark variant (just above the user's theme, which
// GTK loads at the settings' priority) and our colours, given to every widget of the window and
// to nothing else, so that the choosers, the message boxes and the tooltips keep the user's theme.
void LoadStyle(GtkConfigDialog* d) {
  d->css = gtk_css_provider_new();
  gtk_css_provider_load_from_data(d->css, kStyle, -1, nullptr);
  gchar* theme = nullptr;
  g_object_get(gtk_settings_get_default(), "gtk-theme-name", &theme, nullptr);
  d->darkTheme = gtk_css_provider_get_named(theme != nullptr ? theme : "Adwaita", "dark");
  g_free(theme);
}

void StyleWidget(GtkWidget* widget, gpointer data) {
  auto* d = static_cast<GtkConfigDialog*>(data);
  GtkStyleContext* context = gtk_widget_get_style_context(widget);
  if (d->darkTheme != nullptr) {
    gtk_style_context_add_provider(context, GTK_STYLE_PROVIDER(d->darkTheme),
                                   GTK_STYLE_PROVIDER_PRIORITY_SETTINGS + 1);
  }
  gtk_style_context_add_provider(context, GTK_STYLE_PROVIDER(d->css),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), StyleWidget, data);
}

// The groups scroll when the screen cannot hold them (large fonts); otherwise the window opens
// at their natural size. The scroll bars are GTK's overlay ones: bars that take room would add
// their width to the natural size, and the window would no longer look as it did. Focus moved by
// Tab or a mnemonic scrolls the control into view.
GtkWidget* Scroller(GtkWidget* content) {
  GtkWidget* scroller = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_AUTOMATIC,
                                 GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_propagate_natural_width(GTK_SCROLLED_WINDOW(scroller), TRUE);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(scroller), TRUE);
  gtk_scrolled_window_set_min_content_width(GTK_SCROLLED_WINDOW(scroller), kScrollerMinWidth);
  gtk_scrolled_window_set_min_content_height(GTK_SCROLLED_WINDOW(scroller), kScrollerMinHeight);
  GtkAdjustment* h = gtk_scrolled_window_get_hadjustment(GTK_SCROLLED_WINDOW(scroller));
  GtkAdjustment* v = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(scroller));
  GtkWidget* viewport = gtk_viewport_new(h, v);
  gtk_viewport_set_shadow_type(GTK_VIEWPORT(viewport), GTK_SHADOW_NONE);
  gtk_container_add(GTK_CONTAINER(viewport), content);
  gtk_container_add(GTK_CONTAINER(scroller), viewport);
  gtk_container_set_focus_hadjustment(GTK_CONTAINER(content), h);
  gtk_container_set_focus_vadjustment(GTK_CONTAINER(content), v);
  return scroller;
}

void BuildWindow(GtkConfigDialog* d) {
  LoadStyle(d);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  d->window = window;
  gtk_window_set_title(GTK_WINDOW(window), kWindowTitle);
  gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  gtk_window_set_type_hint(GTK_WINDOW(window), GDK_WINDOW_TYPE_HINT_DIALOG);
  gtk_style_context_add_class(gtk_widget_get_style_context(window), "sorvane");
  gtk_widget_add_events(window, GDK_BUTTON_PRESS_MASK);

  GtkWidget* columns = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  GtkWidget* left = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
  GtkWidget* middle = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
  GtkWidget* right = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
  gtk_box_pack_start(GTK_BOX(left), Artwork(d, gtk_widget_get_scale_factor(window)), FALSE, FALSE,
                     0);
  const std::pair<GtkWidget*, Frame> columnOf[] = {{left, Frame::Colours}, {left, Frame::Monitors},
                                                   {middle, Frame::Clock}, {middle, Frame::Rain},
                                                   {right, Frame::Scene},  {right, Frame::Pictures},
                                                   {right, Frame::Power}};
  for (const auto& group : columnOf) {
    gtk_box_pack_start(GTK_BOX(group.first), FrameGroup(d, group.second), FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(columns), left, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(columns), middle, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(columns), right, FALSE, FALSE, 0);

  GtkWidget* buttons = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  GtkWidget* save = Button(d, kDialogConfirm, WordsOf(kDialogConfirm).label);
  GtkWidget* cancel = Button(d, kDialogCancel, WordsOf(kDialogCancel).label);
  gtk_widget_set_size_request(save, 100, -1);
  gtk_widget_set_size_request(cancel, 100, -1);
  gtk_widget_set_can_default(save, TRUE);
  gtk_style_context_add_class(gtk_widget_get_style_context(save), "suggested-action");
  gtk_box_pack_start(GTK_BOX(buttons),
                     Button(d, kDialogRestoreSettings, WordsOf(kDialogRestoreSettings).label),
                     FALSE, FALSE, 0);
  gtk_box_pack_end(GTK_BOX(buttons), save, FALSE, FALSE, 0);
  gtk_box_pack_end(GTK_BOX(buttons), cancel, FALSE, FALSE, 0);

  GtkWidget* page = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_container_set_border_width(GTK_CONTAINER(page), 14);
  gtk_box_pack_start(GTK_BOX(page), Scroller(columns), TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(page), buttons, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(window), page);
  StyleWidget(window, d);
  gtk_widget_show_all(page);
  gtk_window_set_default(GTK_WINDOW(window), save);
  gtk_widget_grab_focus(save);

  g_signal_connect(window, "key-press-event", G_CALLBACK(OnKeyPress), d);
  g_signal_connect(window, "delete-event", G_CALLBACK(OnDelete), d);
  g_signal_connect(window, "button-press-event", G_CALLBACK(OnWindowPress), d);
  g_signal_connect(window, "map-event", G_CALLBACK(OnMapped), d);
  g_signal_connect_after(window, "set-focus", G_CALLBACK(OnFocusMoved), d);
}

// ------------------------------------------------------------------ the widget walk

void Walk(GtkWidget* widget, std::vector<DialogWidgetState>* out);

void WalkChild(GtkWidget* child, gpointer data) {
  Walk(child, static_cast<std::vector<DialogWidgetState>*>(data));
}

void Walk(GtkWidget* widget, std::vector<DialogWidgetState>* out) {
  const int id = ControlIdOf(widget);
  if (id != 0) {
    DialogWidgetState s;
    s.id = id;
    s.kind = G_OBJECT_TYPE_NAME(widget);
    s.sensitive = gtk_widget_is_sensitive(widget);
    if (GTK_IS_TOGGLE_BUTTON(widget)) {
      s.active = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget));
    }
    if (GTK_IS_RANGE(widget)) s.value = gtk_range_get_value(GTK_RANGE(widget));
    if (GTK_IS_COMBO_BOX_TEXT(widget)) {
      s.value = gtk_combo_box_get_active(GTK_COMBO_BOX(widget));
      gchar* shown = gtk_combo_box_text_get_active_text(GTK_COMBO_BOX_TEXT(widget));
      if (shown != nullptr) s.text = shown;
      g_free(shown);
    }
    if (GTK_IS_ENTRY(widget)) s.text = gtk_entry_get_text(GTK_ENTRY(widget));
    if (GTK_IS_LABEL(widget)) s.text = gtk_label_get_text(GTK_LABEL(widget));
    if (GTK_IS_BUTTON(widget) && !GTK_IS_TOGGLE_BUTTON(widget)) {
      GtkWidget* child = gtk_bin_get_child(GTK_BIN(widget));
      if (GTK_IS_LABEL(child)) s.text = gtk_label_get_text(GTK_LABEL(child));
    }
    s.label = static_cast<const char*>(g_object_get_data(G_OBJECT(widget), kLabelKey));
    GList* labels = gtk_widget_list_mnemonic_labels(widget);
    for (GList* l = labels; l != nullptr; l = l->next) {
      const guint key = gtk_label_get_mnemonic_keyval(GTK_LABEL(l->data));
      if (key != GDK_KEY_VoidSymbol) s.mnemonic = gdk_keyval_name(gdk_keyval_to_lower(key));
    }
    g_list_free(labels);
    s.focused = gtk_widget_is_focus(widget);
    gtk_widget_get_preferred_width(widget, &s.minimumWidth, nullptr);
    gtk_widget_get_preferred_height_for_width(widget, s.minimumWidth, &s.minimumHeight, nullptr);
    GtkWidget* toplevel = gtk_widget_get_toplevel(widget);
    GdkWindow* top = gtk_widget_get_window(toplevel);
    int x = 0, y = 0;
    if (top != nullptr && gtk_widget_get_mapped(widget) &&
        gtk_widget_translate_coordinates(widget, toplevel, 0, 0, &x, &y)) {
      int ox = 0, oy = 0;
      gdk_window_get_origin(top, &ox, &oy);
      s.x = ox + x;
      s.y = oy + y;
      s.width = gtk_widget_get_allocated_width(widget);
      s.height = gtk_widget_get_allocated_height(widget);
    }
    out->push_back(s);
  }
  if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), WalkChild, out);
}

void WriteProbe(GtkConfigDialog* d) {
  if (d->probePath.empty() || d->window == nullptr || !gtk_widget_get_mapped(d->window)) return;
  WriteDialogProbe(d->probePath, DescribeDialogControls(d), *d->logic.settings, d->messages);
}

// Message boxes of the store (a save that failed) shown as GTK boxes while the dialog runs.
class GtkMessageUi : public SystemUi {
 public:
  explicit GtkMessageUi(SystemUi* fallback) : fallback_(fallback) {}
  void ShowMessage(MessageSource source, const char* caption, const char* text,
                   MessageIcon icon) override {
    if (dialog == nullptr) {
      if (fallback_ != nullptr) fallback_->ShowMessage(source, caption, text, icon);
      return;
    }
    ShowBox(dialog, caption, text, icon);
  }
  void RequestQuit(int exitCode) override {
    if (fallback_ != nullptr) fallback_->RequestQuit(exitCode);
  }
  std::string LastErrorText() override {
    return fallback_ != nullptr ? fallback_->LastErrorText() : std::string();
  }

  GtkConfigDialog* dialog = nullptr;  // the boxes' owner once it is open

 private:
  SystemUi* fallback_;
};

// SIGTERM, SIGINT or SIGHUP end the dialog as Cancel does, with Cancel's status. Signals arrive
// through the main loop, never in the middle of a save, so ending the process here loses nothing
// but the changes, even with a message box or a chooser open.
gboolean OnStopSignal(gpointer messages) {
  const GtkConfigDialog* dialog = static_cast<GtkMessageUi*>(messages)->dialog;
  const bool unsaved = dialog != nullptr && dialog->logic.saveFailed;
  std::exit(ConfigDialogExitStatus(unsaved ? kDialogClosedUnsaved : kDialogClosed));
  return G_SOURCE_REMOVE;
}

// Without a session bus, GTK's accessibility bridge (and GIO, for the choosers' settings) would
// autolaunch one with dbus-launch, and that daemon, with the accessibility bus it starts, stays
// when the dialog has gone. So when no bus is given the bridge is left off and the bus address
// names a transport that no one has, on which GLib and libdbus fail at once rather than
// launching. A bus given by address or by the socket at $XDG_RUNTIME_DIR/bus changes nothing:
// a desktop keeps its accessibility.
void KeepFromAutolaunchingABus() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address != nullptr && address[0] != '\0') return;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat socket;
  if (runtime != nullptr && runtime[0] == '/' &&
      stat((std::string(runtime) + "/bus").c_str(), &socket) == 0 && S_ISSOCK(socket.st_mode)) {
    return;
  }
  setenv("NO_AT_BRIDGE", "1", 1);
  setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
}

}  // namespace

ScrollCode ScrollCodeFromGtk(GtkScrollType scroll) {
  switch (scroll) {
    case GTK_SCROLL_STEP_BACKWARD:
    case GTK_SCROLL_STEP_LEFT:
    case GTK_SCROLL_STEP_UP:
      return ScrollCode::LineLeft;
    case GTK_SCROLL_STEP_FORWARD:
    case GTK_SCROLL_STEP_RIGHT:
    case GTK_SCROLL_STEP_DOWN:
      return ScrollCode::LineRight;
    case GTK_SCROLL_PAGE_BACKWARD:
    case GTK_SCROLL_PAGE_LEFT:
    case GTK_SCROLL_PAGE_UP:
      return ScrollCode::PageLeft;
    case GTK_SCROLL_PAGE_FORWARD:
    case GTK_SCROLL_PAGE_RIGHT:
    case GTK_SCROLL_PAGE_DOWN:
      return ScrollCode::PageRight;
    case GTK_SCROLL_START:
      return ScrollCode::LeftEnd;
    case GTK_SCROLL_END:
      return ScrollCode::RightEnd;
    case GTK_SCROLL_JUMP:
      // A drag or a click on the trough: the thumb is where it was put.
      return ScrollCode::ThumbPosition;
    default:
      return ScrollCode::Other;
  }
}

GtkWidget* NewMessageBox(GtkWindow* parent, const char* caption, const char* text,
                         MessageIcon icon) {
  const bool error = icon == MessageIcon::Error;
  GtkWidget* box =
      gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, error ? GTK_MESSAGE_ERROR : GTK_MESSAGE_INFO,
                             GTK_BUTTONS_OK, "%s", text);
  gtk_window_set_title(GTK_WINDOW(box), caption);
  // GTK 3 draws no picture for a message's kind: the icon goes where the box keeps room for one,
  // first in the row that holds the text.
  GtkWidget* image = gtk_image_new_from_icon_name(error ? "dialog-error" : "dialog-information",
                                                  GTK_ICON_SIZE_DIALOG);
  gtk_widget_set_valign(image, GTK_ALIGN_START);
  GtkWidget* row =
      gtk_widget_get_parent(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(box)));
  gtk_box_pack_start(GTK_BOX(row), image, FALSE, FALSE, 0);
  gtk_box_reorder_child(GTK_BOX(row), image, 0);
  gtk_widget_show(image);
  return box;
}

GtkConfigDialog* OpenGtkConfigDialog() {
  auto* d = new GtkConfigDialog;
  d->ui = std::make_unique<GtkUi>(d);
  d->logic.ui = d->ui.get();
  d->probePath = DialogProbePath();
  BuildWindow(d);
  StartConfigDialog(&d->logic);
  return d;
}

void CloseGtkConfigDialog(GtkConfigDialog* dialog) {
  if (dialog == nullptr) return;
  if (dialog->firstShown != 0) g_source_remove(dialog->firstShown);
  if (dialog->window != nullptr) gtk_widget_destroy(dialog->window);
  if (dialog->css != nullptr) g_object_unref(dialog->css);
  delete dialog;
}

GtkWidget* DialogWindow(GtkConfigDialog* dialog) { return dialog->window; }

GtkWidget* DialogWidget(GtkConfigDialog* dialog, int id) { return dialog->ui->W(id); }

bool DialogEnded(const GtkConfigDialog* dialog) { return dialog->ended; }

std::vector<DialogWidgetState> DescribeDialogControls(GtkConfigDialog* dialog) {
  std::vector<DialogWidgetState> out;
  Walk(dialog->window, &out);
  return out;
}

int RunGtkConfigDialog(const std::string& displayName) {
  // GTK reads its display from its own command line; -display NAME is handed on that way.
  std::string displayArg = "--display=" + displayName;
  char program[] = "sorvane3d";
  char* args[] = {program, &displayArg[0], nullptr};
  int argc = displayName.empty() ? 1 : 2;
  char** argv = args;
  KeepFromAutolaunchingABus();
  if (!gtk_init_check(&argc, &argv)) {
    const char* shown = !displayName.empty()                ? displayName.c_str()
                        : std::getenv("DISPLAY") != nullptr ? std::getenv("DISPLAY")
                                                            : nullptr;
    if (shown != nullptr && shown[0] != '\0') {
      std::fprintf(stderr, "sorvane3d: the settings dialog cannot open the display \"%s\".\n",
                   shown);
    } else {
      std::fprintf(stderr,
                   "sorvane3d: the settings dialog needs a display: DISPLAY is not set (or "
                   "use -display NAME).\n");
    }
    return kExitNoDisplay;
  }
  SystemUi* previous = gPlatform.ui;
  GtkMessageUi messages(previous);
  gPlatform.ui = &messages;
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) g_unix_signal_add(signal, OnStopSignal, &messages);
  GtkConfigDialog* dialog = OpenGtkConfigDialog();
  messages.dialog = dialog;
  gtk_widget_show(dialog->window);
  if (!dialog->ended) {
    dialog->inMainLoop = true;
    gtk_main();
  }
  const int status = ConfigDialogExitStatus(dialog->logic.result);
  CloseGtkConfigDialog(dialog);
  gPlatform.ui = previous;
  return status;
}
