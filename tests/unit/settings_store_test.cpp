#include "settings/settings_store.h"

#include <gtest/gtest.h>

#include <cstring>

#include "settings/run_options.h"
#include "unit/fakes.h"

namespace {

class SettingsStoreTest : public CoreTest {
 protected:
  std::string Home() const { return files.current + files.separator; }
};

TEST_F(SettingsStoreTest, NoKeyGivesEveryDefaultAndCreatesNothing) {
  gSettings.numLines = 7;
  gSettings.countMessage = "stale";
  ASSERT_TRUE(LoadSettings());
  const SaverSettings defaults = DefaultSettings();
  for (int i = 0; i < kOptionCount; ++i) {
    const OptionInfo& o = kOptions[i];
    SCOPED_TRACE(o.name);
    if (o.number) {
      EXPECT_EQ(gSettings.*o.number, o.defaultValue);
      EXPECT_EQ(defaults.*o.number, o.defaultValue);  // record and table agree
    }
    if (o.byte) {
      EXPECT_EQ(gSettings.*o.byte, o.defaultValue);
      EXPECT_EQ(defaults.*o.byte, o.defaultValue);
    }
  }
  EXPECT_EQ(gSettings.countMessage, "The battle concludes in...");
  EXPECT_EQ(gSettings.picturePath, Home());
  EXPECT_FLOAT_EQ(gSettings.backgroundColor.r, 0.0f);
  EXPECT_FLOAT_EQ(gSettings.backgroundColor.a, 1.0f);
  EXPECT_FALSE(store.keyExists);
}

TEST_F(SettingsStoreTest, EncodingRulesOfStoredNumbers) {
  struct Case {
    const char* name;
    uint32_t stored;
    int64_t expected;
    // The field the value lands in, named here rather than taken from the option table.
    int32_t SaverSettings::*number;
    uint8_t SaverSettings::*byte;
  };
  const Case cases[] = {
      {"2DMode", 7, 1, nullptr, &SaverSettings::twoDMode},         // any non-zero is on
      {"Col1G", 0x1A5, 0xA5, nullptr, &SaverSettings::col1G},      // low 8 bits of a colour
      {"BGCR", 0xFFFFFF33u, 0x33, nullptr, &SaverSettings::bgcR},  // (both unlike the defaults)
      {"CountToMonth", 11, 11, &SaverSettings::countToMonth, nullptr},          // 0-based: December
      {"NumLines", 0x80000000u, INT32_MIN, &SaverSettings::numLines, nullptr},  // unchanged
      {"GlyphSize", 0, 0, &SaverSettings::glyphSize, nullptr},
  };
  for (const Case& c : cases) store.SetDword(c.name, c.stored);
  ASSERT_TRUE(LoadSettings());
  for (const Case& c : cases) {
    const int64_t got = c.number != nullptr ? gSettings.*c.number : gSettings.*c.byte;
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

TEST_F(SettingsStoreTest, BackgroundColourIsBytesOver255) {
  store.SetDword("BGCR", 255);
  store.SetDword("BGCG", 51);
  store.SetDword("BGCB", 1);
  LoadSettings();
  EXPECT_EQ(gSettings.backgroundColor.r, 1.0f);
  EXPECT_FLOAT_EQ(gSettings.backgroundColor.g, 0.2f);
  EXPECT_FLOAT_EQ(gSettings.backgroundColor.b, 0.0039215686f);
  EXPECT_EQ(gSettings.backgroundColor.a, 1.0f);
}

TEST_F(SettingsStoreTest, OversizedOrMistypedValuesCountAsMissing) {
  store.values["NumLines"].bytes = std::string(8, '\x01');     // 8 bytes: too long for a number
  store.values["GlyphSize"].bytes = std::string("\x1e\0", 2);  // shorter data: zero-filled
  store.SetString("CountMessage", std::string(258, 'm'));      // 259 bytes with the zero: fits
  store.SetString("Picture Path", std::string(259, 'p'));      // 260 bytes: falls back
  LoadSettings();
  EXPECT_EQ(gSettings.numLines, 500);
  EXPECT_EQ(gSettings.glyphSize, 30);
  EXPECT_EQ(gSettings.countMessage, std::string(kCountMessageMaxLength, 'm'));  // cut to 79
  EXPECT_EQ(gSettings.picturePath, Home());
}

TEST_F(SettingsStoreTest, StringEndsAtItsFirstZeroOrAtTheEndOfItsData) {
  store.keyExists = true;
  store.values["CountMessage"].bytes = std::string("abc\0def", 7);
  LoadSettings();
  EXPECT_EQ(gSettings.countMessage, "abc");
  store.values["CountMessage"].bytes = "no terminator";
  LoadSettings();
  EXPECT_EQ(gSettings.countMessage, "no terminator");
}

// The load keeps the stored folder and flag whatever the folder holds now (an unplugged drive
// comes back), and never enters it; only the run falls back to the built-in pictures.
TEST_F(SettingsStoreTest, PictureFolderRules) {
  const std::string pics = std::string("/pics") + files.separator;
  struct Case {
    const char* what;
    std::vector<std::string> files;
    bool folderExists;
    PictureFolderState state;
    bool runShowsMyPics;
  };
  const Case cases[] = {
      {"only BMP files", {"a.BMP", "b.txt"}, true, PictureFolderState::HasPictures, true},
      {"no pictures", {"notes.txt"}, true, PictureFolderState::Empty, false},
      {"missing folder", {}, false, PictureFolderState::Missing, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    files.folders.erase(pics);
    if (c.folderExists) files.folders[pics] = c.files;
    files.current = "/home/user";
    store.values.clear();
    store.SetDword("Show My Pics", 1);
    store.SetString("Picture Path", "/pics");  // no trailing separator: one is added
    LoadSettings();
    EXPECT_EQ(gSettings.showMyPics, 1);
    EXPECT_EQ(gSettings.picturePath, pics);
    EXPECT_EQ(files.current, "/home/user");
    EXPECT_EQ(CheckPictureFolder(gSettings.picturePath), c.state);
    StartRunOptions(gSettings);
    EXPECT_EQ(gRunOptions.showMyPics, c.runShowsMyPics);
    EXPECT_EQ(gSettings.showMyPics, 1) << "the run's fallback is not the stored record's";
    ASSERT_TRUE(SaveSettings());
    EXPECT_EQ(store.Dword("Show My Pics"), 1u);
    EXPECT_EQ(store.values["Picture Path"].bytes, pics + '\0');
  }
}

TEST_F(SettingsStoreTest, TheSeparatorIsTheFileSystems) {
  files.separator = '\\';
  files.current = "C:\\Saver";
  files.folders["C:\\Pics\\"] = {"a.jpg"};
  store.SetString("Picture Path", "C:\\Pics");
  LoadSettings();
  EXPECT_EQ(gSettings.picturePath, "C:\\Pics\\");
  EXPECT_EQ(CheckPictureFolder(gSettings.picturePath), PictureFolderState::HasPictures);
  EXPECT_EQ(files.current, "C:\\Saver");
}

TEST_F(SettingsStoreTest, UnreadableCurrentDirectoryLeavesTheFolderUnsetAndUnentered) {
  files.current.clear();
  files.folders[std::string(1, files.separator)] = {"root.jpg"};
  store.SetDword("Show My Pics", 1);
  LoadSettings();
  EXPECT_EQ(gSettings.picturePath, "");
  EXPECT_EQ(gSettings.showMyPics, 0);
  EXPECT_EQ(files.current, "");  // never moved to the file system's root
}

TEST_F(SettingsStoreTest, SaveWritesEveryValueAsLoadReadsIt) {
  store.SetDword("2DMode", 7);
  store.SetDword("Col1G", 434);
  LoadSettings();
  gSettings.countMessage = "Soon";
  ASSERT_TRUE(SaveSettings());
  // All but the values added since the first release, at their defaults and never stored.
  int added = 0;
  for (int i = 0; i < kOptionCount; ++i) added += kOptions[i].storedWhenChanged ? 1 : 0;
  // the glyph set and text, the overlays everywhere, calm, the guard, the battery rate, the
  // blanking, the software renderer's savings and reduced rain
  EXPECT_EQ(added, 9);
  EXPECT_EQ(store.values.size(), static_cast<size_t>(kOptionCount - added));
  EXPECT_EQ(store.Dword("MaxFPS"), 40u);
  EXPECT_EQ(store.Dword("2DMode"), 1u);
  EXPECT_EQ(store.Dword("Col1G"), 178u);
  EXPECT_EQ(store.values["CountMessage"].bytes, std::string("Soon\0", 5));
  EXPECT_EQ(store.values["Picture Path"].bytes, Home() + '\0');
  const SaverSettings saved = gSettings;
  gSettings = DefaultSettings();
  LoadSettings();
  EXPECT_EQ(gSettings.countMessage, saved.countMessage);
  EXPECT_EQ(gSettings.twoDMode, 1);
}

// A new install gives each monitor its own rain; a record stored before there was a monitor mode
// keeps what its "Attempt Stretch" meant; saving keeps "Attempt Stretch" telling the same story.
TEST_F(SettingsStoreTest, MonitorModeFromTheStoreOrFromAttemptStretch) {
  struct Case {
    const char* name;
    int stretch;  // stored "Attempt Stretch", -1 none
    int mode;     // stored "Monitor Mode", -1 none
    MonitorMode loaded;
    uint32_t stretchSaved;
  };
  const Case cases[] = {
      {"nothing stored", -1, -1, MonitorMode::EachMonitor, 1},
      {"an old record that spans", 1, -1, MonitorMode::Span, 1},
      {"an old record on the primary", 0, -1, MonitorMode::Primary, 0},
      {"an old record, stretch left at its default", -1, -1, MonitorMode::Span, 1},
      {"each its own, stretch kept off", 0, 2, MonitorMode::EachMonitor, 0},
      {"primary stored over stretch on", 1, 1, MonitorMode::Primary, 0},
      {"out of range is brought into it", 0, 9, MonitorMode::EachMonitor, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    store.values.clear();
    store.keyExists = false;
    if (c.stretch >= 0) store.SetDword("Attempt Stretch", static_cast<uint32_t>(c.stretch));
    if (c.mode >= 0) store.SetDword("Monitor Mode", static_cast<uint32_t>(c.mode));
    if (std::strcmp(c.name, "an old record, stretch left at its default") == 0) {
      store.SetDword("NumLines", 600);  // stored, but neither of the two values
    }
    gSettings = DefaultSettings();
    LoadSettings();
    EXPECT_EQ(ChosenMonitorMode(gSettings), c.loaded);
    ASSERT_TRUE(SaveSettings());
    EXPECT_EQ(store.Dword("Attempt Stretch"), c.stretchSaved);
    gSettings = DefaultSettings();
    LoadSettings();
    EXPECT_EQ(ChosenMonitorMode(gSettings), c.loaded) << "the same after a save and a load";
  }
}

// A value added since the first release reaches the store only once it is changed; from then on
// it is written every time, so that a change back to the default is stored too.
TEST_F(SettingsStoreTest, AddedValuesAreStoredOnlyOnceChanged) {
  struct Step {
    int32_t glyphSet;
    const char* glyphText;
    bool setStored, textStored;
  };
  const Step steps[] = {
      {kGlyphSetCode, "", false, false},  // never changed: neither is written
      {kGlyphSetHex, "", true, false},    // the set changed: only the set
      {kGlyphSetCode, "", true, false},   // back to the default: written over
      {kGlyphSetCustom, "01", true, true}, {kGlyphSetCode, "", true, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.glyphSet);
    gSettings.glyphSet = step.glyphSet;
    gSettings.glyphText = step.glyphText;
    ASSERT_TRUE(SaveSettings());
    ASSERT_EQ(store.values.count("Glyph Set"), step.setStored ? 1u : 0u);
    ASSERT_EQ(store.values.count("Glyph Text"), step.textStored ? 1u : 0u);
    if (step.setStored) {
      EXPECT_EQ(store.Dword("Glyph Set"), static_cast<uint32_t>(step.glyphSet));
    }
    if (step.textStored) {
      EXPECT_EQ(store.values["Glyph Text"].bytes, std::string(step.glyphText) + '\0');
    }
  }

  // A flag added since, on by default: left out while on, then written both ways.
  store.values.clear();
  gSettings = DefaultSettings();
  ASSERT_TRUE(SaveSettings());
  EXPECT_EQ(store.values.count("Burn-In Guard"), 0u);
  gSettings.burnInGuard = 0;
  ASSERT_TRUE(SaveSettings());
  EXPECT_EQ(store.Dword("Burn-In Guard"), 0u);
  gSettings.burnInGuard = 7;  // any non-zero byte is on
  ASSERT_TRUE(SaveSettings());
  EXPECT_EQ(store.Dword("Burn-In Guard"), 1u);
}

// The store's place and its reason in one sentence, the system's own full stop and line break
// not doubled; nothing is shown, since the caller decides what the user sees.
TEST_F(SettingsStoreTest, FailedSaveSaysWhereAndWhyAndWritesNothing) {
  struct Case {
    const char* reason;
    const char* said;
  };
  const Case cases[] = {
      {"Access is denied.", "Access is denied"},
      {"Access denied.\r\n", "Access denied"},
      {"Permission denied", "Permission denied"},
      {"", "unknown error"},
  };
  store.canCreate = false;
  store.location = "/home/user/.config/sorvane3d/settings.ini";
  for (const Case& c : cases) {
    store.openError = c.reason;
    std::string failure;
    EXPECT_FALSE(SaveSettings(&failure));
    EXPECT_EQ(failure, std::string("The settings could not be saved to "
                                   "/home/user/.config/sorvane3d/settings.ini: ") +
                           c.said + ".");
  }
  EXPECT_FALSE(SaveSettings());  // no text wanted
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_TRUE(store.values.empty());
}

}  // namespace
