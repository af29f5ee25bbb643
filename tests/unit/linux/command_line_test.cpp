#include "host/linux/command_line.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "settings/saver_settings.h"

namespace {

LinuxCommand Parse(std::vector<const char*> words) {
  words.insert(words.begin(), "sorvane3d");
  return ParseLinuxCommand(static_cast<int>(words.size()), words.data());
}

struct ModeCase {
  std::vector<const char*> words;
  LinuxMode mode;
  uint32_t windowId;
};

TEST(LinuxCommandTest, ModesAndWindowIds) {
  const ModeCase cases[] = {
      {{}, LinuxMode::Configure, 0},
      {{"-s"}, LinuxMode::FullScreen, 0},
      {{"-"}, LinuxMode::Configure, 0},  // nothing after the dashes, as on Windows
      {{"/S"}, LinuxMode::FullScreen, 0},
      {{"-c"}, LinuxMode::Configure, 0},
      {{"/c:1234"}, LinuxMode::Configure, 0},
      {{"-p", "0x2a"}, LinuxMode::Preview, 42},
      {{"-p", "0X2A"}, LinuxMode::Preview, 42},
      {{"/p", "42"}, LinuxMode::Preview, 42},
      {{"-l", "7"}, LinuxMode::Preview, 7},
      {{"-p0x10"}, LinuxMode::Preview, 16},
      {{"-p", "4294967295"}, LinuxMode::Preview, 0xFFFFFFFF},
      {{"-root"}, LinuxMode::Root, 0},
      {{"--root"}, LinuxMode::Root, 0},
      {{"-window-id", "0x400007"}, LinuxMode::WindowId, 0x400007},
      {{"-root", "-window-id", "99"}, LinuxMode::WindowId, 99},
      {{"-window-id", "99", "-root"}, LinuxMode::WindowId, 99},
      {{"-window"}, LinuxMode::OwnWindow, 0},
      {{"--render", "out"}, LinuxMode::Render, 0},
      {{"--help"}, LinuxMode::Help, 0},
      {{"-s", "--help"}, LinuxMode::Help, 0},
      // Refused: exit code -1.
      {{"-p"}, LinuxMode::Invalid, 0},
      {{"-p", "0x"}, LinuxMode::Invalid, 0},
      {{"-p", "12z"}, LinuxMode::Invalid, 0},
      {{"-p", "0"}, LinuxMode::Invalid, 0},
      {{"-p", "4294967296"}, LinuxMode::Invalid, 0},
      {{"-p", "-5"}, LinuxMode::Invalid, 0},
      {{"-window-id"}, LinuxMode::Invalid, 0},
      {{"-window-id", "window"}, LinuxMode::Invalid, 0},
      {{"-a"}, LinuxMode::Invalid, 0},  // no password dialog here
      {{"-x"}, LinuxMode::Invalid, 0},
      {{"stray"}, LinuxMode::Invalid, 0},
      {{"-s", "-c"}, LinuxMode::Invalid, 0},
      {{"-s", "-window"}, LinuxMode::Invalid, 0},
      {{"-root", "-window"}, LinuxMode::Invalid, 0},
      {{"--render", "out", "-s"}, LinuxMode::Invalid, 0},
      {{"-s", "--frames", "5"}, LinuxMode::Invalid, 0},  // a render option without --render
  };
  for (const ModeCase& c : cases) {
    std::string line;
    for (const char* w : c.words) line += std::string(w) + " ";
    SCOPED_TRACE(line);
    const LinuxCommand command = Parse(c.words);
    EXPECT_EQ(command.mode, c.mode) << command.error;
    if (c.mode == LinuxMode::Preview || c.mode == LinuxMode::WindowId) {
      EXPECT_EQ(command.windowId, c.windowId);
    }
    if (c.mode == LinuxMode::Invalid) { EXPECT_FALSE(command.error.empty()); }
  }
}

TEST(LinuxCommandTest, SettingOverridesAndTheDisplay) {
  const LinuxCommand command =
      Parse({"-display", ":3", "--set", "show clock=1", "-root", "--set", "NumLines=-7", "--set",
             "CountMessage=Soon = now", "--set", "NumLines=800"});
  EXPECT_EQ(command.mode, LinuxMode::Root);
  EXPECT_EQ(command.displayName, ":3");
  using Pair = std::pair<std::string, std::string>;
  EXPECT_EQ(command.settingOverrides, (std::vector<Pair>{{"Show Clock", "1"},
                                                         {"NumLines", "-7"},
                                                         {"CountMessage", "Soon = now"},
                                                         {"NumLines", "800"}}));

  const std::string longText = "CountMessage=" + std::string(259, 'x');
  for (const std::vector<const char*>& bad :
       std::vector<std::vector<const char*>>{{"--set"},
                                             {"--set", "NumLines"},
                                             {"--set", "Nothing=1"},
                                             {"--set", "NumLines=many"},
                                             {"--set", "BGCR=4294967296"},
                                             {"--set", longText.c_str()}}) {
    const LinuxCommand refused = Parse(bad);
    EXPECT_EQ(refused.mode, LinuxMode::BadOption) << bad.back();
    EXPECT_FALSE(refused.error.empty());
  }
}

TEST(LinuxCommandTest, RenderOptions) {
  LinuxCommand c = Parse({"--render", "frames"});
  ASSERT_EQ(c.mode, LinuxMode::Render);
  EXPECT_EQ(c.render.directory, "frames");
  EXPECT_EQ(c.render.frames, 300);
  EXPECT_EQ(c.render.width, 1280);
  EXPECT_EQ(c.render.height, 720);
  EXPECT_EQ(c.render.seed, 1u);
  EXPECT_DOUBLE_EQ(c.render.step, 1.0 / 30.0);
  EXPECT_EQ(c.render.every, 1);
  EXPECT_FALSE(c.render.hasStartTime);

  c = Parse({"--frames", "10", "--size", "64x48", "--render", "o", "--seed", "4294967295", "--step",
             "0.05", "--time", "2024-02-29 23:59:58", "--every", "5", "--mouse-script",
             "spin.txt"});
  ASSERT_EQ(c.mode, LinuxMode::Render) << c.error;
  EXPECT_EQ(c.render.frames, 10);
  EXPECT_EQ(c.render.width, 64);
  EXPECT_EQ(c.render.height, 48);
  EXPECT_EQ(c.render.seed, 4294967295u);
  EXPECT_DOUBLE_EQ(c.render.step, 0.05);
  EXPECT_EQ(c.render.every, 5);
  ASSERT_TRUE(c.render.hasStartTime);
  EXPECT_EQ(c.render.startTime.year, 2024);
  EXPECT_EQ(c.render.startTime.month, 1);
  EXPECT_EQ(c.render.startTime.day, 29);
  EXPECT_EQ(c.render.startTime.yearDay, 59);
  EXPECT_EQ(c.render.startTime.second, 58);
  EXPECT_EQ(c.render.mouseScript, "spin.txt");

  const std::vector<std::vector<const char*>> bad = {
      {"--render"},
      {"--render", ""},
      {"--render", "o", "--frames", "0"},
      {"--render", "o", "--frames", "1000001"},
      {"--render", "o", "--frames", "ten"},
      {"--render", "o", "--frames"},
      {"--render", "o", "--size", "0x10"},
      {"--render", "o", "--size", "640"},
      {"--render", "o", "--size", "640x"},
      {"--render", "o", "--size", "9000x10"},
      {"--render", "o", "--seed", "-1"},
      {"--render", "o", "--step", "0"},
      {"--render", "o", "--step", "-0.1"},
      {"--render", "o", "--step", "1/30"},
      {"--render", "o", "--step", "nan"},
      {"--render", "o", "--time", "2023-02-29 00:00:00"},
      {"--render", "o", "--time", "2024-13-01 00:00:00"},
      {"--render", "o", "--time", "2024-01-01 24:00:00"},
      {"--render", "o", "--time", "2024-01-01T00:00:00"},
      {"--render", "o", "--time", "2024-01-01 00:00"},
      {"--render", "o", "--frames", "10", "--every", "11"},
      {"--render", "o", "--every", "0"},
      {"--render", "o", "--mouse-script", ""},
  };
  for (const auto& words : bad) {
    std::string line;
    for (const char* w : words) line += std::string(w) + " ";
    const LinuxCommand refused = Parse(words);
    EXPECT_EQ(refused.mode, LinuxMode::BadOption) << line;
    EXPECT_FALSE(refused.error.empty()) << line;
  }
}

struct FlagCase {
  std::vector<const char*> words;
  std::vector<std::pair<std::string, std::string>> overrides;
};

TEST(LinuxCommandTest, SettingFlagsInXscreensaversStyle) {
  const FlagCase cases[] = {
      {{"--numlines", "800"}, {{"NumLines", "800"}}},
      {{"-numlines", "800"}, {{"NumLines", "800"}}},  // xscreensaver's one-dash spelling
      {{"--glyph-size", "12", "--fall-speed", "0"}, {{"GlyphSize", "12"}, {"FallSpeed", "0"}}},
      {{"--clock", "-12h", "--no-rotate", "-2d"},
       {{"Show Clock", "1"}, {"12Hr Clock", "1"}, {"Code Rotation", "0"}, {"2DMode", "1"}}},
      {{"--no-clock", "--no-countdown"}, {{"Show Clock", "0"}, {"Show Countdown", "0"}}},
      // Words that start like a mode letter are flags: -sideways is not -s, -clock not -c.
      {{"-sideways", "-stretch", "-captions", "-picture-delay", "5"},
       {{"SidewaysMotion", "1"},
        {"Attempt Stretch", "1"},
        {"Filename Captions", "1"},
        {"PicDelay", "5"}}},
      {{"--color", "#00ff00"}, {{"Col1R", "0"}, {"Col1G", "255"}, {"Col1B", "0"}}},
      // The forms people type on the settings page: no '#', blanks around, no leading zeros.
      {{"--color", "ff8000"}, {{"Col1R", "255"}, {"Col1G", "128"}, {"Col1B", "0"}}},
      {{"--color", " #FF8000 "}, {{"Col1R", "255"}, {"Col1G", "128"}, {"Col1B", "0"}}},
      {{"--highlight", "0f0"}, {{"Col2R", "0"}, {"Col2G", "255"}, {"Col2B", "0"}}},
      {{"--count-to", "2027-1-1"},
       {{"CountToYear", "2027"}, {"CountToMonth", "0"}, {"CountToDay", "1"}}},
      {{"--count-to", "2028-2-29 "},
       {{"CountToYear", "2028"}, {"CountToMonth", "1"}, {"CountToDay", "29"}}},
      {{"--count-to", "2027-12-5"},
       {{"CountToYear", "2027"}, {"CountToMonth", "11"}, {"CountToDay", "5"}}},
      {{"--highlight", "#FFF"}, {{"Col2R", "255"}, {"Col2G", "255"}, {"Col2B", "255"}}},
      {{"--background", "#c80096"}, {{"BGCR", "200"}, {"BGCG", "0"}, {"BGCB", "150"}}},
      {{"--count-to", "2028-02-29"},
       {{"CountToYear", "2028"}, {"CountToMonth", "1"}, {"CountToDay", "29"}}},
      {{"--message", "The year ends in..."}, {{"CountMessage", "The year ends in..."}}},
      // The settings tool's line break inside a quoted value: padding, a newline, indentation.
      {{"--message", "Hello big     \t\t\t\t  world  two"},
       {{"CountMessage", "Hello big world  two"}}},
      {{"--picture-folder", "/home/me/my\n\t\t  pics"}, {{"Picture Path", "/home/me/my pics"}}},
      {{"--set", "Show \t\t\t\t  Clock=1"}, {{"Show Clock", "1"}}},
      {{"--my-pictures", "--no-pictures", "--3d-pictures", "--no-green-only"},
       {{"Show My Pics", "1"}, {"WantPics", "0"}, {"3D Pics", "1"}, {"Green Only", "0"}}},
      // The monitor mode by name or by its stored number.
      {{"--monitor-mode", "span", "--monitor-mode", " primary ", "--monitor-mode", "each"},
       {{"Monitor Mode", "0"}, {"Monitor Mode", "1"}, {"Monitor Mode", "2"}}},
      {{"--monitor-mode", "1", "--overlays-everywhere"},
       {{"Monitor Mode", "1"}, {"Overlays On Every Monitor", "1"}}},
  };
  for (const FlagCase& c : cases) {
    std::string line;
    for (const char* w : c.words) line += std::string(w) + " ";
    SCOPED_TRACE(line);
    const LinuxCommand command = Parse(c.words);
    EXPECT_EQ(command.mode, LinuxMode::Configure) << command.error;
    EXPECT_EQ(command.settingOverrides, c.overrides);
  }

  EXPECT_TRUE(Parse({"--root", "--fps"}).showFps);
  EXPECT_TRUE(Parse({"-fps", "-root"}).showFps);
  EXPECT_FALSE(Parse({"-root"}).showFps);

  const std::vector<std::vector<const char*>> bad = {
      {"--numlines"},
      {"--numlines", "many"},
      {"--numlines", "4294967296"},
      {"--monitor-mode", "Each"},
      {"--monitor-mode", "all"},
      {"--color", "#12345"},
      {"--color", "#gg0000"},
      {"--color", "#red"},
      {"--color", " "},
      {"--count-to", "2027-02-29"},
      {"--count-to", "2027-2-29"},
      {"--count-to", "1899-12-31"},
      {"--count-to", "2027-001-01"},
      {"--count-to", "1.1.2027"},
      {"--count-to", "27-1-1"},
      {"--count-to", "2027-01-01 00:00:00"},
      {"--message"},
  };
  for (const auto& words : bad) {
    const LinuxCommand refused = Parse(words);
    EXPECT_EQ(refused.mode, LinuxMode::BadOption) << words[0] << " " << words.back();
    EXPECT_NE(refused.error.find(words[0]), std::string::npos) << refused.error;
  }
  EXPECT_EQ(Parse({"--no-numlines"}).mode, LinuxMode::Invalid);  // only on/off flags have no-
}

// A stand-in for the X server's colour database.
bool FakeColorNames(const std::string& name, int channels[3]) {
  if (name == "red" || name == "Red") {
    channels[0] = 255, channels[1] = 0, channels[2] = 0;
    return true;
  }
  if (name == "dark orange") {
    channels[0] = 255, channels[1] = 140, channels[2] = 0;
    return true;
  }
  return false;
}

TEST(LinuxCommandTest, ColourNamesAreResolvedInCommandLineOrder) {
  using Pair = std::pair<std::string, std::string>;
  LinuxCommand command = Parse({"--background", "Red", "-s", "--numlines", "800", "--color",
                                "dark orange", "--set", "Col1G=7", "--highlight", "red"});
  ASSERT_EQ(command.mode, LinuxMode::FullScreen) << command.error;
  EXPECT_EQ(command.settingOverrides, (std::vector<Pair>{{"NumLines", "800"}, {"Col1G", "7"}}));
  EXPECT_TRUE(ResolveColorNames(&command, FakeColorNames));
  EXPECT_EQ(command.mode, LinuxMode::FullScreen);
  // A later --set still wins over the name before it.
  EXPECT_EQ(command.settingOverrides, (std::vector<Pair>{{"BGCR", "255"},
                                                         {"BGCG", "0"},
                                                         {"BGCB", "0"},
                                                         {"NumLines", "800"},
                                                         {"Col1R", "255"},
                                                         {"Col1G", "140"},
                                                         {"Col1B", "0"},
                                                         {"Col1G", "7"},
                                                         {"Col2R", "255"},
                                                         {"Col2G", "0"},
                                                         {"Col2B", "0"}}));
  EXPECT_TRUE(command.colorNames.empty());
}

// What a daemon's settings page may pass on: every bad value is left out with a warning that
// names it, and the good values around it still count.
TEST(LinuxCommandTest, DaemonsGetWarningsForBadValues) {
  struct DaemonCase {
    std::vector<const char*> value;  // the bad flag and its value
    const char* named;               // what the warning must quote
  };
  const DaemonCase cases[] = {
      {{"--color", "#12345"}, "#12345"},
      {{"--color", "#gg0000"}, "#gg0000"},
      {{"--color", "no such colour"}, "no such colour"},
      {{"--background", "reddish"}, "reddish"},
      {{"--count-to", "1.1.2027"}, "1.1.2027"},
      {{"--count-to", "2027-02-29"}, "2027-02-29"},
      {{"--count-to", "2027/01/01"}, "2027/01/01"},
      {{"--numlines", "many"}, "many"},
      {{"--set", "Nothing=1"}, "Nothing"},
      {{"--set", "NumLines=lots"}, "lots"},
      {{"--message"}, "--message"},  // the value missing at the end
  };
  using Pair = std::pair<std::string, std::string>;
  const std::vector<std::vector<const char*>> daemons = {
      {"-root"}, {"--root"}, {"-window-id", "0x40"}, {"-p", "0x40"}};
  setenv("XSCREENSAVER_WINDOW", "0x40", 1);  // makes -p a daemon's preview
  for (const std::vector<const char*>& mode : daemons) {
    for (const DaemonCase& c : cases) {
      std::vector<const char*> words = mode;
      words.insert(words.end(), {"--numlines", "800"});
      words.insert(words.end(), c.value.begin(), c.value.end());
      if (c.value.size() > 1) words.insert(words.end(), {"--clock"});
      std::string line;
      for (const char* w : words) line += std::string(w) + " ";
      SCOPED_TRACE(line);
      LinuxCommand command = Parse(words);
      ASSERT_TRUE(ResolveColorNames(&command, FakeColorNames)) << command.error;
      EXPECT_NE(command.mode, LinuxMode::BadOption) << command.error;
      EXPECT_TRUE(command.daemon);
      ASSERT_EQ(command.warnings.size(), 1u);
      EXPECT_NE(command.warnings[0].find(c.named), std::string::npos) << command.warnings[0];
      std::vector<Pair> kept = {{"NumLines", "800"}};
      if (c.value.size() > 1) kept.push_back({"Show Clock", "1"});
      EXPECT_EQ(command.settingOverrides, kept);
    }
  }
  unsetenv("XSCREENSAVER_WINDOW");
  EXPECT_FALSE(Parse({"-p", "0x40"}).daemon);
  // A wrong word is still refused under a daemon: only values are forgiven.
  EXPECT_EQ(Parse({"-root", "--color", "#1", "--frobnicate"}).mode, LinuxMode::Invalid);
}

// The same values refused with exit code 2 where a person ran the program.
TEST(LinuxCommandTest, StrictModesRefuseBadValues) {
  setenv("XSCREENSAVER_WINDOW", "0x40", 1);  // not a daemon's sign for these modes
  const std::vector<std::vector<const char*>> modes = {
      {"-s"}, {"-window"}, {"-c"}, {}, {"--render", "out"}};
  for (const std::vector<const char*>& mode : modes) {
    for (const std::vector<const char*>& value : std::vector<std::vector<const char*>>{
             {"--color", "#12345"}, {"--count-to", "1.1.2027"}, {"--numlines", "many"}}) {
      std::vector<const char*> words = mode;
      words.insert(words.end(), value.begin(), value.end());
      const LinuxCommand command = Parse(words);
      EXPECT_EQ(command.mode, LinuxMode::BadOption) << words.back();
      EXPECT_NE(command.error.find(value.back()), std::string::npos) << command.error;
      EXPECT_TRUE(command.warnings.empty());
    }
  }
  unsetenv("XSCREENSAVER_WINDOW");

  // A name the server does not know, and any name offscreen.
  LinuxCommand unknown = Parse({"-window", "--color", "reddish"});
  EXPECT_FALSE(ResolveColorNames(&unknown, FakeColorNames));
  EXPECT_EQ(unknown.mode, LinuxMode::BadOption);
  EXPECT_NE(unknown.error.find("reddish"), std::string::npos) << unknown.error;
  const LinuxCommand offscreen = Parse({"--render", "out", "--color", "red"});
  EXPECT_EQ(offscreen.mode, LinuxMode::BadOption);
  EXPECT_NE(offscreen.error.find("red"), std::string::npos) << offscreen.error;
}

TEST(LinuxCommandTest, EveryStoredValueHasOneFlag) {
  std::vector<int> reached(kOptionCount, 0);
  for (int i = 0; i < kOptionFlagCount; ++i) {
    const OptionFlag& flag = kOptionFlags[i];
    SCOPED_TRACE(flag.flag);
    const OptionInfo* option = FindOption(flag.option);
    ASSERT_NE(option, nullptr);
    const int first = static_cast<int>(option - kOptions);
    const int count = flag.style == FlagStyle::Color || flag.style == FlagStyle::Date ? 3 : 1;
    for (int k = 0; k < count; ++k) ++reached[first + k];
    bool on = false;
    EXPECT_EQ(FindOptionFlag(flag.flag, &on), &flag);
    EXPECT_TRUE(on);
    // No flag may read as a mode keyword or be a lone mode letter.
    EXPECT_GT(std::strlen(flag.flag), 1u);
    for (const char* keyword : {"root", "window", "window-id", "display", "render", "set", "fps"}) {
      EXPECT_STRNE(flag.flag, keyword);
    }
  }
  for (int i = 0; i < kOptionCount; ++i) EXPECT_EQ(reached[i], 1) << kOptions[i].name;
  // The triples the colour and date flags write are the table's consecutive values.
  EXPECT_STREQ(FindOption("Col1R")[2].name, "Col1B");
  EXPECT_STREQ(FindOption("Col2R")[2].name, "Col2B");
  EXPECT_STREQ(FindOption("BGCR")[2].name, "BGCB");
  EXPECT_STREQ(FindOption("CountToYear")[1].name, "CountToMonth");
  EXPECT_STREQ(FindOption("CountToYear")[2].name, "CountToDay");
}

TEST(LinuxCommandTest, PreviewWithoutItsIdSaysTheIdIsMissing) {
  for (const std::vector<const char*>& words :
       std::vector<std::vector<const char*>>{{"-p"}, {"/p"}, {"-p", ""}}) {
    const LinuxCommand command = Parse(words);
    EXPECT_EQ(command.mode, LinuxMode::Invalid);
    EXPECT_NE(command.error.find("wants the id of the preview window"), std::string::npos)
        << command.error;
  }
}

TEST(LinuxCommandTest, UsageNamesEverySetting) {
  const std::string usage = LinuxUsageText();
  EXPECT_NE(usage.find("--render DIR"), std::string::npos);
  EXPECT_NE(usage.find("\"Show Only My Pics\""), std::string::npos);
  EXPECT_NE(usage.find("\"Picture Path\""), std::string::npos);
  for (int i = 0; i < kOptionFlagCount; ++i) {
    const std::string flag = kOptionFlags[i].flag;
    const std::string word =
        kOptionFlags[i].style == FlagStyle::OnOff ? "--[no-]" + flag : "--" + flag + " ";
    EXPECT_NE(usage.find("\n  " + word), std::string::npos) << flag;
  }
  EXPECT_NE(usage.find("--numlines N          strands of glyphs (100..1500, default 500)"),
            std::string::npos);
  EXPECT_NE(usage.find("(default #00B200)"), std::string::npos);
  EXPECT_NE(usage.find("(default 2003-11-07)"), std::string::npos);
}

TEST(LinuxCommandTest, MonitorLayouts) {
  struct Case {
    const char* text;
    std::vector<ScreenRect> rects;  // left, top, right, bottom
    int primary;                    // which one is marked primary
  } good[] = {
      {"1920x1080+0+0", {{0, 0, 1920, 1080}}, 0},
      {"1920x1080+0+0,1080x1920+1920+0", {{0, 0, 1920, 1080}, {1920, 0, 3000, 1920}}, 0},
      {"1280x720+0+0,*1280x720-1280+0", {{0, 0, 1280, 720}, {-1280, 0, 0, 720}}, 1},
      {"1280x720+0+0,1280x720+0+-720", {{0, 0, 1280, 720}, {0, -720, 1280, 0}}, 0},
  };
  for (const Case& c : good) {
    SCOPED_TRACE(c.text);
    std::vector<MonitorDescription> monitors;
    ASSERT_TRUE(ParseMonitorLayout(c.text, &monitors));
    ASSERT_EQ(monitors.size(), c.rects.size());
    for (size_t i = 0; i < monitors.size(); ++i) {
      EXPECT_TRUE(monitors[i].rect == c.rects[i]) << i;
      EXPECT_EQ(monitors[i].primary, static_cast<int>(i) == c.primary) << i;
    }
  }
  for (const char* bad :
       {"", "1920x1080", "1920x1080+0", "1920x1080+0+0,", "0x1080+0+0", "1920x1080+0+0x",
        "*1x1+0+0,*1x1+1+0", "8000x10+0+0,8000x10+8000+0", "1x1+0+0 ", "1x1++0+0"}) {
    std::vector<MonitorDescription> monitors;
    EXPECT_FALSE(ParseMonitorLayout(bad, &monitors)) << "\"" << bad << "\"";
  }
  const LinuxCommand command =
      Parse({"--render", "out", "--monitors", "640x360+0+0,*360x640+640+0"});
  EXPECT_EQ(command.mode, LinuxMode::Render) << command.error;
  EXPECT_EQ(command.render.monitors.size(), 2u);
  EXPECT_EQ(Parse({"--render", "out", "--monitors", "640x360"}).mode, LinuxMode::BadOption);
}

}  // namespace
