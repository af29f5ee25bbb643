// File helpers of the Linux program: reading a file's head, making folders, replacing a file
// atomically. Each returns false with errno set when it fails.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

constexpr const char* kSaveTemporaryInfix = ".saving-";  // then 6 letters or digits

// The file's first limit bytes into content; *cutByLimit when it holds more. The open does not
// block, so a FIFO in the file's place cannot hang the saver; anything but a regular file fails
// (a folder with EISDIR), a missing file with ENOENT.
bool ReadFileHead(const std::string& path, size_t limit, std::string* content, bool* cutByLimit);

// Makes each missing folder of the path in turn (so a missing ~/.config too) with mode. Fails
// with ENOTDIR when something else stands in the folder's place.
bool MakeFolders(const std::string& folder, mode_t mode);

// The folder part of path: "." without a slash, "/" for a file at the root.
std::string FolderOf(const std::string& path);

// Replaces path with content, with mode, so that a crash leaves either the old file or the new
// one: a temporary file in the same folder (path + kSaveTemporaryInfix + 6 characters, locked
// while the replace runs), fsync, rename, fsync of the folder. Temporary files that a killed
// replace left beside path (ours, unlocked) are removed first.
bool ReplaceFileAtomically(const std::string& path, const std::string& content, mode_t mode);

// Whether fileName is a replace's temporary file of the file named fileBase (both bare names):
// fileBase, ".saving-", six ASCII letters or digits.
bool IsSaveTemporaryName(const std::string& fileName, const std::string& fileBase);
