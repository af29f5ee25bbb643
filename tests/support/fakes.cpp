#include "support/fakes.h"

#include <cstring>

#include "common/image_limits.h"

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
    if (!writable_) ++store_->writesToReadKey;
    store_->SetDword(name, value);
  }
  void WriteString(const char* name, const char* text) override {
    if (!writable_) ++store_->writesToReadKey;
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

std::vector<std::vector<std::string>> FakeFiles::FindFilesByPattern(
    const std::string& folderText, const std::vector<const char*>& patterns) {
  std::vector<std::vector<std::string>> found(patterns.size());
  auto it = folders.find(folderText);
  if (it == folders.end()) return found;
  for (const std::string& name : it->second) {
    for (size_t i = 0; i < patterns.size(); ++i) {
      if (MatchesSuffixPattern(name, patterns[i])) found[i].push_back(name);
    }
  }
  return found;
}

bool FakeFiles::ReadFileBytes(const std::string& path, size_t maxBytes, std::vector<uint8_t>* out) {
  auto it = contents.find(path);
  if (it == contents.end() || it->second.empty() || it->second.size() > maxBytes) return false;
  *out = it->second;
  return true;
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

std::vector<uint8_t> FakePictureBytes(int32_t width, int32_t height, int tag) {
  std::vector<uint8_t> bytes(54, 0);
  bytes[0] = 'B';
  bytes[1] = 'M';
  const auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  put32(10, 58);  // after a palette of one colour
  put32(14, 40);
  put32(18, static_cast<uint32_t>(width));
  put32(22, static_cast<uint32_t>(height));
  bytes[28] = 8;  // RLE8, with as much data as its pixels need at the densest coding
  put32(30, 1);
  put32(46, 1);
  put32(50, static_cast<uint32_t>(tag));
  bytes.resize(58, 0);
  const int64_t pixels = static_cast<int64_t>(width) * height;
  if (width > 0 && height > 0 && pixels <= kPictureLimits.maxPixels) {
    bytes.resize(bytes.size() + static_cast<size_t>((pixels + 127) / 128), 0);
  }
  return bytes;
}

namespace {

class FakePicture : public DecodedPicture {
 public:
  FakePicture(const FakeImage& image, const bool* renderFails)
      : image_(image), renderFails_(renderFails) {}
  void Measure(int32_t* hmWidth, int32_t* hmHeight, int32_t* width, int32_t* height) override {
    *width = image_.width;
    *height = image_.height;
    *hmWidth = image_.width * 2540 / 96;
    *hmHeight = image_.height * 2540 / 96;
  }
  bool Render(int32_t width, int32_t height, uint8_t* bgrx) override {
    if (*renderFails_) return false;
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) {
        const int32_t sx = static_cast<int32_t>(static_cast<int64_t>(x) * image_.width / width);
        const int32_t sy = static_cast<int32_t>(static_cast<int64_t>(y) * image_.height / height);
        const uint32_t c = image_.rgb[static_cast<size_t>(sy) * image_.width + sx];
        uint8_t* p = bgrx + (static_cast<size_t>(y) * width + x) * 4;
        p[0] = c & 0xFF;
        p[1] = (c >> 8) & 0xFF;
        p[2] = (c >> 16) & 0xFF;
        p[3] = 0;
      }
    }
    return true;
  }

 private:
  FakeImage image_;
  const bool* renderFails_;
};

}  // namespace

std::unique_ptr<DecodedPicture> FakePictureDecoder::Decode(const uint8_t* data, size_t size,
                                                           int32_t reducedSide) {
  auto it = images.find(std::vector<uint8_t>(data, data + size));
  if (it == images.end()) return nullptr;
  ++decodes;
  lastReducedSide = reducedSide;
  return std::make_unique<FakePicture>(it->second, &renderFails);
}

std::vector<uint8_t> FakePictureDecoder::Add(int32_t width, int32_t height, uint32_t color) {
  return AddPattern(width, height, [color](int32_t, int32_t) { return color; });
}

std::unique_ptr<SettingsKey> FakeSettingsStore::OpenForRead() {
  if (!keyExists) return nullptr;
  return std::make_unique<FakeKey>(this, false);
}

std::unique_ptr<SettingsKey> FakeSettingsStore::OpenForWrite(std::string* errorText) {
  if (!canCreate) {
    *errorText = openError;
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

MouseReadResult FakeMouse::ReadState(MouseState* state) {
  calls.push_back("read");
  if (failing == "read") return MouseReadResult::Failed;
  if (nextReading >= readings.size()) {
    *state = MouseState{};
    return MouseReadResult::Read;
  }
  const Reading& reading = readings[nextReading++];
  if (reading.result == MouseReadResult::Read) *state = reading.state;
  return reading.result;
}

FakeMouse::Reading FakeMouse::Moved(int dx, int dy, int wheel, int buttons) {
  Reading reading;
  reading.state.x = dx;
  reading.state.y = dy;
  reading.state.wheel = wheel;
  for (int i = 0; i < 4; ++i) reading.state.buttons[i] = (buttons >> i) & 1 ? 0x80 : 0;
  return reading;
}
