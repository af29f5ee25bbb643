// The Linux implementations of the platform interfaces that need no X server: message boxes on
// stderr and the event loop's quit request, the monotonic clock, the local calendar, and the
// current directory with wildcard file search and file reading; the picture decoder.
#pragma once

#include <csignal>
#include <string>
#include <vector>

#include "common/platform.h"
#include "pictures/linux/gdk_picture_decoder.h"
#include "rain/linux/bitmap_resources.h"

// The event loop's state, shared by the saver window, the render command and the signals.
struct LinuxEventLoop {
  bool quitRequested = false;
  int quitCode = 0;
  volatile sig_atomic_t stopSignal = 0;  // the stop signal that arrived, set by its handler alone
};

extern LinuxEventLoop gEventLoop;

// SIGTERM, SIGINT, SIGHUP and SIGQUIT set gEventLoop.stopSignal; the loop then ends through the
// normal teardown with exit code 0. SIGPIPE is ignored.
void InstallStopSignalHandlers();
bool LoopShouldEnd();  // quit requested or a stop signal arrived

// For a run under a screen-saver daemon, after the teardown: when SIGTERM ended the run, the
// process ends by that signal (its default action, raised again), since a daemon counts any exit
// status after its SIGTERM, 0 too, as an abnormal end (xscreensaver logs "exited abnormally").
// Returns when no SIGTERM arrived; the other stop signals end with the exit code as ever.
void EndByStopSignalForDaemon();

// "caption: text" on stderr. The quit request ends gEventLoop with the code.
class StderrUi : public SystemUi {
 public:
  void ShowMessage(MessageSource source, const char* caption, const char* text,
                   MessageIcon icon) override;
  void RequestQuit(int exitCode) override;
  std::string LastErrorText() override;  // strerror(errno)
};

// CLOCK_MONOTONIC, in nanoseconds and in seconds.
int64_t MonotonicNanoseconds();
double MonotonicSeconds();

// The seed of a run's rain (RunSeed): this second, the process and the fine clock, with `salt`
// (a window id, an output's index) in the upper half of the process's word, so that rains
// started in one instant by one process still differ.
uint32_t LinuxRunSeed(uint64_t salt);

// CLOCK_MONOTONIC in nanoseconds (frequency 1e9); milliseconds from the same clock.
class MonotonicTicks : public TickSource {
 public:
  bool QueryFrequency(int64_t* ticksPerSecond) override;
  int64_t ReadCounter() override;
  uint32_t ReadMilliseconds() override;
};

// Local time (localtime_r) with the milliseconds of gettimeofday.
class LocalCalendar : public Calendar {
 public:
  CalendarTime Now() override;
};

// getcwd/chdir; FindFiles lists the regular files (symbolic links followed) of the folder named
// by folder text + pattern up to its last '/', whose names match the rest: '*' any run, '?' one
// byte, letters matched without regard to ASCII case. Hidden files (a leading dot) are left out.
// Sorted by name in byte order.
class PosixFileSystem : public FileSystem {
 public:
  char PathSeparator() const override { return '/'; }
  std::string CurrentDirectory() override;  // empty when longer than 259 characters
  bool ChangeDirectory(const std::string& folder) override;
  bool FolderEnterable(const std::string& folder) override;
  std::vector<std::string> FindFiles(const std::string& folderText, const char* pattern) override;
  // One readdir for all the patterns (unless one holds a '/', which would name another folder).
  std::vector<std::vector<std::string>> FindFilesByPattern(
      const std::string& folderText, const std::vector<const char*>& patterns) override;
  // open(O_NONBLOCK), fstat, read.
  bool ReadFileBytes(const std::string& path, size_t maxBytes, std::vector<uint8_t>* out) override;
};

// The wildcard rule of FindFiles: '*' and '?' only, ASCII letters in either case.
bool WildcardMatches(const char* pattern, const char* name);

// Whether the entry name of the open folder folderFd, of the directory-entry type type (a
// dirent's d_type), is a regular file or a link that leads to one. Only links and DT_UNKNOWN
// (file systems that do not fill the type) cost a stat.
bool DirectoryEntryIsFile(int folderFd, const char* name, unsigned char type);

// Whether the desktop asks for less motion: GNOME's "enable-animations"
// (org.gnome.desktop.interface) turned off, as the desktop's settings portal answers it on a
// session bus that already runs (at most 250 ms, no service started for it), else as GSettings
// reads it where its schema is installed (on such a bus, or from a backend that
// GSETTINGS_BACKEND names: no bus is ever launched for it). False when neither can say.
bool SystemAsksForLessMotion();

// Every adapter of the Linux program but the surface (made by the window or the render command).
struct LinuxServices {
  StderrUi ui;
  MonotonicTicks ticks;
  LocalCalendar calendar;
  PosixFileSystem files;
  EmbeddedBitmapResources resources;
  GdkPictureDecoder pictures;
};

// Points gPlatform at the services and the settings store; the surface is left null.
void InstallLinuxServices(LinuxServices* services, SettingsStore* settings);
