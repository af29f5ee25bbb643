// The platform of the harnesses that go through the settings store: the real settings file in a
// folder of their own (in memory under /dev/shm when there is one), every folder enterable and
// without pictures, messages collected by the tests' FakeUi (support/fakes.h).
#pragma once

#include <string>
#include <vector>

#include "common/platform.h"
#include "support/fakes.h"

class FuzzFolders : public FileSystem {
 public:
  char PathSeparator() const override { return '/'; }
  std::string CurrentDirectory() override { return "/home/fuzz"; }
  bool ChangeDirectory(const std::string&) override { return true; }
  std::vector<std::string> FindFiles(const std::string&, const char*) override { return {}; }
  bool ReadFileBytes(const std::string&, size_t, std::vector<uint8_t>*) override { return false; }
};

// Makes the folder, installs FuzzFolders and a FakeUi in gPlatform, and removes the folder at
// exit. Returns the settings file's path inside the folder (not created).
std::string SetUpFuzzPlatform();
