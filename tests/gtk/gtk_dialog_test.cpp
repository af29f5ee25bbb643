// The GTK settings dialog's widget tree against the dialog's table: every control exists once,
// as the right kind of widget, shows its setting and is sensitive exactly when its rule says;
// clicks, scale keys and the digits fields go through the real widgets' signals. Needs a display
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
    default:
      return "GtkButton";  // push buttons and the swatches
  }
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

  // Every control against the table and the settings in memory.
  void ExpectTreeMatches(const std::string& context) {
    SCOPED_TRACE(context);
    const std::map<int, DialogWidgetState> states = States();
    EXPECT_EQ(static_cast<int>(states.size()), kDialogControlCount);
    for (int i = 0; i < kDialogControlCount; ++i) {
      const DialogControl& control = kDialogControls[i];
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
        EXPECT_EQ(s.text, FrameRateText(ValueInRange(gSettings, control.number)));
      }
    }
    EXPECT_EQ(states.at(kDialog2DMode).active, gSettings.twoDMode != 0);
    EXPECT_EQ(states.at(kDialog3DMode).active, gSettings.twoDMode == 0);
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
      {"a frame-rate limit above the range", {{"MaxFPS", "1000"}}},
  };
  for (auto c : cases) {
    for (auto& value : c.second) {
      if (value.first == "Picture Path") value.second = pictures_;
    }
    Open(c.second);
    ExpectTreeMatches(c.first);
  }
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
  Click(kDialogRestoreSettings);
  EXPECT_EQ(gSettings.maxFps, 40);
  EXPECT_EQ(States().at(kDialogMaxFpsValue).text, "40 a second (default)");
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

}  // namespace

int main(int argc, char** argv) {
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "gtk_dialog_tests: no display\n");
    return 1;
  }
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
