// In-memory stand-ins for the platform interfaces, installed into gPlatform by CoreTest.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/platform.h"
#include "common/random.h"
#include "settings/run_options.h"
#include "settings/saver_settings.h"
#include "settings/settings_store.h"

struct ShownMessage {
  bool ownedBySurface;
  std::string caption;
  std::string text;
  MessageIcon icon;
};

class FakeUi : public SystemUi {
 public:
  void ShowMessage(bool owned, const char* caption, const char* text, MessageIcon icon) override {
    messages.push_back({owned, caption, text, icon});
  }
  void RequestQuit(int code) override { quitCodes.push_back(code); }
  std::string LastErrorText() override { return lastError; }

  std::vector<ShownMessage> messages;
  std::vector<int> quitCodes;
  std::string lastError = "Access is denied.";
};

class FakeTicks : public TickSource {
 public:
  bool QueryFrequency(int64_t* f) override {
    *f = frequency;
    return hasCounter;
  }
  int64_t ReadCounter() override { return counter; }
  uint32_t ReadMilliseconds() override { return milliseconds; }

  bool hasCounter = true;
  int64_t frequency = 1000000;
  int64_t counter = 0;
  uint32_t milliseconds = 0;
};

class FakeCalendar : public Calendar {
 public:
  CalendarTime Now() override { return now; }
  CalendarTime now;
};

// A flat folder tree: files by folder text (with its trailing separator).
class FakeFiles : public FileSystem {
 public:
  std::string CurrentDirectory() override { return current; }
  bool ChangeDirectory(const std::string& folder) override {
    if (folders.count(folder) == 0) return false;
    current = folder;
    if (current.size() > 1 && current.back() == kPathSeparator) current.pop_back();
    return true;
  }
  std::vector<std::string> FindFiles(const std::string& folderText, const char* pattern) override;

  std::string current = "/home/user";
  std::map<std::string, std::vector<std::string>> folders;
};

// Bitmaps and picture files by resource id; an id missing from the map is missing.
class FakeResources : public Resources {
 public:
  bool ReadBitmap(int id, BitmapPixels* out) override;
  bool ReadPictureBytes(int id, std::vector<uint8_t>* out) override;

  std::map<int, BitmapPixels> bitmaps;
  std::map<int, std::vector<uint8_t>> pictures;
};

// A stored value: a number, a string (stored with its zero) or raw bytes of any type.
struct FakeValue {
  std::string bytes;
};

class FakeSettingsStore : public SettingsStore {
 public:
  std::unique_ptr<SettingsKey> OpenForRead() override;
  std::unique_ptr<SettingsKey> OpenForWrite(std::string* errorText) override;

  void SetDword(const std::string& name, uint32_t value);
  void SetString(const std::string& name, const std::string& text);  // adds the zero
  uint32_t Dword(const std::string& name) const;

  bool keyExists = false;
  bool canCreate = true;
  std::map<std::string, FakeValue> values;
};

// The next n draws of the shared generator, leaving it as it was.
inline std::vector<int> PeekRandom(int n) {
  const RandomGenerator saved = gRandom;
  std::vector<int> draws;
  for (int i = 0; i < n; ++i) draws.push_back(Random());
  gRandom = saved;
  return draws;
}

class CoreTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  FakeUi ui;
  FakeTicks ticks;
  FakeCalendar calendar;
  FakeFiles files;
  FakeSettingsStore store;
};
