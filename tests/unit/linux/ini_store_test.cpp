#include "settings/linux/ini_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

#include "settings/saver_settings.h"
#include "unit/fakes.h"
#include "unit/linux/temp_folder.h"

namespace {

int CountOf(const std::string& text, const std::string& part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// The real settings file under a temporary $XDG_CONFIG_HOME; the rest of the platform is fake.
class IniStoreTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    env_ = std::make_unique<ScopedEnv>("XDG_CONFIG_HOME", temp_.path().c_str());
    UseStore({});
  }
  void TearDown() override {
    ini_.reset();
    env_.reset();
    CoreTest::TearDown();
  }
  void UseStore(std::vector<std::pair<std::string, std::string>> overrides) {
    ini_ = std::make_unique<IniSettingsStore>(SettingsFilePath(), std::move(overrides));
    gPlatform.settings = ini_.get();
  }
  std::string FilePath() const { return temp_.path() + "/sorvane3d/settings.ini"; }
  void WriteFile(const std::string& bytes) { temp_.Write("sorvane3d/settings.ini", bytes); }
  std::string FileText() const { return ReadWholeFile(FilePath()); }

  TempFolder temp_;
  std::unique_ptr<ScopedEnv> env_;
  std::unique_ptr<IniSettingsStore> ini_;
};

TEST_F(IniStoreTest, MissingFileGivesDefaultsAndCreatesNothing) {
  EXPECT_EQ(ini_->path(), FilePath());
  EXPECT_EQ(ini_->OpenForRead(), nullptr);
  gSettings.numLines = 7;
  ASSERT_TRUE(LoadSettings());
  EXPECT_EQ(gSettings.numLines, 500);
  EXPECT_EQ(gSettings.countMessage, "The battle concludes in...");
  EXPECT_FALSE(std::filesystem::exists(temp_.path() + "/sorvane3d"));
}

TEST_F(IniStoreTest, SaveThenLoadGivesBackEveryValue) {
  SaverSettings& s = gSettings;
  s.numLines = 1234;
  s.glyphSize = -3;  // loaded unchanged, out of range or not
  s.twoDMode = 1;
  s.col1G = 7;
  s.bgcR = 255;
  s.showClock = 1;
  s.codeRotation = 0;
  s.countToMonth = 11;
  s.countMessage = "Tick, tock = soon";
  s.picturePath = files.current + "/";
  ASSERT_TRUE(SaveSettings());
  EXPECT_TRUE(ui.messages.empty());

  const std::string text = FileText();
  EXPECT_EQ(text.rfind("[Sorvane3D]\n", 0), 0u) << text;
  EXPECT_NE(text.find("\nShow Clock=1\n"), std::string::npos);
  EXPECT_NE(text.find("\nGlyphSize=-3\n"), std::string::npos);
  EXPECT_NE(text.find("\nCountMessage=Tick, tock = soon\n"), std::string::npos);
  for (int i = 0; i < kOptionCount; ++i) {
    EXPECT_EQ(CountOf(text, std::string("\n") + kOptions[i].name + "="), 1) << kOptions[i].name;
  }

  const SaverSettings saved = gSettings;
  gSettings = DefaultSettings();
  ASSERT_TRUE(LoadSettings());
  EXPECT_EQ(gSettings.numLines, 1234);
  EXPECT_EQ(gSettings.glyphSize, -3);
  EXPECT_EQ(gSettings.twoDMode, 1);
  EXPECT_EQ(gSettings.col1G, 7);
  EXPECT_EQ(gSettings.showClock, 1);
  EXPECT_EQ(gSettings.codeRotation, 0);
  EXPECT_EQ(gSettings.countToMonth, 11);
  EXPECT_EQ(gSettings.countMessage, saved.countMessage);
  EXPECT_EQ(gSettings.picturePath, saved.picturePath);
  EXPECT_FLOAT_EQ(gSettings.backgroundColor.r, 1.0f);

  // The folder holds the file and nothing left over from the atomic replace; only we can enter it.
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(temp_.path() + "/sorvane3d")) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, 1);
  struct stat info;
  ASSERT_EQ(stat((temp_.path() + "/sorvane3d").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

struct ReadCase {
  const char* file;
  int32_t numLines;  // expected "NumLines"
};

TEST_F(IniStoreTest, NumberLinesAndTheirReading) {
  const ReadCase cases[] = {
      {"[Sorvane3D]\nNumLines=800\n", 800},
      {"[Sorvane3D]\nNumLines = 800 \n", 800},      // blanks around name and number
      {"[Sorvane3D]\r\nNumLines=800\r\n", 800},     // CRLF line ends
      {"[Sorvane3D]\nnumlines=800\n", 800},         // names match in either case
      {"[Sorvane3D]\nNumLines=800", 800},           // no final line end
      {"[Sorvane3D]\nNumLines=-2147483648\n", INT32_MIN},
      {"[Sorvane3D]\nNumLines=4294967295\n", -1},   // kept as 32 bits
      {"[Sorvane3D]\nNumLines=+12\n", 12},
      {"[Sorvane3D]\nNumLines=4294967296\n", 500},  // too big: missing
      {"[Sorvane3D]\nNumLines=-2147483649\n", 500},
      {"[Sorvane3D]\nNumLines=12abc\n", 500},
      {"[Sorvane3D]\nNumLines=0x20\n", 500},
      {"[Sorvane3D]\nNumLines=\n", 500},
      {"[Sorvane3D]\nNumLines=-\n", 500},
      {"[Sorvane3D]\nNumLines=600\nNumLines=700\n", 700},  // the last one wins
      {"[Sorvane3D]\nNumLines=600\nNumLines=oops\n", 500},  // ... even when unreadable
      {"[Sorvane3D]\n# NumLines=800\n; NumLines=800\n", 500},
      {"NumLines=800\n[Sorvane3D]\n", 500},           // before the group
      {"[Other]\nNumLines=800\n", 500},               // another group
      {"[Sorvane3D]\n[Other]\nNumLines=800\n", 500},
      {"[Other]\nNumLines=1\n[ Sorvane3D ]\nNumLines=900\n", 900},
      {"[Sorvane3D]\nNumLines\n=800\n", 500},          // no name
      {"", 500},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.file);
    WriteFile(c.file);
    gSettings = DefaultSettings();
    LoadSettings();
    EXPECT_EQ(gSettings.numLines, c.numLines);
  }
}

TEST_F(IniStoreTest, FlagsAndColoursFollowTheStoreRulesAndSaveBackNormalised) {
  WriteFile("[Sorvane3D]\n2DMode=7\nCol1G=434\nShow Clock=1\nGreen Only=0\n");
  LoadSettings();
  EXPECT_EQ(gSettings.twoDMode, 1);
  EXPECT_EQ(gSettings.col1G, 178);
  EXPECT_EQ(gSettings.showClock, 1);
  ASSERT_TRUE(SaveSettings());
  const std::string text = FileText();
  EXPECT_NE(text.find("\n2DMode=1\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nCol1G=178\n"), std::string::npos);
  EXPECT_EQ(text.find("2DMode=7"), std::string::npos);
}

TEST_F(IniStoreTest, TextsFitTheBufferWithTheirZero) {
  const std::string fits(258, 'a');
  const std::string tooLong(259, 'b');
  WriteFile("[Sorvane3D]\nShort=" + fits + "\nLong=" + tooLong + "\nEmpty=\nSpaced=  two  words  \n");
  std::unique_ptr<SettingsKey> key = ini_->OpenForRead();
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(ReadStringSetting(key.get(), "Short", "default"), fits);
  EXPECT_EQ(ReadStringSetting(key.get(), "Long", "default"), "default");
  EXPECT_EQ(ReadStringSetting(key.get(), "Empty", "default"), "");
  EXPECT_EQ(ReadStringSetting(key.get(), "Spaced", "default"), "  two  words  ");
  EXPECT_EQ(ReadDwordSetting(key.get(), "Spaced", 5), 5);  // a text is no number

  char buffer[259];
  uint32_t size = 0;
  ASSERT_TRUE(key->QueryBytes("Short", buffer, sizeof(buffer), &size));
  EXPECT_EQ(size, 259u);
  EXPECT_EQ(buffer[258], '\0');
}

TEST_F(IniStoreTest, DamagedFilesNeverHurt) {
  using namespace std::string_literals;
  std::string binary = "\x7f" "ELF\0\0\xff\xfe[Sorv\n"s;
  binary += "[Sorvane3D]\n\x01\x02=\x03\n=\n\0\0\0\n"s;
  binary += "NumLines=900\n\xff\xfe\x00=\x00\n"s;
  binary += "CountMessage=\xc3\x28 bad UTF-8 \0 and a zero\n"s;
  WriteFile(binary);
  LoadSettings();
  EXPECT_EQ(gSettings.numLines, 900);
  EXPECT_EQ(gSettings.countMessage, "\xc3\x28 bad UTF-8 ");  // up to the zero

  // An overlong line is too long for any value; the lines around it still count.
  WriteFile("[Sorvane3D]\nCountMessage=" + std::string(100000, 'x') + "\nNumLines=901\n");
  gSettings = DefaultSettings();
  LoadSettings();
  EXPECT_EQ(gSettings.numLines, 901);
  EXPECT_EQ(gSettings.countMessage, "The battle concludes in...");
}

TEST_F(IniStoreTest, OnlyTheFirstMebibyteIsRead) {
  std::string text = "[Sorvane3D]\nNumLines=902\n# ";
  text += std::string(kSettingsFileReadLimit - text.size() - 12, 'z') + "\n";
  text += "FallSpeed=77\n";     // crosses the limit: cut, so ignored
  text += "GlyphSize=30\n";     // past the limit
  text += std::string(3 << 20, 'q');
  WriteFile(text);
  LoadSettings();
  EXPECT_EQ(gSettings.numLines, 902);
  EXPECT_EQ(gSettings.fallSpeed, 40);
  EXPECT_EQ(gSettings.glyphSize, 20);
}

TEST_F(IniStoreTest, SavingKeepsOtherLinesAndDropsDuplicates) {
  WriteFile(
      "# my saver\n[Other]\nNumLines=1\n\n[Sorvane3D]\n; tuned by hand\nNumLines=900\n"
      "Future Option=5\nnumlines=901\n[Tail]\nx=1\n");
  LoadSettings();
  EXPECT_EQ(gSettings.numLines, 901);
  gSettings.numLines = 1100;
  ASSERT_TRUE(SaveSettings());
  const std::string text = FileText();
  EXPECT_EQ(text.rfind("# my saver\n[Other]\nNumLines=1\n\n[Sorvane3D]\n; tuned by hand\n"
                       "NumLines=1100\nFuture Option=5\n", 0),
            0u)
      << text;
  EXPECT_EQ(CountOf(text, "umLines="), 2);  // [Other]'s and ours
  EXPECT_NE(text.find("\nPicture Path=/home/user/\n[Tail]\nx=1\n"), std::string::npos) << text;
  EXPECT_EQ(CountOf(text, "[Sorvane3D]"), 1);

  gSettings = DefaultSettings();
  LoadSettings();
  EXPECT_EQ(gSettings.numLines, 1100);
}

TEST_F(IniStoreTest, ATextCannotAddLinesToTheFile) {
  gSettings.countMessage = "first line\nNumLines=9\r\n[Other]";
  ASSERT_TRUE(SaveSettings());
  gSettings = DefaultSettings();
  LoadSettings();
  EXPECT_EQ(gSettings.countMessage, "first line");
  EXPECT_EQ(gSettings.numLines, 500);
  EXPECT_EQ(FileText().find("[Other]"), std::string::npos);
}

TEST_F(IniStoreTest, SavingThroughASymbolicLinkUpdatesItsTarget) {
  const std::string target = temp_.Write("dotfiles/sorvane.ini", "[Sorvane3D]\nNumLines=900\n");
  std::filesystem::create_directories(temp_.path() + "/sorvane3d");
  std::filesystem::create_symlink(target, FilePath());
  LoadSettings();
  EXPECT_EQ(gSettings.numLines, 900);
  gSettings.numLines = 1000;
  ASSERT_TRUE(SaveSettings());
  EXPECT_TRUE(std::filesystem::is_symlink(FilePath()));
  EXPECT_NE(ReadWholeFile(target).find("\nNumLines=1000\n"), std::string::npos);
}

TEST_F(IniStoreTest, MissingFoldersAreMade) {
  const std::string deeper = temp_.path() + "/not/yet";
  ScopedEnv env("XDG_CONFIG_HOME", deeper.c_str());
  UseStore({});
  ASSERT_TRUE(SaveSettings());
  EXPECT_TRUE(std::filesystem::is_regular_file(deeper + "/sorvane3d/settings.ini"));
}

TEST_F(IniStoreTest, UnwritableFolderShowsTheSystemErrorText) {
  // A file where the folder should be stops even root.
  temp_.Write("sorvane3d", "in the way");
  gSettings.numLines = 1100;
  EXPECT_FALSE(SaveSettings());
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].caption, "GetLastError");
  EXPECT_EQ(ui.messages[0].text, std::strerror(ENOTDIR));
  EXPECT_EQ(ui.messages[0].source, MessageSource::Program);
  EXPECT_EQ(gSettings.numLines, 1100);  // the record is unchanged

  // The folder exists but the file's place is taken by a folder: the rename fails.
  ui.messages.clear();
  std::filesystem::remove(temp_.path() + "/sorvane3d");
  std::filesystem::create_directories(FilePath() + "/inside");
  EXPECT_FALSE(SaveSettings());
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, std::strerror(EISDIR));
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(temp_.path() + "/sorvane3d")) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, 1);  // no temporary file left behind
}

TEST_F(IniStoreTest, CommandLineOverridesWinOverTheFile) {
  WriteFile("[Sorvane3D]\nNumLines=900\nGlyphSize=30\n");
  UseStore({{"NumLines", "1000"}, {"show clock", "1"}});
  LoadSettings();
  EXPECT_EQ(gSettings.numLines, 1000);
  EXPECT_EQ(gSettings.glyphSize, 30);
  EXPECT_EQ(gSettings.showClock, 1);

  std::filesystem::remove(FilePath());
  UseStore({{"BGCR", "255"}});
  gSettings = DefaultSettings();
  LoadSettings();
  EXPECT_EQ(gSettings.bgcR, 255);
  EXPECT_EQ(gSettings.numLines, 500);
}

TEST(SettingsFilePathTest, ConfigFolderFallsBackToHome) {
  struct Case {
    const char* config;
    const char* home;
    const char* path;
  };
  const Case cases[] = {
      {"/cfg", "/home/a", "/cfg/sorvane3d/settings.ini"},
      {"/cfg/", "/home/a", "/cfg/sorvane3d/settings.ini"},
      {"relative/cfg", "/home/a", "/home/a/.config/sorvane3d/settings.ini"},
      {"", "/home/a", "/home/a/.config/sorvane3d/settings.ini"},
      {nullptr, "/home/a", "/home/a/.config/sorvane3d/settings.ini"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.config ? c.config : "(unset)");
    ScopedEnv config("XDG_CONFIG_HOME", c.config);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(SettingsFilePath(), c.path);
  }
  // Without $HOME the password database names the home folder.
  ScopedEnv config("XDG_CONFIG_HOME", nullptr);
  ScopedEnv home("HOME", nullptr);
  const std::string path = SettingsFilePath();
  EXPECT_FALSE(path.empty());
  EXPECT_NE(path.find("/.config/sorvane3d/settings.ini"), std::string::npos);
}

}  // namespace
