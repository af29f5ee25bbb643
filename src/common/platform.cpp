#include "common/platform.h"

Platform gPlatform;

std::vector<std::vector<std::string>> FileSystem::FindFilesByPattern(
    const std::string& folderText, const std::vector<const char*>& patterns) {
  std::vector<std::vector<std::string>> found;
  found.reserve(patterns.size());
  for (const char* pattern : patterns) found.push_back(FindFiles(folderText, pattern));
  return found;
}
