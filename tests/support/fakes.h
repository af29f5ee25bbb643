// In-memory stand-ins for the platform interfaces (the sorvane_test_support library): the unit
// and render tests install them through CoreTest (unit/fakes.h), the benchmarks by hand.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "camera/mouse_device.h"
#include "common/platform.h"
#include "common/random.h"
#include "settings/settings_store.h"

struct ShownMessage {
  MessageSource source;
  std::string caption;
  std::string text;
  MessageIcon icon;
};

class FakeUi : public SystemUi {
 public:
  void ShowMessage(MessageSource source, const char* caption, const char* text,
                   MessageIcon icon) override {
    messages.push_back({source, caption, text, icon});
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

// A calendar time from its fields, month 0 = January as CalendarTime counts.
inline CalendarTime CalendarAt(int year, int month, int day, int hour, int minute, int second,
                               int ms = 0) {
  CalendarTime t;
  t.year = year;
  t.month = month;
  t.day = day;
  t.hour = hour;
  t.minute = minute;
  t.second = second;
  t.millisecond = ms;
  return t;
}

// A flat folder tree: files by folder text (with its trailing separator).
class FakeFiles : public FileSystem {
 public:
  char PathSeparator() const override { return separator; }
  std::string CurrentDirectory() override { return current; }
  bool ChangeDirectory(const std::string& folder) override {
    if (folders.count(folder) == 0) return false;
    current = folder;
    if (current.size() > 1 && current.back() == separator) current.pop_back();
    return true;
  }
  bool FolderEnterable(const std::string& folder) override { return folders.count(folder) != 0; }
  std::vector<std::string> FindFiles(const std::string& folderText, const char* pattern) override;
  // One pass over the folder's names for all the patterns.
  std::vector<std::vector<std::string>> FindFilesByPattern(
      const std::string& folderText, const std::vector<const char*>& patterns) override;
  bool ReadFileBytes(const std::string& path, size_t maxBytes, std::vector<uint8_t>* out) override;

  char separator = '/';
  std::string current = "/home/user";
  std::map<std::string, std::vector<std::string>> folders;
  std::map<std::string, std::vector<uint8_t>> contents;  // by full path; missing: unreadable
};

// A picture the fake decoder knows: its natural size and its pixels, 0xRRGGBB, top row first.
struct FakeImage {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> rgb;
};

// The bytes of a picture file the fake decoder knows: a BMP header declaring width x height
// and RLE8 data enough for it (so the portable checks pass), with the tag that tells pictures
// apart in the header.
std::vector<uint8_t> FakePictureBytes(int32_t width, int32_t height, int tag);

// Decodes the byte strings it was given; renders by nearest pixel.
class FakePictureDecoder : public PictureDecoder {
 public:
  std::unique_ptr<DecodedPicture> Decode(const uint8_t* data, size_t size,
                                         int32_t reducedSide) override;
  // A picture of one colour, or of the colour rgb(x, y) of its natural pixel (x, y).
  std::vector<uint8_t> Add(int32_t width, int32_t height, uint32_t color);
  template <typename Color>
  std::vector<uint8_t> AddPattern(int32_t width, int32_t height, Color rgbAt) {
    FakeImage image{width, height, {}};
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) image.rgb.push_back(rgbAt(x, y));
    }
    std::vector<uint8_t> bytes = FakePictureBytes(width, height, static_cast<int>(images.size()));
    images[bytes] = image;
    return bytes;
  }

  std::map<std::vector<uint8_t>, FakeImage> images;
  int decodes = 0;  // Decode calls that found their picture
  int32_t lastReducedSide = -1;
  bool renderFails = false;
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
  std::string Location() const override { return location; }

  void SetDword(const std::string& name, uint32_t value);
  void SetString(const std::string& name, const std::string& text);  // adds the zero
  uint32_t Dword(const std::string& name) const;

  bool keyExists = false;
  bool canCreate = true;
  std::string openError = "Access is denied.";  // OpenForWrite's text when it cannot create
  std::string location = "HKEY_CURRENT_USER\\Software\\Fake";
  std::map<std::string, FakeValue> values;
  int writesToReadKey = 0;  // writes through a key opened for reading: misuse (CoreTest checks)
};

// A mouse that plays back scripted readings, one a read (InitMouse's first read included), and
// then reads as still. One step can be made to fail; every call is recorded by name.
class FakeMouse : public MouseDevice {
 public:
  struct Reading {
    MouseReadResult result = MouseReadResult::Read;
    MouseState state;
  };

  bool CreateInput() override { return Run("input"); }
  bool CreateDevice() override { return Run("device"); }
  bool SetDataFormat() override { return Run("format"); }
  bool SetCooperativeLevel() override { return Run("cooperation"); }
  bool Acquire() override { return Run("acquire"); }
  MouseReadResult ReadState(MouseState* state) override;
  void Release() override { calls.push_back("release"); }

  // A reading of dx, dy, wheel counts with these buttons held (bit i: button i).
  static Reading Moved(int dx, int dy, int wheel = 0, int buttons = 0);

  std::string failing;  // the name of the step that fails ("read" for the first read)
  std::vector<Reading> readings;
  size_t nextReading = 0;
  std::vector<std::string> calls;

 private:
  bool Run(const char* name) {
    calls.push_back(name);
    return failing != name;
  }
};

// The next n draws of the shared generator, leaving it as it was.
inline std::vector<int> PeekRandom(int n) {
  const RandomGenerator saved = gRandom;
  std::vector<int> draws;
  for (int i = 0; i < n; ++i) draws.push_back(Random());
  gRandom = saved;
  return draws;
}
