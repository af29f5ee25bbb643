#include "settings/linux/ini_store.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "settings/ini_text.h"
#include "settings/linux/posix_files.h"

namespace {

std::string ErrorText(int error) { return std::strerror(error); }

// Collects the written values; Close merges them into the file and replaces it.
class IniFileWriteKey : public IniWriteKey {
 public:
  explicit IniFileWriteKey(std::string path) : path_(std::move(path)) {}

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
    if (!ReadFileHead(target, kSettingsFileReadLimit, &old, &cut) && errno != ENOENT) {
      *errorText = ErrorText(errno);
      return false;
    }
    // What lies past the limit was never read; a save must not drop it, nor write a file whose
    // end the next load would not read.
    const std::string merged =
        cut ? std::string() : MergeIniValues(ParseIniText(old, false), values());
    if (cut || merged.size() > kSettingsFileReadLimit) {
      *errorText =
          "the file is larger than 1 MiB, more than the saver reads, and was left unchanged";
      return false;
    }
    if (!ReplaceFileAtomically(target, merged, mode)) {
      *errorText = ErrorText(errno);
      return false;
    }
    return true;
  }

 private:
  std::string path_;
};

}  // namespace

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
  // A relative HOME means the directory the program started in: fixed now, so that no later
  // change of directory can move the settings file.
  if (base[0] != '/') {
    char here[4096];
    if (getcwd(here, sizeof(here)) == nullptr) return std::string();
    base = std::string(here) + (here[1] != '\0' ? "/" : "") + base;
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base + "/sorvane3d/settings.ini";
}

IniSettingsStore::IniSettingsStore(std::string path,
                                   std::vector<std::pair<std::string, std::string>> overrides)
    : path_(std::move(path)), overrides_(std::move(overrides)) {}

std::unique_ptr<SettingsKey> IniSettingsStore::OpenForRead() {
  std::vector<IniValue> values;
  std::string content;
  bool cut = false;
  const bool haveFile =
      !path_.empty() && ReadFileHead(path_, kSettingsFileReadLimit, &content, &cut);
  if (haveFile) values = IniTextValues(ParseIniText(content, cut));
  if (!haveFile && overrides_.empty()) return nullptr;
  // The overrides are read as if they were the file's last lines: the last one of a name wins.
  values.insert(values.end(), overrides_.begin(), overrides_.end());
  return MakeIniReadKey(std::move(values));
}

std::string IniSettingsStore::Location() const {
  return path_.empty() ? std::string("the settings file") : path_;
}

std::unique_ptr<SettingsKey> IniSettingsStore::OpenForWrite(std::string* errorText) {
  if (path_.empty()) {
    *errorText = ErrorText(ENOENT);
    return nullptr;
  }
  if (!MakeFolders(FolderOf(path_), 0700)) {
    *errorText = ErrorText(errno);
    return nullptr;
  }
  return std::make_unique<IniFileWriteKey>(path_);
}
