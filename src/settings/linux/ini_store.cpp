#include "settings/linux/ini_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "settings/saver_settings.h"

namespace {

constexpr const char* kGroupName = "Sorvane3D";
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";  // UTF-8's, as editors write it
constexpr size_t kByteOrderMarkSize = 3;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Trim(const std::string& text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

bool SameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && SameOptionName(a.c_str(), b.c_str());
}

std::string ErrorText(int error) { return std::strerror(error); }

// One line of the file, as read.
struct IniLine {
  std::string raw;       // the bytes before its LF, CRs included: written back unchanged
  std::string text;      // raw without the CRs at its end (CR LF, CR CR LF)
  bool inGroup = false;  // inside [Sorvane3D]
  bool isHeader = false;
  bool opensGroup = false;  // the [Sorvane3D] header
  bool hasValue = false;  // a Name=value line inside the group
  std::string name;       // trimmed
  std::string value;      // verbatim, up to a zero byte
};

struct IniFile {
  bool byteOrderMark = false;
  std::vector<IniLine> lines;
};

// Splits up to kSettingsFileReadLimit bytes into lines. A last line without a line end is kept
// unless the limit cut it.
IniFile SplitLines(const std::string& content, bool cutByLimit) {
  IniFile file;
  bool inGroup = false;
  size_t start = 0;
  if (content.compare(0, kByteOrderMarkSize, kByteOrderMark) == 0) {
    file.byteOrderMark = true;
    start = kByteOrderMarkSize;
  }
  while (start < content.size()) {
    size_t end = content.find('\n', start);
    if (end == std::string::npos) {
      if (cutByLimit) break;
      end = content.size();
    }
    IniLine line;
    line.raw = content.substr(start, end - start);
    line.text = line.raw;
    while (!line.text.empty() && line.text.back() == '\r') line.text.pop_back();
    start = end + 1;

    const std::string trimmed = Trim(line.text);
    if (trimmed.size() >= 2 && trimmed.front() == '[' && trimmed.back() == ']') {
      line.isHeader = true;
      // The group's name compares like the names inside it, in either case.
      inGroup = SameName(Trim(trimmed.substr(1, trimmed.size() - 2)), kGroupName);
      line.opensGroup = inGroup;
    } else if (inGroup && !trimmed.empty() && trimmed[0] != '#' && trimmed[0] != ';') {
      const size_t equals = line.text.find('=');
      if (equals != std::string::npos) {
        line.name = Trim(line.text.substr(0, equals));
        // A value ends at a zero byte, as a registry text does; CRs just before that end are
        // as much no part of it as those before the LF.
        line.value = line.text.substr(equals + 1, line.text.find('\0', equals + 1) - equals - 1);
        while (!line.value.empty() && line.value.back() == '\r') line.value.pop_back();
        line.hasValue = !line.name.empty();
      }
    }
    line.inGroup = inGroup && !line.isHeader;
    file.lines.push_back(std::move(line));
  }
  return file;
}

// The file's first kSettingsFileReadLimit bytes (non-blocking open: a FIFO in its place must not
// hang the saver). False (errno set) when it cannot be read or is no regular file;
// a missing file gives ENOENT.
bool ReadFileHead(const std::string& path, std::string* content, bool* cutByLimit) {
  content->clear();
  *cutByLimit = false;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat info;
  const bool statted = fstat(fd, &info) == 0;
  if (!statted || !S_ISREG(info.st_mode)) {
    const int error = !statted ? errno : S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    close(fd);
    errno = error;
    return false;
  }
  // Sized by what the file holds now (it may still grow while it is read), up to the limit and
  // one byte more, which tells that the limit cut it.
  const size_t wanted = kSettingsFileReadLimit + 1;
  const size_t stated = info.st_size > 0 ? static_cast<size_t>(info.st_size) : 0;
  content->resize(stated < wanted ? stated + 1 : wanted);
  size_t used = 0;
  while (used < content->size()) {
    const ssize_t got = read(fd, &(*content)[used], content->size() - used);
    if (got < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      close(fd);
      errno = error;
      return false;
    }
    if (got == 0) break;
    used += static_cast<size_t>(got);
    if (used == content->size() && used < wanted) content->resize(std::min(wanted, used * 2));
  }
  close(fd);
  if (used > kSettingsFileReadLimit) {
    used = kSettingsFileReadLimit;
    *cutByLimit = true;
  }
  content->resize(used);
  return true;
}

// The values a reader sees: the file's group lines, then the overrides; the last one wins.
class IniReadKey : public SettingsKey {
 public:
  explicit IniReadKey(std::vector<std::pair<std::string, std::string>> values)
      : values_(std::move(values)) {}

  bool QueryDword(const char* name, uint32_t* value) override {
    const std::string* text = Find(name);
    return text != nullptr && ParseStoredNumber(*text, value);
  }
  bool QueryBytes(const char* name, char* buffer, uint32_t capacity, uint32_t* size) override {
    const std::string* text = Find(name);
    if (text == nullptr || text->size() + 1 > capacity) return false;
    std::memcpy(buffer, text->data(), text->size());
    buffer[text->size()] = '\0';
    *size = static_cast<uint32_t>(text->size() + 1);
    return true;
  }
  void WriteDword(const char*, uint32_t) override {}
  void WriteString(const char*, const char*) override {}
  bool Close(std::string*) override { return true; }

 private:
  const std::string* Find(const char* name) const {
    const std::string wanted = name;
    for (auto it = values_.rbegin(); it != values_.rend(); ++it) {
      if (SameName(it->first, wanted)) return &it->second;
    }
    return nullptr;
  }

  std::vector<std::pair<std::string, std::string>> values_;
};

bool MakeFolders(const std::string& folder, std::string* errorText) {
  // Each missing component is made in turn, so a missing ~/.config is made too.
  for (size_t slash = 1; slash <= folder.size(); ++slash) {
    if (slash != folder.size() && folder[slash] != '/') continue;
    const std::string part = folder.substr(0, slash);
    if (mkdir(part.c_str(), 0700) == 0) continue;
    if (errno != EEXIST) {
      *errorText = ErrorText(errno);
      return false;
    }
  }
  struct stat info;
  if (stat(folder.c_str(), &info) != 0) {
    *errorText = ErrorText(errno);
    return false;
  }
  if (!S_ISDIR(info.st_mode)) {
    *errorText = ErrorText(ENOTDIR);
    return false;
  }
  return true;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool WriteAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t put = write(fd, data.data() + done, data.size() - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(put);
  }
  return true;
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Temporary files that a save killed half-way left behind: our own name pattern, our own
// regular files, and no live save holding their lock (a save locks its file until the rename).
void RemoveStaleTemporaries(const std::string& folder, const std::string& baseName) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return;
  const int dirFd = dirfd(dir);
  while (const struct dirent* entry = readdir(dir)) {
    if (!IsSaveTemporaryName(entry->d_name, baseName)) continue;
    const int fd = openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat opened;
    struct stat named;
    if (fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == geteuid() &&
        flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        named.st_dev == opened.st_dev && named.st_ino == opened.st_ino) {
      unlinkat(dirFd, entry->d_name, 0);
    }
    close(fd);
  }
  closedir(dir);
}

// A new temporary file beside path, locked for as long as fd stays open. A cleaner of another
// save may remove the file between its creation and the lock: then another is made.
int MakeLockedTemporary(const std::string& path, std::string* temporary) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    *temporary = path + kSaveTemporaryInfix + "XXXXXX";
    const int fd = mkstemp(&(*temporary)[0]);
    if (fd < 0) return -1;
    struct stat opened;
    struct stat named;
    const bool locked = flock(fd, LOCK_EX) == 0 || errno == ENOLCK || errno == EOPNOTSUPP;
    if (locked && fstat(fd, &opened) == 0 && lstat(temporary->c_str(), &named) == 0 &&
        named.st_dev == opened.st_dev && named.st_ino == opened.st_ino) {
      return fd;
    }
    close(fd);
  }
  errno = EEXIST;
  return -1;
}

// Replaces path with content through a temporary file in the same folder.
bool ReplaceFile(const std::string& path, const std::string& content, mode_t mode,
                 std::string* errorText) {
  const std::string folder = FolderOf(path);
  RemoveStaleTemporaries(folder, BaseName(path));
  std::string temporary;
  const int fd = MakeLockedTemporary(path, &temporary);
  if (fd < 0) {
    *errorText = ErrorText(errno);
    return false;
  }
  // The rename comes before the close, so the lock covers the file for as long as it has its name.
  bool ok = fchmod(fd, mode) == 0 && WriteAll(fd, content) && fsync(fd) == 0;
  int error = ok ? 0 : errno;
  if (ok && rename(temporary.c_str(), path.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) unlink(temporary.c_str());
  close(fd);  // after the fsync a late close error changes nothing on the disk
  if (!ok) {
    *errorText = ErrorText(error);
    return false;
  }
  // The rename reaches the disk with the folder's own sync.
  const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return true;
}

// A text as written: up to its first LF, without CRs at its end, so that the line reads back as
// exactly this text (a CR inside it stays).
std::string StoredLineText(const char* text) {
  std::string value = text;
  const size_t lineEnd = value.find('\n');
  if (lineEnd != std::string::npos) value.resize(lineEnd);
  while (!value.empty() && value.back() == '\r') value.pop_back();
  return value;
}

// Collects the written values; Close merges them into the file and replaces it.
class IniWriteKey : public SettingsKey {
 public:
  explicit IniWriteKey(std::string path) : path_(std::move(path)) {}

  bool QueryDword(const char*, uint32_t*) override { return false; }
  bool QueryBytes(const char*, char*, uint32_t, uint32_t*) override { return false; }
  void WriteDword(const char* name, uint32_t value) override {
    // The DWORD as the registry's editors show it: unsigned, so what the file says is what the
    // saver uses (2147483648 stays 2147483648; a hand-written -3 is saved as 4294967293).
    Put(name, std::to_string(value));
  }
  void WriteString(const char* name, const char* text) override { Put(name, StoredLineText(text)); }

  bool Close(std::string* errorText) override {
    // A symbolic link (a managed dotfile) is kept: its target is replaced.
    std::string target = path_;
    struct stat info;
    mode_t mode = 0600;
    if (lstat(path_.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
      char* resolved = realpath(path_.c_str(), nullptr);
      if (resolved != nullptr) {
        target = resolved;
        std::free(resolved);
      }
    }
    if (stat(target.c_str(), &info) == 0) mode = info.st_mode & 07777;

    std::string old;
    bool cut = false;
    if (!ReadFileHead(target, &old, &cut) && errno != ENOENT) {
      *errorText = ErrorText(errno);
      return false;
    }
    // What lies past the limit was never read; a save must not drop it, nor write a file whose
    // end the next load would not read.
    const std::string merged = cut ? std::string() : Merge(SplitLines(old, false));
    if (cut || merged.size() > kSettingsFileReadLimit) {
      *errorText = target + " is larger than 1 MiB, more than the saver reads; it was left " +
                   "unchanged and the settings were not saved.";
      return false;
    }
    return ReplaceFile(target, merged, mode, errorText);
  }

 private:
  void Put(const char* name, const std::string& value) {
    for (auto& entry : values_) {
      if (SameName(entry.first, name)) {
        entry.second = value;
        return;
      }
    }
    values_.emplace_back(name, value);
  }

  // Every line that is not one of our values is written back byte for byte (its own CRs
  // included); our values take the place of their first line. Every line ends with LF.
  std::string Merge(const IniFile& file) const {
    const std::vector<IniLine>& lines = file.lines;
    std::vector<bool> emitted(values_.size(), false);
    std::string out = file.byteOrderMark ? kByteOrderMark : "";
    auto emit = [&](size_t i) {
      if (!emitted[i]) out += values_[i].first + "=" + values_[i].second + "\n";
      emitted[i] = true;
    };
    bool sawGroup = false;
    for (size_t n = 0; n < lines.size(); ++n) {
      const IniLine& line = lines[n];
      size_t i = values_.size();
      if (line.hasValue) {
        i = 0;
        while (i < values_.size() && !SameName(values_[i].first, line.name)) ++i;
      }
      if (i < values_.size()) {
        emit(i);  // a later duplicate of a written name is dropped
      } else {
        out += line.raw + "\n";
      }
      sawGroup = sawGroup || line.opensGroup;
      // Names not yet in the file go at the end of the (first) group.
      const bool ours = line.inGroup || line.opensGroup;
      const bool groupEnds = n + 1 == lines.size() || lines[n + 1].isHeader;
      if (ours && groupEnds) {
        for (size_t k = 0; k < values_.size(); ++k) emit(k);
      }
    }
    if (!sawGroup) out += std::string("[") + kGroupName + "]\n";
    for (size_t k = 0; k < values_.size(); ++k) emit(k);
    return out;
  }

  std::string path_;
  std::vector<std::pair<std::string, std::string>> values_;  // in the order first written
};

}  // namespace

bool IsSaveTemporaryName(const std::string& fileName, const std::string& settingsName) {
  const std::string prefix = settingsName + kSaveTemporaryInfix;
  if (fileName.size() != prefix.size() + 6 || fileName.compare(0, prefix.size(), prefix) != 0) {
    return false;
  }
  for (size_t i = prefix.size(); i < fileName.size(); ++i) {
    const char c = fileName[i];
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
  }
  return true;
}

std::string SettingsFilePath() {
  std::string base;
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && config[0] == '/') {
    base = config;
  } else {
    const char* home = std::getenv("HOME");
    std::string homeText = home != nullptr ? home : "";
    if (homeText.empty()) {
      const struct passwd* user = getpwuid(getuid());
      if (user != nullptr && user->pw_dir != nullptr) homeText = user->pw_dir;
    }
    if (homeText.empty()) return std::string();
    base = homeText + "/.config";
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base + "/sorvane3d/settings.ini";
}

IniSettingsStore::IniSettingsStore(std::string path,
                                   std::vector<std::pair<std::string, std::string>> overrides)
    : path_(std::move(path)), overrides_(std::move(overrides)) {}

std::unique_ptr<SettingsKey> IniSettingsStore::OpenForRead() {
  std::vector<std::pair<std::string, std::string>> values;
  std::string content;
  bool cut = false;
  const bool haveFile = !path_.empty() && ReadFileHead(path_, &content, &cut);
  if (haveFile) {
    for (const IniLine& line : SplitLines(content, cut).lines) {
      if (line.hasValue) values.emplace_back(line.name, line.value);
    }
  }
  if (!haveFile && overrides_.empty()) return nullptr;
  values.insert(values.end(), overrides_.begin(), overrides_.end());
  return std::make_unique<IniReadKey>(std::move(values));
}

std::unique_ptr<SettingsKey> IniSettingsStore::OpenForWrite(std::string* errorText) {
  if (path_.empty()) {
    *errorText = ErrorText(ENOENT);
    return nullptr;
  }
  if (!MakeFolders(FolderOf(path_), errorText)) return nullptr;
  return std::make_unique<IniWriteKey>(path_);
}
