// The operating system as the portable core sees it: a few small interfaces, one process-wide
// record of the implementations in use. Each platform installs its adapters at start-up (see
// src/*/win32 and src/*/linux); tests install fakes. Portable code reaches the system only here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum class MessageIcon : uint8_t { Error, Information };

// Whose message a box is: the program's, or the running saver's (an error that ends it), which a
// platform keeps with the saver's window (Windows: owned by the GL window).
enum class MessageSource : uint8_t { Program, RunningSaver };

// Message boxes, the quit request and the system's error texts.
class SystemUi {
 public:
  virtual ~SystemUi() = default;
  // A modal box with one OK button.
  virtual void ShowMessage(MessageSource source, const char* caption, const char* text,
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
  int year = 1970;  // full year
  int month = 0;    // 0 = January
  int day = 1;      // 1..31
  int yearDay = 0;  // 0 = 1 January
  int hour = 0;     // 0..23
  int minute = 0;
  int second = 0;
  int millisecond = 0;       // 0..999 of the system time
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
  // What ends a folder in a path: '\\' on Windows, '/' elsewhere.
  virtual char PathSeparator() const = 0;
  // Empty when it cannot be read. Never more than 259 characters.
  virtual std::string CurrentDirectory() = 0;
  virtual bool ChangeDirectory(const std::string& folder) = 0;
  // Whether folder could be made the current directory, which stays as it is. This default enters
  // the folder and goes back (and answers true when the current directory cannot be read, since
  // it could not go back); a platform that can ask without moving overrides it.
  virtual bool FolderEnterable(const std::string& folder) {
    const std::string here = CurrentDirectory();
    if (here.empty()) return true;
    if (!ChangeDirectory(folder)) return false;
    ChangeDirectory(here);
    return true;
  }
  // Names (no folder) of the regular files whose path matches folderText followed directly by
  // pattern (for example "*.jpg"), in the platform's stable search order; hidden files (a leading
  // dot on Linux, the hidden or system attribute on Windows) are left out. The folder text is a
  // prefix used unchanged, so it ends with a separator.
  virtual std::vector<std::string> FindFiles(const std::string& folderText,
                                             const char* pattern) = 0;
  // For each of patterns, in their order, exactly the names FindFiles(folderText, pattern)
  // gives, in its order. An adapter reads the folder once for all of them where its search
  // order allows it; this default searches once per pattern.
  virtual std::vector<std::vector<std::string>> FindFilesByPattern(
      const std::string& folderText, const std::vector<const char*>& patterns);
  // The whole content of the regular file at path, replacing out's. False, with out unchanged,
  // when it cannot be opened or read, is not a regular file, is empty or holds more than maxBytes.
  // Never waits on a device or a pipe.
  virtual bool ReadFileBytes(const std::string& path, size_t maxBytes,
                             std::vector<uint8_t>* out) = 0;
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

// A picture decoded by the platform's picture service.
class DecodedPicture {
 public:
  virtual ~DecodedPicture() = default;
  // The natural size: the extent in HIMETRIC units (0.01 mm) and the same in pixels of the
  // screen. A decoder that works in pixels gives the image's own pixel size, and the extent
  // as a 96-dpi screen would show it.
  virtual void Measure(int32_t* himetricWidth, int32_t* himetricHeight, int32_t* pixelWidth,
                       int32_t* pixelHeight) = 0;
  // The whole picture stretched to width x height (both 1 or more) into bgrx: height rows of
  // width pixels, 4 bytes each (blue, green, red, a fourth byte not read), rows exactly
  // width x 4 bytes long, the picture's top row first. Transparent parts come out black.
  // False when it cannot be rendered; bgrx's content is then undefined.
  virtual bool Render(int32_t width, int32_t height, uint8_t* bgrx) = 0;
};

// Decodes JPEG, GIF and BMP files held in memory.
class PictureDecoder {
 public:
  virtual ~PictureDecoder() = default;
  // Null when the bytes are not a picture it can decode. reducedSide > 0 allows decoding at a
  // smaller size whose longer side is still at least reducedSide pixels (for pictures that
  // are only ever shown that small); the natural size stays the picture's own.
  virtual std::unique_ptr<DecodedPicture> Decode(const uint8_t* data, size_t size,
                                                 int32_t reducedSide) = 0;
};

class SettingsStore;  // settings/settings_store.h
class MouseDevice;    // camera/mouse_device.h

struct Platform {
  SystemUi* ui = nullptr;
  TickSource* ticks = nullptr;
  Calendar* calendar = nullptr;
  FileSystem* files = nullptr;
  Resources* resources = nullptr;
  SettingsStore* settings = nullptr;
  GlSurfaceOps* surface = nullptr;
  PictureDecoder* pictures = nullptr;
  MouseDevice* mouse = nullptr;  // null where the program reads no mouse
};

extern Platform gPlatform;
