#include "settings/linux/ini_store.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "settings/linux/posix_files.h"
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
  EXPECT_EQ(ini_->Location(), FilePath());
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
  s.glyphSet = kGlyphSetCustom;  // off their defaults, so that they are written too
  s.glyphText = "AT = GC";
  s.overlaysOnEveryMonitor = 1;
  s.calm = 1;
  s.burnInGuard = 0;
  s.batteryFps = 5;
  s.blankAfterMinutes = 30;
  s.softwareSavings = 0;
  s.reducedRain = 1;
  s.picturePath = files.current + "/";
  ASSERT_TRUE(SaveSettings());
  EXPECT_TRUE(ui.messages.empty());

  const std::string text = FileText();
  EXPECT_EQ(text.rfind("[Sorvane3D]\n", 0), 0u) << text;
  EXPECT_NE(text.find("\nShow Clock=1\n"), std::string::npos);
  EXPECT_NE(text.find("\nGlyphSize=4294967293\n"), std::string::npos);  // the DWORD, unsigned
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
  EXPECT_EQ(gSettings.glyphSet, kGlyphSetCustom);
  EXPECT_EQ(gSettings.glyphText, "AT = GC");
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
      {"[Sorvane3D]\nNumLines = 800 \n", 800},   // blanks around name and number
      {"[Sorvane3D]\r\nNumLines=800\r\n", 800},  // CRLF line ends
      {"[Sorvane3D]\nnumlines=800\n", 800},      // names match in either case
      {"[Sorvane3D]\nNumLines=800", 800},        // no final line end
      {"[Sorvane3D]\nNumLines=-2147483648\n", INT32_MIN},
      {"[Sorvane3D]\nNumLines=4294967295\n", -1},  // kept as 32 bits
      {"[Sorvane3D]\nNumLines=+12\n", 12},
      {"[Sorvane3D]\nNumLines=4294967296\n", 500},  // too big: missing
      {"[Sorvane3D]\nNumLines=-2147483649\n", 500},
      {"[Sorvane3D]\nNumLines=12abc\n", 500},
      {"[Sorvane3D]\nNumLines=0x20\n", 500},
      {"[Sorvane3D]\nNumLines=\n", 500},
      {"[Sorvane3D]\nNumLines=-\n", 500},
      {"[Sorvane3D]\nNumLines=600\nNumLines=700\n", 700},   // the last one wins
      {"[Sorvane3D]\nNumLines=600\nNumLines=oops\n", 500},  // ... even when unreadable
      {"[Sorvane3D]\n# NumLines=800\n; NumLines=800\n", 500},
      {"NumLines=800\n[Sorvane3D]\n", 500},  // before the group
      {"[Other]\nNumLines=800\n", 500},      // another group
      {"[Sorvane3D]\n[Other]\nNumLines=800\n", 500},
      {"[Other]\nNumLines=1\n[ Sorvane3D ]\nNumLines=900\n", 900},
      {"[Sorvane3D]\nNumLines\n=800\n", 500},  // no name
      {"", 500},
      {"\xEF\xBB\xBF[Sorvane3D]\nNumLines=800\n", 800},  // a UTF-8 byte-order mark
      {"\xEF\xBB\xBF\n[Sorvane3D]\nNumLines=800\n", 800},
      {"[sorvane3d]\nNumLines=800\n", 800},  // the group's name in either case
      {"[SORVANE3D]\r\nNumLines=800\r\n", 800},
      {"[Sorvane3D]\r\r\nNumLines=800\r\r\n", 800},       // CR CR LF line ends
      {"[Sorvane3D]\nNumLines=8\r00\n", 500},             // a CR inside is no line end
      {"\xEF\xBB[Sorvane3D]\nNumLines=800\n", 500},       // half a mark is no mark
      {"[Sorvane3D]\nNumLines=2147483648\n", INT32_MIN},  // the DWORD 2^31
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
  WriteFile("[Sorvane3D]\nShort=" + fits + "\nLong=" + tooLong +
            "\nEmpty=\nSpaced=  two  words  \n");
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
  std::string binary =
      "\x7f"
      "ELF\0\0\xff\xfe[Sorv\n"s;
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

TEST_F(IniStoreTest, OnlyTheFirstMebibyteIsReadAndSuchAFileIsNeverSavedOver) {
  std::string text = "[Sorvane3D]\nNumLines=902\n# ";
  text += std::string(kSettingsFileReadLimit - text.size() - 12, 'z') + "\n";
  text += "FallSpeed=77\n";  // crosses the limit: cut, so ignored
  text += "GlyphSize=30\n";  // past the limit
  text += std::string(3 << 20, 'q') + "\n[Other]\nkept=1\n";
  WriteFile(text);
  LoadSettings();
  EXPECT_EQ(gSettings.numLines, 902);
  EXPECT_EQ(gSettings.fallSpeed, 40);
  EXPECT_EQ(gSettings.glyphSize, 20);

  // A save would lose the group past the limit: it is refused, and says why.
  gSettings.numLines = 1000;
  std::string failure;
  EXPECT_FALSE(SaveSettings(&failure));
  EXPECT_EQ(failure, "The settings could not be saved to " + FilePath() +
                         ": the file is larger than 1 MiB, more than the saver reads, and was "
                         "left unchanged.");
  EXPECT_TRUE(ui.messages.empty());  // the caller shows it
  EXPECT_TRUE(FileText() == text);

  // Just under the limit, but our values would carry the file past it: refused as well.
  failure.clear();
  const std::string nearly = "[Other]\n#" + std::string(kSettingsFileReadLimit - 20, 'n') + "\n";
  WriteFile(nearly);
  EXPECT_FALSE(SaveSettings(&failure));
  EXPECT_NE(failure.find("larger than 1 MiB"), std::string::npos) << failure;
  EXPECT_TRUE(FileText() == nearly);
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
                       "NumLines=1100\nFuture Option=5\n",
                       0),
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

TEST_F(IniStoreTest, UnwritableFolderNamesTheFileAndTheSystemErrorText) {
  // A file where the folder should be stops even root.
  temp_.Write("sorvane3d", "in the way");
  gSettings.numLines = 1100;
  std::string failure;
  EXPECT_FALSE(SaveSettings(&failure));
  EXPECT_EQ(failure, "The settings could not be saved to " + FilePath() + ": " +
                         std::strerror(ENOTDIR) + ".");
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(gSettings.numLines, 1100);  // the record is unchanged

  // The folder exists but the file's place is taken by a folder: the rename fails.
  std::filesystem::remove(temp_.path() + "/sorvane3d");
  std::filesystem::create_directories(FilePath() + "/inside");
  EXPECT_FALSE(SaveSettings(&failure));
  EXPECT_EQ(failure, "The settings could not be saved to " + FilePath() + ": " +
                         std::strerror(EISDIR) + ".");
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

// A DWORD from 2^31 on, in the registry or written in the file, is the same number and gives the
// top of the range: "NumLines" 2^31 draws 1500 strands on both platforms.
TEST_F(IniStoreTest, TheTwoReadingsOfTwoToThe31Agree) {
  for (const char* stored : {"2147483648", "4294967295", "-1"}) {
    SCOPED_TRACE(stored);
    WriteFile(std::string("[Sorvane3D]\nNumLines=") + stored + "\n");
    gSettings = SaverSettings{};
    LoadSettings();
    const int32_t fromFile = gSettings.numLines;

    FakeSettingsStore registry;  // values as the registry holds them: a REG_DWORD's bytes
    uint32_t dword = 0;
    ASSERT_TRUE(ParseStoredNumber(stored, &dword));
    registry.SetDword("NumLines", dword);
    gPlatform.settings = &registry;
    gSettings = SaverSettings{};
    LoadSettings();
    gPlatform.settings = ini_.get();

    EXPECT_EQ(gSettings.numLines, fromFile);
    EXPECT_EQ(ValueInRange(gSettings, &SaverSettings::numLines), 1500);
  }
  // Saved as the DWORD the registry's editors show.
  WriteFile("[Sorvane3D]\nNumLines=2147483648\nGlyphSize=-3\n");
  LoadSettings();
  ASSERT_TRUE(SaveSettings());
  EXPECT_NE(FileText().find("\nNumLines=2147483648\n"), std::string::npos) << FileText();
  EXPECT_NE(FileText().find("\nGlyphSize=4294967293\n"), std::string::npos);
}

TEST_F(IniStoreTest, ASaveClearsTheTemporaryFilesThatKilledSavesLeftBehind) {
  const std::string folder = temp_.path() + "/sorvane3d/";
  const std::string stale = std::string("settings.ini") + kSaveTemporaryInfix + "Ab12Cd";
  const std::string live = std::string("settings.ini") + kSaveTemporaryInfix + "Zz99zZ";
  const char* notOurs[] = {"settings.ini.backup", "settings.ini.saving-1234567",
                           "settings.ini.saving-12 456", "other.ini.saving-Ab12Cd"};
  WriteFile("[Sorvane3D]\nNumLines=900\n");
  temp_.Write("sorvane3d/" + stale, "[Sorvane3D]\nNumLines=1\n");  // a save killed half-way
  for (const char* name : notOurs) temp_.Write(std::string("sorvane3d/") + name, "mine");
  // A save running in another process holds the lock of its temporary file.
  temp_.Write("sorvane3d/" + live, "");
  const int liveFd = open((folder + live).c_str(), O_RDONLY);
  ASSERT_GE(liveFd, 0);
  ASSERT_EQ(flock(liveFd, LOCK_EX), 0);

  for (int save = 0; save < 2; ++save) {
    ASSERT_TRUE(SaveSettings());
    EXPECT_FALSE(std::filesystem::exists(folder + stale));
    EXPECT_TRUE(std::filesystem::exists(folder + live));
    for (const char* name : notOurs) EXPECT_TRUE(std::filesystem::exists(folder + name)) << name;
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      if (IsSaveTemporaryName(name, "settings.ini")) left.push_back(name);
    }
    EXPECT_EQ(left, std::vector<std::string>{live});
  }
  close(liveFd);
  ASSERT_TRUE(SaveSettings());  // its save is over: now it is stale too
  EXPECT_FALSE(std::filesystem::exists(folder + live));

  EXPECT_TRUE(IsSaveTemporaryName("settings.ini.saving-aZ0b9Y", "settings.ini"));
  EXPECT_FALSE(IsSaveTemporaryName("settings.ini.saving-aZ0b9", "settings.ini"));
  EXPECT_FALSE(IsSaveTemporaryName("settings.ini.aZ0b9Y", "settings.ini"));
}

// Load, save, load gives the same settings; a second save gives the same bytes.
TEST_F(IniStoreTest, TheRoundTripIsStable) {
  const std::string longFolder = "/" + std::string(257, 'p');  // 258 characters
  files.folders[longFolder + "/"] = {};
  struct Case {
    const char* what;
    std::string file;
    const char* kept;  // a part of the file every save keeps byte for byte
  };
  const Case cases[] = {
      {"a CR inside a value", "[Sorvane3D]\nCountMessage=two\rparts\n",
       "CountMessage=two\rparts\n"},
      {"CR CR LF line ends",
       "# mine\r\r\n[Sorvane3D]\r\r\nCountMessage=hi\r\r\nNumLines=900\r\r\n[Other]\r\r\nx=1\r\r\n",
       "[Other]\r\r\nx=1\r\r\n"},
      {"a 258-byte Picture Path gaining a separator",
       "[Sorvane3D]\nPicture Path=" + longFolder + "\n", "[Sorvane3D]\n"},
      {"a byte-order mark", "\xEF\xBB\xBF[sorvane3d]\nNumLines=900\n", "\xEF\xBB\xBF[sorvane3d]\n"},
      {"a CR before a zero byte", std::string("[Sorvane3D]\nCountMessage=two\r\0rest\n", 35),
       "[Sorvane3D]\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(c.file);
    gSettings = SaverSettings{};
    LoadSettings();
    const SaverSettings first = gSettings;
    ASSERT_TRUE(SaveSettings());
    const std::string saved = FileText();
    EXPECT_NE(saved.find(c.kept), std::string::npos) << saved;
    gSettings = SaverSettings{};
    LoadSettings();
    for (int i = 0; i < kOptionCount; ++i) {
      const OptionInfo& o = kOptions[i];
      if (o.number) {
        EXPECT_EQ(gSettings.*o.number, first.*o.number) << o.name;
      } else if (o.byte) {
        EXPECT_EQ(gSettings.*o.byte, first.*o.byte) << o.name;
      } else {
        EXPECT_EQ(gSettings.*o.text, first.*o.text) << o.name;
      }
    }
    ASSERT_TRUE(SaveSettings());
    EXPECT_TRUE(FileText() == saved) << FileText();
  }
  // What the cases are about was read in the first place.
  WriteFile(cases[0].file);
  LoadSettings();
  EXPECT_EQ(gSettings.countMessage, "two\rparts");
  WriteFile(cases[1].file);
  LoadSettings();
  EXPECT_EQ(gSettings.countMessage, "hi");
  EXPECT_EQ(gSettings.numLines, 900);
  WriteFile(cases[2].file);
  LoadSettings();
  EXPECT_EQ(gSettings.picturePath, longFolder + "/");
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
  // A relative HOME is made absolute from where the program starts.
  {
    ScopedEnv config("XDG_CONFIG_HOME", "relative/cfg");
    ScopedEnv home("HOME", "rel/home");
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof(here)), nullptr);
    EXPECT_EQ(SettingsFilePath(), std::string(here) + "/rel/home/.config/sorvane3d/settings.ini");
  }
  // Without $HOME the password database names the home folder.
  ScopedEnv config("XDG_CONFIG_HOME", nullptr);
  ScopedEnv home("HOME", nullptr);
  const std::string path = SettingsFilePath();
  EXPECT_FALSE(path.empty());
  EXPECT_NE(path.find("/.config/sorvane3d/settings.ini"), std::string::npos);
}

}  // namespace
