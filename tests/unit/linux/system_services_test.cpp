#include "host/linux/system_services.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "settings/settings_store.h"
#include "unit/linux/temp_folder.h"
#include "unit/pick_check.h"

namespace {

using Names = std::vector<std::string>;

TEST(WildcardTest, StarAndQuestionMarkWithoutRegardToCase) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  };
  const Case cases[] = {
      {"*.jpg", "a.jpg", true},
      {"*.jpg", "A.JPG", true},
      {"*.JPG", "photo.Jpg", true},
      {"*.jpg", ".jpg", true},
      {"*.jpg", "a.jpg.txt", false},
      {"*.jpg", "a.jpeg", false},
      {"*.jpg", "ajpg", false},
      {"a?c", "abc", true},
      {"a?c", "ac", false},
      {"*a*b", "xxaxxb", true},
      {"*a*b", "xxaxxbc", false},
      {"*", "", true},
      {"", "", true},
      {"", "a", false},
      {"*.gif", "\xc3\xa9.GIF", true},  // bytes past ASCII compare as they are
      {"\xc3\xa9*", "\xc3\x89.gif", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WildcardMatches(c.pattern, c.name), c.matches) << c.pattern << " vs " << c.name;
  }
}

class FindFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"b.JPG", "a.jpg", "Z.jpg", "c.jpeg", "x.gif", "notes.txt"}) {
      temp_.Write(name, "data");
    }
    std::filesystem::create_directories(temp_.path() + "/folder.jpg");
    std::filesystem::create_symlink(temp_.path() + "/a.jpg", temp_.path() + "/link.jpg");
    std::filesystem::create_symlink(temp_.path() + "/folder.jpg", temp_.path() + "/dirlink.jpg");
    std::filesystem::create_symlink(temp_.path() + "/missing", temp_.path() + "/broken.jpg");
  }
  std::string Folder() const { return temp_.path() + "/"; }

  TempFolder temp_;
  PosixFileSystem files_;
};

TEST_F(FindFilesTest, RegularFilesInByteOrder) {
  // Directories, links to directories and broken links are no files.
  EXPECT_EQ(files_.FindFiles(Folder(), "*.jpg"), (Names{"Z.jpg", "a.jpg", "b.JPG", "link.jpg"}));
  EXPECT_EQ(files_.FindFiles(Folder(), "*.GIF"), (Names{"x.gif"}));
  EXPECT_EQ(files_.FindFiles(Folder(), "*.bmp"), Names{});
  EXPECT_EQ(files_.FindFiles(Folder() + "nowhere/", "*.jpg"), Names{});
  // The folder text is a plain prefix: without its separator it becomes part of the names.
  EXPECT_EQ(files_.FindFiles(Folder() + "a", "*.jpg"), (Names{"a.jpg"}));
}

// Every kind of directory entry a picture folder may hold, each named as a picture: only
// regular files, reached directly or through links, are files.
TEST(FindFilesKindsTest, OnlyRegularFilesAndLinksToThemAreFiles) {
  TempFolder temp;
  const std::string dir = temp.path() + "/";
  temp.Write("file.jpg", "data");
  temp.Write("empty.jpg", "");
  std::filesystem::create_directory(dir + "x.jpg");
  ASSERT_EQ(mkfifo((dir + "y.jpg").c_str(), 0600), 0);
  ASSERT_EQ(link((dir + "file.jpg").c_str(), (dir + "hard.jpg").c_str()), 0);
  struct Link {
    const char* name;
    const char* target;
  };
  const Link links[] = {
      {"to-file.jpg", "file.jpg"},   {"to-link.jpg", "to-file.jpg"},  {"to-dir.jpg", "x.jpg"},
      {"to-fifo.jpg", "y.jpg"},      {"dangling.jpg", "missing.jpg"}, {"loop.jpg", "loop.jpg"},
      {"absolute.jpg", "/dev/null"},  // a device: no file
  };
  for (const Link& l : links) std::filesystem::create_symlink(l.target, dir + l.name);
  PosixFileSystem files;
  EXPECT_EQ(files.FindFiles(dir, "*.jpg"),
            (Names{"empty.jpg", "file.jpg", "hard.jpg", "to-file.jpg", "to-link.jpg"}));
  EXPECT_EQ(files.FindFiles(dir, "y.jpg"), Names{});
  EXPECT_EQ(files.FindFiles(dir, "to-*"), (Names{"to-file.jpg", "to-link.jpg"}));

  // A file system that gives no entry types (DT_UNKNOWN) gets the same answers by a stat.
  DIR* folder = opendir(dir.c_str());
  ASSERT_NE(folder, nullptr);
  int entries = 0;
  while (const struct dirent* entry = readdir(folder)) {
    const bool typed = DirectoryEntryIsFile(dirfd(folder), entry->d_name, entry->d_type);
    EXPECT_EQ(DirectoryEntryIsFile(dirfd(folder), entry->d_name, DT_UNKNOWN), typed)
        << entry->d_name;
    ++entries;
  }
  closedir(folder);
  EXPECT_EQ(entries, 14);  // the twelve and "." and ".."
}

TEST(FindFilesHiddenTest, NamesWithALeadingDotAreNoFiles) {
  struct Case {
    const char* name;
    bool found;
  };
  const Case cases[] = {
      {"._photo.jpg", false},  // a Mac's sidecar of photo.jpg
      {".hidden.jpg", false}, {".jpg", false},
      {"photo.jpg", true},    {"photo..jpg", true},  // dots elsewhere do not hide
      {"_.jpg", true},
  };
  TempFolder temp;
  Names want;
  for (const Case& c : cases) {
    temp.Write(c.name, "data");
    if (c.found) want.push_back(c.name);
  }
  // A visible link to a hidden file is a file; a hidden link to a visible one is not.
  std::filesystem::create_symlink(temp.path() + "/.hidden.jpg", temp.path() + "/shown.jpg");
  std::filesystem::create_symlink(temp.path() + "/photo.jpg", temp.path() + "/.link.jpg");
  want.push_back("shown.jpg");
  std::sort(want.begin(), want.end());
  PosixFileSystem files;
  EXPECT_EQ(files.FindFiles(temp.path() + "/", "*.jpg"), want);
  EXPECT_EQ(files.FindFiles(temp.path() + "/", ".*"), Names{});
}

// One reading of the folder for several patterns gives each exactly what its own search gives.
TEST_F(FindFilesTest, OneWalkForSeveralPatternsGivesWhatEachSearchGives) {
  temp_.Write(".hidden.jpg", "data");
  temp_.Write("photo.jpg.gif", "data");
  temp_.Write("UPPER.BMP", "data");
  std::filesystem::create_directories(temp_.path() + "/sub");
  temp_.Write("sub/inner.jpg", "data");
  struct Case {
    std::string folderText;
    std::vector<const char*> patterns;
  };
  const Case cases[] = {
      {Folder(), {"*.jpg", "*.gif", "*.bmp"}},     {Folder(), {"*.GIF", "*", "x?gif", ""}},
      {Folder() + "a", {"*.jpg", "*.gif"}},  // a prefix without its separator
      {Folder(), {"*.jpg", "sub/*.jpg"}},    // a pattern naming another folder
      {Folder() + "nowhere/", {"*.jpg", "*.gif"}}, {Folder(), {}},
  };
  for (const Case& c : cases) {
    std::vector<Names> each;
    for (const char* pattern : c.patterns) each.push_back(files_.FindFiles(c.folderText, pattern));
    EXPECT_EQ(files_.FindFilesByPattern(c.folderText, c.patterns), each) << c.folderText;
  }
}

TEST_F(FindFilesTest, EachDrawPicksWhatTheSearchesGave) {
  temp_.Write("photo.jpg.gif", "data");
  temp_.Write("UPPER.BMP", "data");
  temp_.Write("lower.bmp", "data");
  Platform saved = gPlatform;
  gPlatform.files = &files_;
  ExpectEachDrawPicksWhatTheSearchesGave(&files_, Folder());
  gPlatform = saved;
}

TEST_F(FindFilesTest, CountPictureFilesSeesTheSameList) {
  Platform saved = gPlatform;
  gPlatform.files = &files_;
  EXPECT_EQ(CountPictureFiles(Folder(), "*.jpg"), 4);
  EXPECT_EQ(CountPictureFiles(Folder(), "*.bmp"), 0);
  gPlatform = saved;
}

TEST_F(FindFilesTest, CurrentDirectoryFollowsChangeDirectory) {
  const std::string before = files_.CurrentDirectory();
  ASSERT_FALSE(before.empty());
  ASSERT_TRUE(files_.ChangeDirectory(Folder()));
  EXPECT_EQ(files_.CurrentDirectory(), std::filesystem::canonical(temp_.path()).string());
  EXPECT_FALSE(files_.ChangeDirectory(Folder() + "nowhere/"));
  EXPECT_FALSE(files_.ChangeDirectory(Folder() + "a.jpg"));
  EXPECT_FALSE(files_.ChangeDirectory(""));
  ASSERT_TRUE(files_.ChangeDirectory(before));

  // A folder deeper than 259 characters cannot be told: empty.
  std::string deep = temp_.path();
  while (deep.size() < 300) deep += "/" + std::string(40, 'd');
  std::filesystem::create_directories(deep);
  ASSERT_TRUE(files_.ChangeDirectory(deep));
  EXPECT_EQ(files_.CurrentDirectory(), "");
  ASSERT_TRUE(files_.ChangeDirectory(before));
}

TEST(StderrUiTest, TheFirstQuitRequestNamesTheCode) {
  gEventLoop = LinuxEventLoop{};
  StderrUi ui;
  EXPECT_FALSE(LoopShouldEnd());
  ui.RequestQuit(3);
  ui.RequestQuit(0);
  EXPECT_TRUE(LoopShouldEnd());
  EXPECT_EQ(gEventLoop.quitCode, 3);
  gEventLoop = LinuxEventLoop{};
}

TEST(MonotonicTicksTest, NanosecondsThatNeverGoBack) {
  MonotonicTicks ticks;
  int64_t frequency = 0;
  ASSERT_TRUE(ticks.QueryFrequency(&frequency));
  EXPECT_EQ(frequency, 1000000000);
  const int64_t first = ticks.ReadCounter();
  usleep(2000);
  const int64_t second = ticks.ReadCounter();
  EXPECT_GE(second - first, 2000000);
}

// In a child process: the handlers installed, the signal arrives, the run is over.
[[noreturn]] void StopBySignal(int signal) {
  InstallStopSignalHandlers();
  raise(signal);
  EndByStopSignalForDaemon();
  std::exit(LoopShouldEnd() ? 0 : 3);
}

TEST(StopSignalTest, OnlySigtermEndsADaemonsHackByTheSignal) {
  // The child runs from a fresh start of the test binary: forked from a process whose earlier
  // tests left GL threads behind, its exit would run their handlers without the threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(StopBySignal(SIGTERM), testing::KilledBySignal(SIGTERM), "");
  // The others end with the exit code, and SIGQUIT never with a core dump.
  for (int signal : {SIGINT, SIGHUP, SIGQUIT}) {
    EXPECT_EXIT(StopBySignal(signal), testing::ExitedWithCode(0), "") << signal;
  }
}

}  // namespace

namespace {

// SystemAsksForLessMotion in a child process of its own, since GLib keeps its schemas and
// settings backend for the life of a process: the answer, or -1 when the child did not end
// within 5 s.
int AsksForLessMotionWith(const std::vector<std::pair<const char*, std::string>>& environment) {
  const pid_t child = fork();
  if (child == 0) {
    alarm(5);
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    for (const auto& [name, value] : environment) setenv(name, value.c_str(), 1);
    _exit(SystemAsksForLessMotion() ? 1 : 0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(LessMotionTest, GnomesAnimationsSettingThroughGSettings) {
  TempFolder folder;
  folder.Write("schemas/org.gnome.desktop.interface.gschema.xml",
               "<schemalist><schema id=\"org.gnome.desktop.interface\" "
               "path=\"/org/gnome/desktop/interface/\"><key name=\"enable-animations\" "
               "type=\"b\"><default>true</default></key></schema></schemalist>\n");
  const std::string compile = "glib-compile-schemas " + folder.path() + "/schemas 2>/dev/null";
  if (std::system(compile.c_str()) != 0) GTEST_SKIP() << "no glib-compile-schemas";
  folder.Write("empty/.keep", "");
  folder.Write("off/glib-2.0/settings/keyfile",
               "[org/gnome/desktop/interface]\nenable-animations=false\n");
  folder.Write("on/glib-2.0/settings/keyfile",
               "[org/gnome/desktop/interface]\nenable-animations=true\n");
  struct Case {
    const char* what;
    const char* schemas;  // under the folder
    const char* config;   // the keyfile's home under the folder
    const char* bus;      // a session bus address, or null for none
    int asks;
  };
  const Case cases[] = {
      {"animations off", "schemas", "off", nullptr, 1},
      {"animations on", "schemas", "on", nullptr, 0},
      {"nothing stored: the schema's default, on", "schemas", "empty", nullptr, 0},
      {"no schema anywhere", "empty", "off", nullptr, 0},
      {"a bus address with no bus behind it", "schemas", "off", "unix:path=/nonexistent/bus", 1},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<const char*, std::string>> environment = {
        {"GSETTINGS_BACKEND", "keyfile"},
        {"GSETTINGS_SCHEMA_DIR", folder.path() + "/" + c.schemas},
        {"XDG_DATA_DIRS", folder.path() + "/empty"},
        {"XDG_DATA_HOME", folder.path() + "/empty"},
        {"XDG_CONFIG_HOME", folder.path() + "/" + c.config},
        {"XDG_RUNTIME_DIR", folder.path()},  // no bus socket there
    };
    if (c.bus != nullptr) environment.push_back({"DBUS_SESSION_BUS_ADDRESS", c.bus});
    EXPECT_EQ(AsksForLessMotionWith(environment), c.asks) << c.what;
  }
}
