#include "settings/linux/posix_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace {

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

// Temporary files that a replace killed half-way left behind: our own name pattern, our own
// regular files, and no live replace holding their lock (it locks its file until the rename).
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
// replace may remove the file between its creation and the lock: then another is made.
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

}  // namespace

bool ReadFileHead(const std::string& path, size_t limit, std::string* content, bool* cutByLimit) {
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
  const size_t wanted = limit + 1;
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
  if (used > limit) {
    used = limit;
    *cutByLimit = true;
  }
  content->resize(used);
  return true;
}

bool MakeFolders(const std::string& folder, mode_t mode) {
  for (size_t slash = 1; slash <= folder.size(); ++slash) {
    if (slash != folder.size() && folder[slash] != '/') continue;
    if (mkdir(folder.substr(0, slash).c_str(), mode) != 0 && errno != EEXIST) return false;
  }
  struct stat info;
  if (stat(folder.c_str(), &info) != 0) return false;
  if (!S_ISDIR(info.st_mode)) {
    errno = ENOTDIR;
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

bool ReplaceFileAtomically(const std::string& path, const std::string& content, mode_t mode) {
  const std::string folder = FolderOf(path);
  RemoveStaleTemporaries(folder, BaseName(path));
  std::string temporary;
  const int fd = MakeLockedTemporary(path, &temporary);
  if (fd < 0) return false;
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
    errno = error;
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

bool IsSaveTemporaryName(const std::string& fileName, const std::string& fileBase) {
  const std::string prefix = fileBase + kSaveTemporaryInfix;
  if (fileName.size() != prefix.size() + 6 || fileName.compare(0, prefix.size(), prefix) != 0) {
    return false;
  }
  for (size_t i = prefix.size(); i < fileName.size(); ++i) {
    const char c = fileName[i];
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
  }
  return true;
}
