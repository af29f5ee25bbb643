#include "unit/fakes.h"

#include <cstring>

namespace {

bool MatchesSuffixPattern(const std::string& name, const char* pattern) {
  // Only the "*.ext" form is used by the core.
  const std::string suffix = pattern + 1;
  if (name.size() < suffix.size()) return false;
  for (size_t i = 0; i < suffix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(name[name.size() - suffix.size() + i])) !=
        std::tolower(static_cast<unsigned char>(suffix[i]))) {
      return false;
    }
  }
  return true;
}

class FakeKey : public SettingsKey {
 public:
  FakeKey(FakeSettingsStore* store, bool writable) : store_(store), writable_(writable) {}

  bool QueryDword(const char* name, uint32_t* value) override {
    auto it = store_->values.find(name);
    if (it == store_->values.end() || it->second.bytes.size() > 4) return false;
    uint32_t v = 0;
    std::memcpy(&v, it->second.bytes.data(), it->second.bytes.size());
    *value = v;
    return true;
  }
  bool QueryBytes(const char* name, char* buffer, uint32_t capacity, uint32_t* size) override {
    auto it = store_->values.find(name);
    if (it == store_->values.end() || it->second.bytes.size() > capacity) return false;
    std::memcpy(buffer, it->second.bytes.data(), it->second.bytes.size());
    *size = static_cast<uint32_t>(it->second.bytes.size());
    return true;
  }
  void WriteDword(const char* name, uint32_t value) override {
    EXPECT_TRUE(writable_);
    store_->SetDword(name, value);
  }
  void WriteString(const char* name, const char* text) override {
    EXPECT_TRUE(writable_);
    store_->SetString(name, text);
  }
  bool Close(std::string*) override { return true; }

 private:
  FakeSettingsStore* store_;
  bool writable_;
};

}  // namespace

std::vector<std::string> FakeFiles::FindFiles(const std::string& folderText, const char* pattern) {
  std::vector<std::string> found;
  auto it = folders.find(folderText);
  if (it == folders.end()) return found;
  for (const std::string& name : it->second) {
    if (MatchesSuffixPattern(name, pattern)) found.push_back(name);
  }
  return found;
}

bool FakeResources::ReadBitmap(int id, BitmapPixels* out) {
  auto it = bitmaps.find(id);
  if (it == bitmaps.end()) return false;
  *out = it->second;
  return true;
}

bool FakeResources::ReadPictureBytes(int id, std::vector<uint8_t>* out) {
  auto it = pictures.find(id);
  if (it == pictures.end() || it->second.empty()) return false;
  *out = it->second;
  return true;
}

std::unique_ptr<SettingsKey> FakeSettingsStore::OpenForRead() {
  if (!keyExists) return nullptr;
  return std::make_unique<FakeKey>(this, false);
}

std::unique_ptr<SettingsKey> FakeSettingsStore::OpenForWrite(std::string* errorText) {
  if (!canCreate) {
    *errorText = "Access is denied.";
    return nullptr;
  }
  keyExists = true;
  return std::make_unique<FakeKey>(this, true);
}

void FakeSettingsStore::SetDword(const std::string& name, uint32_t value) {
  keyExists = true;
  values[name].bytes.assign(reinterpret_cast<const char*>(&value), 4);
}

void FakeSettingsStore::SetString(const std::string& name, const std::string& text) {
  keyExists = true;
  values[name].bytes = text + '\0';
}

uint32_t FakeSettingsStore::Dword(const std::string& name) const {
  uint32_t v = 0;
  const std::string& bytes = values.at(name).bytes;
  std::memcpy(&v, bytes.data(), bytes.size() < 4 ? bytes.size() : 4);
  return v;
}

void CoreTest::SetUp() {
  gPlatform = Platform{};
  gPlatform.ui = &ui;
  gPlatform.ticks = &ticks;
  gPlatform.calendar = &calendar;
  gPlatform.files = &files;
  gPlatform.settings = &store;
  gSettings = SaverSettings{};
  gRunOptions = RunOptionsFrom(gSettings);
  files.folders[files.current + kPathSeparator] = {};
}

void CoreTest::TearDown() { gPlatform = Platform{}; }
