// The operating system as the portable core sees it: a few small interfaces, one process-wide
// record of the implementations in use. Each platform installs its adapters at start-up (see
// src/*/win32 and src/*/linux); tests install fakes. Portable code reaches the system only here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#ifdef _WIN32
constexpr char kPathSeparator = '\\';
#else
constexpr char kPathSeparator = '/';
#endif

enum class MessageIcon : uint8_t { Error, Information };

// Message boxes, the quit request and the system's error texts.
class SystemUi {
 public:
  virtual ~SystemUi() = default;
  // A modal box with one OK button. ownedBySurface: owned by the GL child window, else unowned.
  virtual void ShowMessage(bool ownedBySurface, const char* caption, const char* text,
                           MessageIcon icon) = 0;
  // Asks the message loop to end with this exit code; returns at once.
  virtual void RequestQuit(int exitCode) = 0;
  // The system's text for the calling thread's last error, in the default language.
  virtual std::string LastErrorText() = 0;
};

// The frame clock's time sources: a high-resolution counter, with milliseconds as fallback.
class TickSource {
 public:
  virtual ~TickSource() = default;
  // False when there is no high-resolution counter.
  virtual bool QueryFrequency(int64_t* ticksPerSecond) = 0;
  virtual int64_t ReadCounter() = 0;
  virtual uint32_t ReadMilliseconds() = 0;  // wraps after 2^32 ms
};

// Local calendar time, read as fields.
struct CalendarTime {
  int year = 1970;        // full year
  int month = 0;          // 0 = January
  int day = 1;            // 1..31
  int yearDay = 0;        // 0 = 1 January
  int hour = 0;           // 0..23
  int minute = 0;
  int second = 0;
  int millisecond = 0;    // 0..999 of the system time
  int64_t epochSeconds = 0;  // whole seconds since 1970-01-01 UTC, for seeding
};

class Calendar {
 public:
  virtual ~Calendar() = default;
  virtual CalendarTime Now() = 0;
};

// The process's current directory and wildcard file search.
class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Empty when it cannot be read. Never more than 259 characters.
  virtual std::string CurrentDirectory() = 0;
  virtual bool ChangeDirectory(const std::string& folder) = 0;
  // Names (no folder) of the regular files whose path matches folderText followed directly by
  // pattern (for example "*.jpg"), in the platform's stable search order. The folder text is a
  // prefix used unchanged, so it ends with a separator.
  virtual std::vector<std::string> FindFiles(const std::string& folderText,
                                             const char* pattern) = 0;
};

// A bitmap resource's pixels: 3 bytes (red, green, blue) a pixel, top row first, left to right.
struct BitmapPixels {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
};

class Resources {
 public:
  virtual ~Resources() = default;
  // False when there is no bitmap with this id or it cannot be read.
  virtual bool ReadBitmap(int id, BitmapPixels* out) = 0;
  // The complete bytes of the built-in picture with this id (an "IPIC" resource: a JPEG file),
  // replacing out's content. False, with out unchanged, when there is none or it is empty.
  virtual bool ReadPictureBytes(int id, std::vector<uint8_t>* out) = 0;
};

// The GL surface's buffer swap (with vertical sync where the driver offers it).
class GlSurfaceOps {
 public:
  virtual ~GlSurfaceOps() = default;
  virtual void SwapBuffers() = 0;
};

class SettingsStore;  // settings/settings_store.h

struct Platform {
  SystemUi* ui = nullptr;
  TickSource* ticks = nullptr;
  Calendar* calendar = nullptr;
  FileSystem* files = nullptr;
  Resources* resources = nullptr;
  SettingsStore* settings = nullptr;
  GlSurfaceOps* surface = nullptr;
};

extern Platform gPlatform;
