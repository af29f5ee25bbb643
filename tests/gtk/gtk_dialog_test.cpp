// The GTK settings dialog's widget tree against the dialog's table: every control exists once,
// as the right kind of widget, shows its setting and is sensitive exactly when its rule says;
// clicks, scale keys, mnemonics and the digits fields go through the real widgets' signals; the
// dialog's dark look stays on its own widgets; message boxes show their icon. Needs a display
// (tests/e2e/linux_dialog.sh runs it under Xvfb).
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "host/linux/system_services.h"
#include "settings/config_dialog.h"
#include "settings/linux/gtk_config_dialog.h"
#include "settings/linux/ini_store.h"
#include "settings/saver_settings.h"

namespace {

using Overrides = std::vector<std::pair<std::string, std::string>>;

const char* WidgetTypeOf(DialogControlKind kind) {
  switch (kind) {
    case DialogControlKind::Picture:
      return "GtkImage";
    case DialogControlKind::CheckBox:
      return "GtkCheckButton";
    case DialogControlKind::RadioButton:
      return "GtkRadioButton";
    case DialogControlKind::TextEdit:
    case DialogControlKind::DigitsEdit:
      return "GtkEntry";
    case DialogControlKind::ScrollBar:
      return "GtkScale";
    case DialogControlKind::ValueText:
      return "GtkLabel";
    case DialogControlKind::ChoiceList:
      return "GtkComboBoxText";
    default:
      return "GtkButton";  // push buttons and the swatches
  }
}

// Every widget of a tree, internal children too, that has the type.
struct WidgetSearch {
  GType type;
  std::vector<GtkWidget*> found;
};

void CollectWidgets(GtkWidget* widget, gpointer data) {
  auto* search = static_cast<WidgetSearch*>(data);
  if (G_TYPE_CHECK_INSTANCE_TYPE(widget, search->type)) search->found.push_back(widget);
  if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), CollectWidgets, data);
}

std::vector<GtkWidget*> WidgetsOfType(GtkWidget* root, GType type) {
  WidgetSearch search{type, {}};
  CollectWidgets(root, &search);
  return search.found;
}

GdkRGBA TextColour(GtkWidget* widget) {
  GdkRGBA colour;
  GtkStyleContext* context = gtk_widget_get_style_context(widget);
  gtk_style_context_get_color(context, gtk_style_context_get_state(context), &colour);
  return colour;
}

void RunMainLoop(int milliseconds) {
  const gint64 end = g_get_monotonic_time() + milliseconds * G_GINT64_CONSTANT(1000);
  while (g_get_monotonic_time() < end) {
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(5000);
  }
}

std::string ColourText(const GdkRGBA& c) {
  gchar* text = gdk_rgba_to_string(&c);
  std::string out = text;
  g_free(text);
  return out;
}

class GtkDialogTest : public testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/sorvane-gtk-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    work_ = folder;
    pictures_ = work_ + "/pictures/";
    g_mkdir_with_parents(pictures_.c_str(), 0700);
    std::ofstream(pictures_ + "one.bmp") << "BM";
    gchar* current = g_get_current_dir();
    previousDirectory_ = current;
    g_free(current);
  }
  void TearDown() override {
    CloseGtkConfigDialog(dialog_);
    dialog_ = nullptr;
    g_chdir(previousDirectory_.c_str());
    std::remove((pictures_ + "one.bmp").c_str());
    std::remove((work_ + "/settings.ini").c_str());
    g_rmdir(pictures_.c_str());
    g_rmdir(work_.c_str());
  }

  // Opens the dialog over a settings file holding nothing but these values.
  void Open(const Overrides& overrides) {
    CloseGtkConfigDialog(dialog_);
    store_ = std::make_unique<IniSettingsStore>(work_ + "/settings.ini", overrides);
    InstallLinuxServices(&services_, store_.get());
    dialog_ = OpenGtkConfigDialog();
  }

  GtkWidget* Widget(int id) { return DialogWidget(dialog_, id); }

  void Click(int id) { gtk_button_clicked(GTK_BUTTON(Widget(id))); }

  std::map<int, DialogWidgetState> States() {
    std::map<int, DialogWidgetState> byId;
    for (const DialogWidgetState& s : DescribeDialogControls(dialog_)) {
      EXPECT_TRUE(byId.emplace(s.id, s).second) << "control " << s.id << " found twice";
    }
    return byId;
  }

  // The controls this dialog offers: template 2003's, the monitor choice in place of "Attempt
  // Stretch".
  static std::vector<const DialogControl*> OfferedControls() {
    std::vector<const DialogControl*> offered;
    for (int i = 0; i < kDialogControlCount; ++i) {
      if (kDialogControls[i].id != kDialogAttemptStretch) offered.push_back(&kDialogControls[i]);
    }
    for (int i = 0; i < kMonitorDialogControlCount; ++i) {
      offered.push_back(&kMonitorDialogControls[i]);
    }
    return offered;
  }

  // Every control against the tables and the settings in memory.
  void ExpectTreeMatches(const std::string& context) {
    SCOPED_TRACE(context);
    const std::map<int, DialogWidgetState> states = States();
    const std::vector<const DialogControl*> offered = OfferedControls();
    EXPECT_EQ(states.size(), offered.size());
    for (const DialogControl* offeredControl : offered) {
      const DialogControl& control = *offeredControl;
      auto it = states.find(control.id);
      ASSERT_NE(it, states.end()) << "no widget for control " << control.id;
      const DialogWidgetState& s = it->second;
      SCOPED_TRACE("control " + std::to_string(control.id));
      EXPECT_EQ(s.kind, WidgetTypeOf(control.kind));
      EXPECT_FALSE(s.label.empty());
      EXPECT_EQ(s.sensitive, ControlEnabled(gSettings, control.enabled));
      if (control.kind == DialogControlKind::CheckBox) {
        EXPECT_EQ(s.active, gSettings.*control.flag != 0);
      }
      if (control.kind == DialogControlKind::ScrollBar) {
        EXPECT_EQ(s.value, ValueInRange(gSettings, control.number));
      }
      if (control.kind == DialogControlKind::ValueText) {
        EXPECT_EQ(s.text, ValueTextOf(control.id, ValueInRange(gSettings, control.number)));
      }
      if (control.kind == DialogControlKind::ChoiceList) {
        EXPECT_EQ(s.value, ValueInRange(gSettings, control.number));
        EXPECT_EQ(s.text, kGlyphSetNames[ValueInRange(gSettings, control.number)].label);
      }
    }
    EXPECT_EQ(states.at(kDialog2DMode).active, gSettings.twoDMode != 0);
    EXPECT_EQ(states.at(kDialog3DMode).active, gSettings.twoDMode == 0);
    const MonitorMode mode = ChosenMonitorMode(gSettings);
    EXPECT_EQ(states.at(kDialogMonitorSpan).active, mode == MonitorMode::Span);
    EXPECT_EQ(states.at(kDialogMonitorPrimary).active, mode == MonitorMode::Primary);
    EXPECT_EQ(states.at(kDialogMonitorEach).active, mode == MonitorMode::EachMonitor);
  }

  LinuxServices services_;
  std::unique_ptr<IniSettingsStore> store_;
  GtkConfigDialog* dialog_ = nullptr;
  std::string work_;
  std::string pictures_;
  std::string previousDirectory_;
};

TEST_F(GtkDialogTest, EveryControlShowsItsSettingAndFollowsItsRule) {
  const std::vector<std::pair<std::string, Overrides>> cases = {
      {"defaults", {}},
      {"2D mode", {{"2DMode", "1"}}},
      {"no pictures", {{"WantPics", "0"}}},
      {"my pictures", {{"Show My Pics", "1"}, {"Picture Path", ""}}},
      {"my pictures without any", {{"WantPics", "0"}, {"Show My Pics", "1"}}},
      {"clock, no countdown", {{"Show Clock", "1"}, {"Show Countdown", "0"}}},
      {"no forward motion", {{"ForwardMotion", "0"}, {"GlyphSize", "33"}, {"NumLines", "1200"}}},
      {"2D with pictures in relief", {{"2DMode", "1"}, {"3D Pics", "1"}}},
      {"no frame-rate limit", {{"MaxFPS", "0"}}},
      {"stretched, stored before the monitor mode", {{"Attempt Stretch", "1"}}},
      {"the primary monitor, the overlays box set",
       {{"Monitor Mode", "1"}, {"Overlays On Every Monitor", "1"}}},
      {"a frame-rate limit above the range", {{"MaxFPS", "1000"}}},
      {"hexadecimal glyphs", {{"Glyph Set", "3"}}},
      {"custom glyphs", {{"Glyph Set", "7"}, {"Glyph Text", "01"}}},
      {"as on mains, black after an hour, no savings",
       {{"Battery FPS", "0"}, {"Blank After Minutes", "60"}, {"Software Renderer Savings", "0"}}},
  };
  for (auto c : cases) {
    for (auto& value : c.second) {
      if (value.first == "Picture Path") value.second = pictures_;
    }
    Open(c.second);
    ExpectTreeMatches(c.first);
  }
  EXPECT_EQ(States().at(kDialogBlankAfter).text, "60");
  EXPECT_EQ(States().at(kDialogBatteryFpsValue).text, "As on mains");
  // The folder that holds a picture keeps "Show My Pics" on, so its three controls are live.
  Open({{"Show My Pics", "1"}, {"Picture Path", pictures_}});
  EXPECT_TRUE(gtk_widget_is_sensitive(Widget(kDialogPictureFolder)));
  EXPECT_EQ(States().at(kDialogPictureFolder).text, pictures_);
  EXPECT_EQ(std::string(gtk_entry_get_text(GTK_ENTRY(Widget(kDialogCountMonth)))), "11");
}

TEST_F(GtkDialogTest, ClicksChangeTheSettingsAndTheRulesFollow) {
  Open({});
  Click(kDialogWantPics);
  EXPECT_EQ(gSettings.wantPics, 0);
  EXPECT_FALSE(gtk_widget_is_sensitive(Widget(kDialogPictureScale)));
  ExpectTreeMatches("pictures off");
  Click(kDialog2DMode);
  EXPECT_EQ(gSettings.twoDMode, 1);
  EXPECT_FALSE(gtk_widget_is_sensitive(Widget(kDialogForwardMotion)));
  ExpectTreeMatches("2D");
  Click(kDialog3DMode);
  ExpectTreeMatches("back to 3D");
  EXPECT_FALSE(gtk_widget_is_sensitive(Widget(kDialog3DPics)));  // pictures are still off
  Click(kDialogForwardMotion);
  EXPECT_EQ(gSettings.forwardMotion, 0);
  Click(kDialog2DMode);
  Click(kDialog3DMode);
  EXPECT_FALSE(gtk_widget_is_sensitive(Widget(kDialogForwardSpeed)));
  Click(kDialogShowClock);
  Click(kDialogShowCountdown);
  ExpectTreeMatches("clock on, countdown off");
  EXPECT_FALSE(gtk_widget_is_sensitive(Widget(kDialogCountYear)));
  Click(kDialogMonitorSpan);
  EXPECT_EQ(gSettings.monitorMode, 0);
  EXPECT_FALSE(gtk_widget_is_sensitive(Widget(kDialogOverlaysEverywhere)));
  ExpectTreeMatches("one rain across the monitors");
  Click(kDialogMonitorEach);
  Click(kDialogOverlaysEverywhere);
  EXPECT_EQ(gSettings.overlaysOnEveryMonitor, 1);
  ExpectTreeMatches("each monitor, the overlays on every one");
}

TEST_F(GtkDialogTest, ScaleKeysStepAndClampTheSetting) {
  Open({{"GlyphSize", "35"}, {"NumLines", "100"}});
  GtkWidget* glyphs = Widget(kDialogGlyphSize);
  const std::vector<std::pair<GtkScrollType, int>> steps = {
      {GTK_SCROLL_PAGE_FORWARD, 40},  // 45 clamped
      {GTK_SCROLL_STEP_BACKWARD, 39}, {GTK_SCROLL_START, 10}, {GTK_SCROLL_STEP_BACKWARD, 10},
      {GTK_SCROLL_PAGE_FORWARD, 20},  {GTK_SCROLL_END, 40},
  };
  for (const auto& step : steps) {
    g_signal_emit_by_name(glyphs, "move-slider", step.first);
    EXPECT_EQ(gSettings.glyphSize, step.second);
    EXPECT_EQ(gtk_range_get_value(GTK_RANGE(glyphs)), step.second);
  }
  g_signal_emit_by_name(Widget(kDialogNumLines), "move-slider", GTK_SCROLL_END);
  EXPECT_EQ(gSettings.numLines, 1500);
  // The frame-rate limit's read-out follows its scale, to no limit and back to the default.
  GtkWidget* fps = Widget(kDialogMaxFps);
  const std::vector<std::tuple<GtkScrollType, int, const char*>> fpsSteps = {
      {GTK_SCROLL_STEP_FORWARD, 41, "41 a second"}, {GTK_SCROLL_START, 0, "No limit"},
      {GTK_SCROLL_STEP_FORWARD, 1, "1 a second"},   {GTK_SCROLL_PAGE_FORWARD, 11, "11 a second"},
      {GTK_SCROLL_END, 240, "240 a second"},
  };
  for (const auto& [scroll, fpsValue, text] : fpsSteps) {
    g_signal_emit_by_name(fps, "move-slider", scroll);
    EXPECT_EQ(gSettings.maxFps, fpsValue);
    EXPECT_EQ(gtk_range_get_value(GTK_RANGE(fps)), fpsValue);
    EXPECT_EQ(States().at(kDialogMaxFpsValue).text, text);
  }
  // The battery's limit has a read-out of its own.
  GtkWidget* battery = Widget(kDialogBatteryFps);
  const std::vector<std::tuple<GtkScrollType, int, const char*>> batterySteps = {
      {GTK_SCROLL_START, 0, "As on mains"},
      {GTK_SCROLL_STEP_FORWARD, 1, "1 a second on battery"},
      {GTK_SCROLL_END, 240, "240 a second on battery"},
  };
  for (const auto& [scroll, fpsValue, text] : batterySteps) {
    g_signal_emit_by_name(battery, "move-slider", scroll);
    EXPECT_EQ(gSettings.batteryFps, fpsValue);
    EXPECT_EQ(States().at(kDialogBatteryFpsValue).text, text);
    EXPECT_EQ(States().at(kDialogMaxFpsValue).text, "240 a second");
  }
  Click(kDialogRestoreSettings);
  EXPECT_EQ(gSettings.maxFps, 40);
  EXPECT_EQ(States().at(kDialogMaxFpsValue).text, "40 a second (default)");
  EXPECT_EQ(States().at(kDialogBatteryFpsValue).text, "20 a second on battery (default)");
}

TEST_F(GtkDialogTest, DigitsFieldsTakeDigitsOnlyFromTheUser) {
  Open({{"CountToYear", "-5"}});
  GtkEditable* year = GTK_EDITABLE(Widget(kDialogCountYear));
  EXPECT_EQ(std::string(gtk_entry_get_text(GTK_ENTRY(year))), "-5");  // as stored
  gtk_editable_delete_text(year, 0, -1);
  gint at = 0;
  gtk_editable_insert_text(year, "20a3", -1, &at);
  EXPECT_EQ(std::string(gtk_entry_get_text(GTK_ENTRY(year))), "");
  gtk_editable_insert_text(year, "2031", -1, &at);
  EXPECT_EQ(std::string(gtk_entry_get_text(GTK_ENTRY(year))), "2031");
  gint atMessage = 0;
  gtk_editable_insert_text(GTK_EDITABLE(Widget(kDialogCountMessage)), "Any text 1", -1, &atMessage);
  EXPECT_NE(std::string(gtk_entry_get_text(GTK_ENTRY(Widget(kDialogCountMessage)))).find("Any"),
            std::string::npos);
}

TEST_F(GtkDialogTest, RestoreKeepsTheFolderAndDefaultColoursRepaint) {
  Open({{"Picture Path", pictures_}, {"GlyphSize", "12"}, {"Col1R", "200"}, {"2DMode", "1"}});
  Click(kDialogRestoreSettings);
  EXPECT_EQ(gSettings.glyphSize, 20);
  EXPECT_EQ(gSettings.col1R, 0);
  EXPECT_EQ(gSettings.picturePath, pictures_);
  const std::map<int, DialogWidgetState> states = States();
  EXPECT_EQ(states.at(kDialogPictureFolder).text, pictures_);
  EXPECT_EQ(states.at(kDialogGlyphSize).value, 20);
  ExpectTreeMatches("restored");
}

// The labels under the folder button that show a note, visible or not.
std::vector<std::string> ShownNotes(GtkWidget* window) {
  std::vector<std::string> notes;
  for (GtkWidget* label : WidgetsOfType(window, GTK_TYPE_LABEL)) {
    const std::string text = gtk_label_get_text(GTK_LABEL(label));
    if ((text == kFolderMissingNote || text == kFolderEmptyNote) && gtk_widget_get_visible(label)) {
      notes.push_back(text);
    }
  }
  return notes;
}

std::string Tooltip(GtkWidget* widget) {
  gchar* tip = gtk_widget_get_tooltip_text(widget);
  std::string out = tip != nullptr ? tip : "";
  g_free(tip);
  return out;
}

TEST_F(GtkDialogTest, AFolderMissingOrEmptyNowIsShownWithANoteAndKeptBySave) {
  const std::string missing = work_ + "/unplugged/";
  const std::string empty = work_ + "/empty/";
  g_mkdir_with_parents(empty.c_str(), 0700);
  struct Case {
    std::string folder;
    std::vector<std::string> notes;
  };
  const Case cases[] = {
      {missing, {kFolderMissingNote}}, {empty, {kFolderEmptyNote}}, {pictures_, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    std::remove((work_ + "/settings.ini").c_str());
    Open({{"Picture Path", c.folder}, {"Show My Pics", "1"}});
    EXPECT_EQ(States().at(kDialogPictureFolder).text, c.folder);
    EXPECT_EQ(ShownNotes(DialogWindow(dialog_)), c.notes);
    const std::string tip = Tooltip(Widget(kDialogPictureFolder));
    EXPECT_EQ(tip, c.notes.empty() ? c.folder : c.folder + "\n(" + c.notes[0] + ")");
    // With My pictures off the folder is not used: no note, and no warning box at the save.
    Click(kDialogShowMyPics);
    EXPECT_TRUE(ShownNotes(DialogWindow(dialog_)).empty());
    EXPECT_EQ(Tooltip(Widget(kDialogPictureFolder)), c.folder);
    Click(kDialogConfirm);
    ASSERT_TRUE(DialogEnded(dialog_));
    IniSettingsStore reread(work_ + "/settings.ini", {});
    InstallLinuxServices(&services_, &reread);
    LoadSettings();
    EXPECT_EQ(gSettings.picturePath, c.folder);
  }
  g_rmdir(empty.c_str());
}

// Every message box that opens is answered OK at once and remembered as "caption: text".
gboolean AnswerMessageBoxes(gpointer data) {
  auto* seen = static_cast<std::vector<std::string>*>(data);
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w != nullptr; w = w->next) {
    if (!GTK_IS_MESSAGE_DIALOG(w->data) || !gtk_widget_get_visible(GTK_WIDGET(w->data))) continue;
    gchar* text = nullptr;
    g_object_get(w->data, "text", &text, nullptr);
    seen->push_back(std::string(gtk_window_get_title(GTK_WINDOW(w->data))) + ": " +
                    (text != nullptr ? text : ""));
    g_free(text);
    gtk_dialog_response(GTK_DIALOG(w->data), GTK_RESPONSE_OK);
  }
  g_list_free(windows);
  return G_SOURCE_CONTINUE;
}

// The list enables the text for the custom set only; "Café" is refused with the message and
// nothing is saved; printable ASCII is saved.
TEST_F(GtkDialogTest, TheGlyphSetListAndItsTextRefuseWhatIsNotPrintableAscii) {
  Open({});
  GtkComboBox* list = GTK_COMBO_BOX(Widget(kDialogGlyphSet));
  EXPECT_FALSE(gtk_widget_is_sensitive(Widget(kDialogGlyphText)));
  gtk_combo_box_set_active(list, kGlyphSetCustom);
  EXPECT_EQ(gSettings.glyphSet, kGlyphSetCustom);
  EXPECT_TRUE(gtk_widget_is_sensitive(Widget(kDialogGlyphText)));
  ExpectTreeMatches("custom chosen");

  std::vector<std::string> boxes;
  const guint answering = g_timeout_add(50, AnswerMessageBoxes, &boxes);
  gtk_entry_set_text(GTK_ENTRY(Widget(kDialogGlyphText)), "Caf\xC3\xA9");
  Click(kDialogConfirm);
  EXPECT_EQ(boxes, std::vector<std::string>{std::string(kInvalidGlyphTextCaption) + ": " +
                                            kInvalidGlyphText});
  EXPECT_FALSE(DialogEnded(dialog_));
  EXPECT_FALSE(g_file_test((work_ + "/settings.ini").c_str(), G_FILE_TEST_EXISTS));

  gtk_entry_set_text(GTK_ENTRY(Widget(kDialogGlyphText)), "Cafe 42");
  Click(kDialogConfirm);
  g_source_remove(answering);
  ASSERT_TRUE(DialogEnded(dialog_));
  EXPECT_EQ(boxes.size(), 1u);
  IniSettingsStore reread(work_ + "/settings.ini", {});
  InstallLinuxServices(&services_, &reread);
  LoadSettings();
  EXPECT_EQ(gSettings.glyphSet, kGlyphSetCustom);
  EXPECT_EQ(gSettings.glyphText, "Cafe 42");
}

// A message in another encoding is shown as UTF-8 (each bad byte a U+FFFD) but saved as the bytes
// it was, unless the user edits it.
TEST_F(GtkDialogTest, AMessageNotInUtf8IsSavedAsItsBytesUnlessEdited) {
  std::string latin1;
  for (int i = 0; i < 26; ++i) latin1 += std::string("\xE9t") + static_cast<char>('a' + i);
  latin1.resize(kDialogMessageMaxLength);  // what a confirm keeps of it
  for (bool edit : {false, true}) {
    SCOPED_TRACE(edit ? "edited" : "as it was");
    std::remove((work_ + "/settings.ini").c_str());
    Open({{"CountMessage", latin1}});
    GtkEntry* entry = GTK_ENTRY(Widget(kDialogCountMessage));
    const std::string shown = gtk_entry_get_text(entry);
    EXPECT_TRUE(g_utf8_validate(shown.c_str(), -1, nullptr));
    EXPECT_NE(shown, latin1);
    if (edit) gtk_entry_set_text(entry, "Edited \xC3\xA9t\xC3\xA9");
    Click(kDialogConfirm);
    ASSERT_TRUE(DialogEnded(dialog_));
    IniSettingsStore reread(work_ + "/settings.ini", {});
    InstallLinuxServices(&services_, &reread);
    LoadSettings();
    EXPECT_EQ(gSettings.countMessage, edit ? "Edited \xC3\xA9t\xC3\xA9" : latin1);
  }
}

TEST_F(GtkDialogTest, NoTwoMnemonicsOfOneWindowClash) {
  Open({});
  GtkWidget* window = DialogWindow(dialog_);
  GtkWidget* errorBox = NewMessageBox(GTK_WINDOW(window), "Error", "A text", MessageIcon::Error);
  GtkWidget* infoBox =
      NewMessageBox(GTK_WINDOW(window), "GetLastError", "A text", MessageIcon::Information);
  // The dialog's labels hold 26 keys (no j, q or x) and use them all.
  const std::vector<std::tuple<const char*, GtkWidget*, size_t>> windows = {
      {"the dialog", window, 26},
      {"an error box", errorBox, 1},
      {"an information box", infoBox, 1}};
  for (const auto& [name, root, keys] : windows) {
    SCOPED_TRACE(name);
    std::map<guint, std::string> takenBy;
    for (GtkWidget* label : WidgetsOfType(root, GTK_TYPE_LABEL)) {
      const guint key = gtk_label_get_mnemonic_keyval(GTK_LABEL(label));
      if (key == GDK_KEY_VoidSymbol) continue;
      const std::string text = gtk_label_get_label(GTK_LABEL(label));
      const auto taken = takenBy.emplace(key, text);
      EXPECT_TRUE(taken.second) << "\"" << text << "\" and \"" << taken.first->second
                                << "\" both take Alt+" << gdk_keyval_name(key);
      GtkWidget* target = gtk_label_get_mnemonic_widget(GTK_LABEL(label));
      ASSERT_NE(target, nullptr) << text;
      EXPECT_EQ(gtk_widget_get_toplevel(target), root) << text;
    }
    EXPECT_EQ(takenBy.size(), keys);
  }
  gtk_widget_destroy(errorBox);
  gtk_widget_destroy(infoBox);
}

TEST_F(GtkDialogTest, AltAndTheMnemonicFocusesOrTogglesTheControl) {
  const Overrides clockOn = {{"Show Clock", "1"}};  // so that 12-hour clock takes its key too
  Open(clockOn);
  std::vector<DialogWidgetState> keyed;
  for (const DialogWidgetState& s : DescribeDialogControls(dialog_)) {
    // Push buttons act on their key (save, open a chooser): the Xvfb test presses those.
    if (!s.mnemonic.empty() && s.kind != "GtkButton") keyed.push_back(s);
  }
  ASSERT_FALSE(keyed.empty());
  for (const DialogWidgetState& before : keyed) {
    SCOPED_TRACE("control " + std::to_string(before.id) + ", Alt+" + before.mnemonic);
    Open(clockOn);
    GtkWidget* window = DialogWindow(dialog_);
    gtk_widget_show(window);
    EXPECT_TRUE(gtk_window_mnemonic_activate(
        GTK_WINDOW(window), gdk_keyval_from_name(before.mnemonic.c_str()), GDK_MOD1_MASK));
    // A shown button shows itself pressed for a moment before it clicks.
    const DialogControl* control = FindDialogControl(before.id);
    const bool toggles = control->kind == DialogControlKind::CheckBox ||
                         (control->kind == DialogControlKind::RadioButton && !before.active);
    const gint64 end = g_get_monotonic_time() + G_USEC_PER_SEC;
    DialogWidgetState after;
    do {
      RunMainLoop(10);
      after = States().at(before.id);
    } while (toggles && after.active == before.active && g_get_monotonic_time() < end);
    EXPECT_TRUE(after.focused);
    if (control->kind == DialogControlKind::CheckBox) {
      EXPECT_NE(after.active, before.active);
      EXPECT_EQ(gSettings.*control->flag != 0, after.active);  // as a click does
    } else if (control->kind == DialogControlKind::RadioButton) {
      EXPECT_TRUE(after.active);
    }
  }
}

TEST_F(GtkDialogTest, TheDarkLookStaysOnTheDialogsOwnWidgets) {
  // Someone else's button before the dialog opened: the user's theme.
  GtkWidget* before = gtk_button_new_with_label("Before");
  const std::string userText = ColourText(TextColour(before));
  Open({});
  gboolean preferDark = TRUE;
  g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &preferDark,
               nullptr);
  EXPECT_FALSE(preferDark);
  GtkWidget* after = gtk_button_new_with_label("After");
  GtkWidget* box =
      NewMessageBox(GTK_WINDOW(DialogWindow(dialog_)), "Error", "A text", MessageIcon::Error);
  GtkWidget* ok = gtk_dialog_get_widget_for_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
  EXPECT_EQ(ColourText(TextColour(after)), userText);
  EXPECT_EQ(ColourText(TextColour(ok)), userText);
  // Ours: the theme's dark variant, with our colours over it.
  const GdkRGBA ours = TextColour(Widget(kDialogDefaultColours));
  EXPECT_GT(ours.red + ours.green + ours.blue, 2.4) << ColourText(ours);
  GtkWidget* checkLabel = gtk_bin_get_child(GTK_BIN(Widget(kDialogWantPics)));
  EXPECT_EQ(ColourText(TextColour(checkLabel)), "rgb(200,255,210)");
  gtk_widget_destroy(box);
  gtk_widget_destroy(after);
  gtk_widget_destroy(before);
}

TEST_F(GtkDialogTest, MessageBoxesShowTheIconOfTheirKind) {
  const std::vector<std::tuple<MessageIcon, GtkMessageType, const char*>> kinds = {
      {MessageIcon::Error, GTK_MESSAGE_ERROR, "dialog-error"},
      {MessageIcon::Information, GTK_MESSAGE_INFO, "dialog-information"},
  };
  for (const auto& [icon, type, name] : kinds) {
    SCOPED_TRACE(name);
    GtkWidget* box = NewMessageBox(nullptr, "The caption", "The text", icon);
    gtk_widget_show(box);
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(box)), "The caption");
    GtkMessageType shownType = GTK_MESSAGE_OTHER;
    g_object_get(box, "message-type", &shownType, nullptr);
    EXPECT_EQ(shownType, type);
    std::vector<std::string> shown;
    for (GtkWidget* image : WidgetsOfType(box, GTK_TYPE_IMAGE)) {
      const gchar* iconName = nullptr;
      if (gtk_widget_get_mapped(image) &&
          gtk_image_get_storage_type(GTK_IMAGE(image)) == GTK_IMAGE_ICON_NAME) {
        gtk_image_get_icon_name(GTK_IMAGE(image), &iconName, nullptr);
      }
      if (iconName != nullptr) shown.push_back(iconName);
    }
    EXPECT_EQ(shown, std::vector<std::string>{name});
    EXPECT_TRUE(gtk_icon_theme_has_icon(gtk_icon_theme_get_default(), name));
    gtk_widget_destroy(box);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "gtk_dialog_tests: no display\n");
    return 1;
  }
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
