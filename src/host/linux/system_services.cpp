#include "host/linux/system_services.h"

#include <dirent.h>
#include <fcntl.h>
#include <gio/gio.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "common/random.h"

LinuxEventLoop gEventLoop;

namespace {

void OnStopSignal(int signal) { gEventLoop.stopSignal = signal; }

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

}  // namespace

void InstallStopSignalHandlers() {
  struct sigaction action;
  std::memset(&action, 0, sizeof(action));
  action.sa_handler = OnStopSignal;
  // The handler only sets a flag: system calls in progress (X, GL, file writes) go on rather than
  // fail with EINTR; the frame loop's sleep still ends early.
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  // A closed terminal (SIGHUP) and Ctrl-\ (SIGQUIT) end the saver like SIGTERM: cleanly, with
  // the GL surface torn down, never with a core dump.
  for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) sigaction(signal, &action, nullptr);
  // A closed pipe (stderr into a pager that quit) is a failed write, not the end of the saver.
  std::signal(SIGPIPE, SIG_IGN);
}

bool LoopShouldEnd() { return gEventLoop.quitRequested || gEventLoop.stopSignal != 0; }

void EndByStopSignalForDaemon() {
  if (gEventLoop.stopSignal != SIGTERM) return;
  std::fflush(nullptr);  // the signal's default action flushes nothing
  std::signal(SIGTERM, SIG_DFL);
  sigset_t term;
  sigemptyset(&term);
  sigaddset(&term, SIGTERM);
  sigprocmask(SIG_UNBLOCK, &term, nullptr);
  raise(SIGTERM);
}

void StderrUi::ShowMessage(MessageSource, const char* caption, const char* text, MessageIcon) {
  std::fprintf(stderr, "%s: %s\n", caption, text);
  std::fflush(stderr);
}

void StderrUi::RequestQuit(int exitCode) {
  if (gEventLoop.quitRequested) return;  // the first request names the code
  gEventLoop.quitRequested = true;
  gEventLoop.quitCode = exitCode;
}

std::string StderrUi::LastErrorText() { return std::strerror(errno); }

bool MonotonicTicks::QueryFrequency(int64_t* ticksPerSecond) {
  struct timespec now;
  if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) return false;
  *ticksPerSecond = 1000000000;
  return true;
}

int64_t MonotonicNanoseconds() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

double MonotonicSeconds() { return static_cast<double>(MonotonicNanoseconds()) * 1e-9; }

uint32_t LinuxRunSeed(uint64_t salt) {
  return RunSeed(static_cast<uint64_t>(gPlatform.calendar->Now().epochSeconds),
                 static_cast<uint64_t>(getpid()) ^ (salt << 32),
                 static_cast<uint64_t>(MonotonicNanoseconds()));
}

int64_t MonotonicTicks::ReadCounter() { return MonotonicNanoseconds(); }

uint32_t MonotonicTicks::ReadMilliseconds() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  const uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
  return static_cast<uint32_t>(ms);
}

CalendarTime LocalCalendar::Now() {
  struct timeval now;
  gettimeofday(&now, nullptr);
  const time_t seconds = now.tv_sec;
  struct tm local;
  std::memset(&local, 0, sizeof(local));
  localtime_r(&seconds, &local);
  CalendarTime t;
  t.year = local.tm_year + 1900;
  t.month = local.tm_mon;
  t.day = local.tm_mday;
  t.yearDay = local.tm_yday;
  t.hour = local.tm_hour;
  t.minute = local.tm_min;
  t.second = local.tm_sec;
  t.millisecond = static_cast<int>(now.tv_usec / 1000);
  t.epochSeconds = static_cast<int64_t>(now.tv_sec);
  return t;
}

std::string PosixFileSystem::CurrentDirectory() {
  char buffer[260];
  if (getcwd(buffer, sizeof(buffer)) == nullptr) return std::string();
  return buffer;
}

bool PosixFileSystem::ChangeDirectory(const std::string& folder) {
  return !folder.empty() && chdir(folder.c_str()) == 0;
}

bool PosixFileSystem::FolderEnterable(const std::string& folder) {
  // What chdir would check (a folder we may search), asked without moving, so that the
  // process's directory and every relative path keep meaning what they meant at start.
  if (folder.empty()) return false;
  const int fd = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool searchable = faccessat(fd, ".", X_OK, 0) == 0;
  close(fd);
  return searchable;
}

bool WildcardMatches(const char* pattern, const char* name) {
  // Iterative match with one backtrack point: the last '*' seen.
  const char* starPattern = nullptr;
  const char* starName = nullptr;
  while (*name != '\0') {
    if (*pattern == '*') {
      starPattern = ++pattern;
      starName = name;
    } else if (*pattern != '\0' && (*pattern == '?' || LowerAscii(*pattern) == LowerAscii(*name))) {
      ++pattern;
      ++name;
    } else if (starPattern != nullptr) {
      pattern = starPattern;
      name = ++starName;
    } else {
      return false;
    }
  }
  while (*pattern == '*') ++pattern;
  return *pattern == '\0';
}

bool DirectoryEntryIsFile(int folderFd, const char* name, unsigned char type) {
  // The entry's own type spares a stat per name, the most of a search's cost; a link (to a file
  // or not) and a file system that does not say are asked through the folder, following links.
  if (type == DT_REG) return true;
  if (type != DT_LNK && type != DT_UNKNOWN) return false;
  struct stat info;
  return fstatat(folderFd, name, &info, 0) == 0 && S_ISREG(info.st_mode);
}

namespace {

// A search's folder text + pattern split at its last '/': the folder to read and the name
// pattern within it ("*.jpg" alone searches the current folder).
void SplitSearch(const std::string& full, std::string* folder, std::string* namePattern) {
  const size_t slash = full.rfind('/');
  *folder = slash == std::string::npos ? "." : slash == 0 ? "/" : full.substr(0, slash);
  *namePattern = full.substr(slash == std::string::npos ? 0 : slash + 1);
}

// The files of folder that each name pattern matches, sorted, from one reading of the folder. A
// leading dot hides a file (and names "." and ".."): the "._" sidecars a Mac leaves in a copied
// folder are no pictures, and one of them would fail the whole folder. An empty pattern matches
// nothing.
std::vector<std::vector<std::string>> MatchFolderFiles(
    const std::string& folder, const std::vector<std::string>& namePatterns) {
  std::vector<std::vector<std::string>> found(namePatterns.size());
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return found;
  const int folderFd = dirfd(dir);
  while (const struct dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    int isFile = -1;  // asked once, and only for a name that matches
    for (size_t i = 0; i < namePatterns.size(); ++i) {
      if (namePatterns[i].empty() || !WildcardMatches(namePatterns[i].c_str(), entry->d_name)) {
        continue;
      }
      if (isFile < 0) isFile = DirectoryEntryIsFile(folderFd, entry->d_name, entry->d_type);
      if (isFile == 1) found[i].emplace_back(entry->d_name);
    }
  }
  closedir(dir);
  for (std::vector<std::string>& names : found) std::sort(names.begin(), names.end());
  return found;
}

}  // namespace

std::vector<std::string> PosixFileSystem::FindFiles(const std::string& folderText,
                                                    const char* pattern) {
  std::string folder, namePattern;
  SplitSearch(folderText + (pattern != nullptr ? pattern : ""), &folder, &namePattern);
  return MatchFolderFiles(folder, {namePattern})[0];
}

std::vector<std::vector<std::string>> PosixFileSystem::FindFilesByPattern(
    const std::string& folderText, const std::vector<const char*>& patterns) {
  // With no '/' in the patterns every search reads the same folder, so one reading serves all.
  std::string folder;
  std::vector<std::string> namePatterns;
  for (const char* pattern : patterns) {
    if (pattern == nullptr || std::strchr(pattern, '/') != nullptr) {
      return FileSystem::FindFilesByPattern(folderText, patterns);
    }
    namePatterns.emplace_back();
    SplitSearch(folderText + pattern, &folder, &namePatterns.back());
  }
  return MatchFolderFiles(folder, namePatterns);
}

bool PosixFileSystem::ReadFileBytes(const std::string& path, size_t maxBytes,
                                    std::vector<uint8_t>* out) {
  // Non-blocking, so that a pipe or a device put in place of a picture cannot stall the open.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  bool ok = false;
  struct stat info;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 &&
      static_cast<uint64_t>(info.st_size) <= maxBytes) {
    std::vector<uint8_t> bytes(static_cast<size_t>(info.st_size));
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = read(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;  // shrunk while read: what is there is the file
      done += static_cast<size_t>(n);
    }
    if (done > 0) {
      bytes.resize(done);
      out->swap(bytes);
      ok = true;
    }
  }
  close(fd);
  return ok;
}

void InstallLinuxServices(LinuxServices* services, SettingsStore* settings) {
  gPlatform = Platform{};
  gPlatform.ui = &services->ui;
  gPlatform.ticks = &services->ticks;
  gPlatform.calendar = &services->calendar;
  gPlatform.files = &services->files;
  gPlatform.resources = &services->resources;
  gPlatform.settings = settings;
  gPlatform.pictures = &services->pictures;
}

namespace {

constexpr const char* kInterfaceSchema = "org.gnome.desktop.interface";
constexpr const char* kAnimationsKey = "enable-animations";
constexpr int kPortalTimeoutMs = 250;

enum class Answer { Unknown, Off, On };

// The session bus's address when one is running: never one that D-Bus would have to launch.
std::string SessionBusAddress() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address != nullptr && *address != '\0') return address;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || *runtime == '\0') return std::string();
  const std::string socket = std::string(runtime) + "/bus";
  struct stat status;
  if (stat(socket.c_str(), &status) != 0 || !S_ISSOCK(status.st_mode)) return std::string();
  return "unix:path=" + socket;
}

Answer AnswerOf(GVariant* value) {
  // Older portals wrap the value in one more variant.
  GVariant* inner = g_variant_ref(value);
  while (g_variant_is_of_type(inner, G_VARIANT_TYPE_VARIANT)) {
    GVariant* next = g_variant_get_variant(inner);
    g_variant_unref(inner);
    inner = next;
  }
  Answer answer = Answer::Unknown;
  if (g_variant_is_of_type(inner, G_VARIANT_TYPE_BOOLEAN)) {
    answer = g_variant_get_boolean(inner) ? Answer::On : Answer::Off;
  }
  g_variant_unref(inner);
  return answer;
}

Answer PortalAnimations() {
  const std::string address = SessionBusAddress();
  if (address.empty()) return Answer::Unknown;
  GError* error = nullptr;
  GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
      address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  if (bus == nullptr) {
    g_clear_error(&error);
    return Answer::Unknown;
  }
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
      "org.freedesktop.portal.Settings", "Read",
      g_variant_new("(ss)", kInterfaceSchema, kAnimationsKey), G_VARIANT_TYPE("(v)"),
      G_DBUS_CALL_FLAGS_NO_AUTO_START, kPortalTimeoutMs, nullptr, &error);
  Answer answer = Answer::Unknown;
  if (reply != nullptr) {
    GVariant* value = g_variant_get_child_value(reply, 0);
    answer = AnswerOf(value);
    g_variant_unref(value);
    g_variant_unref(reply);
  }
  g_clear_error(&error);
  g_dbus_connection_close_sync(bus, nullptr, nullptr);
  g_object_unref(bus);
  return answer;
}

Answer GSettingsAnimations() {
  // GNOME's backend (dconf) watches its values over the session bus, which D-Bus would launch
  // for a process without one: without a bus, only a backend the environment names is read.
  if (SessionBusAddress().empty() && std::getenv("GSETTINGS_BACKEND") == nullptr) {
    return Answer::Unknown;
  }
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  if (source == nullptr) return Answer::Unknown;
  GSettingsSchema* schema = g_settings_schema_source_lookup(source, kInterfaceSchema, TRUE);
  if (schema == nullptr) return Answer::Unknown;
  Answer answer = Answer::Unknown;
  if (g_settings_schema_has_key(schema, kAnimationsKey)) {
    GSettingsSchemaKey* key = g_settings_schema_get_key(schema, kAnimationsKey);
    const bool boolean =
        g_variant_type_equal(g_settings_schema_key_get_value_type(key), G_VARIANT_TYPE_BOOLEAN);
    g_settings_schema_key_unref(key);
    if (boolean) {
      GSettings* settings = g_settings_new_full(schema, nullptr, nullptr);
      answer = g_settings_get_boolean(settings, kAnimationsKey) ? Answer::On : Answer::Off;
      g_object_unref(settings);
    }
  }
  g_settings_schema_unref(schema);
  return answer;
}

}  // namespace

bool SystemAsksForLessMotion() {
  Answer answer = PortalAnimations();
  if (answer == Answer::Unknown) answer = GSettingsAnimations();
  return answer == Answer::Off;
}
