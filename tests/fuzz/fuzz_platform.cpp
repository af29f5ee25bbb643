#include "fuzz/fuzz_platform.h"

#include <unistd.h>

#include <cstdlib>

namespace {

std::string gFolder;
std::string gPath;
FuzzFolders gFolders;
FakeUi gUi;

void RemoveFolder() {
  unlink(gPath.c_str());
  rmdir(gFolder.c_str());
}

}  // namespace

std::string SetUpFuzzPlatform() {
  const char* shm = "/dev/shm";
  std::string pattern = std::string(access(shm, W_OK) == 0 ? shm : "/tmp") + "/sorvane-fuzz-XXXXXX";
  if (mkdtemp(&pattern[0]) == nullptr) std::abort();
  gFolder = pattern;
  gPath = gFolder + "/settings.ini";
  std::atexit(RemoveFolder);
  gPlatform.files = &gFolders;
  gPlatform.ui = &gUi;
  return gPath;
}
