// The Windows implementations of the platform interfaces that need no window of their own:
// message boxes and the quit request, the performance counter, the local calendar, and the
// current directory with wildcard file search.
#pragma once

#ifndef _WIN32
#error "host/win32/system_services.h is for the Windows program only"
#endif

#include <string>
#include <vector>

#include "common/platform.h"

// MessageBoxA: the running saver's messages owned by the GL child window while it exists, the
// rest unowned.
// RequestQuit is PostQuitMessage; LastErrorText is FormatMessageA of GetLastError (trailing
// line breaks removed; "Error <number>" when the system has no text for it).
class Win32Ui : public SystemUi {
 public:
  void ShowMessage(MessageSource source, const char* caption, const char* text,
                   MessageIcon icon) override;
  void RequestQuit(int exitCode) override;
  std::string LastErrorText() override;
};

// QueryPerformanceFrequency/Counter; the millisecond fallback is timeGetTime.
class Win32Ticks : public TickSource {
 public:
  bool QueryFrequency(int64_t* ticksPerSecond) override;
  int64_t ReadCounter() override;
  uint32_t ReadMilliseconds() override;
};

// GetLocalTime; the day of the year counts leap days; epochSeconds from time().
class Win32Calendar : public Calendar {
 public:
  CalendarTime Now() override;
};

// GetCurrentDirectoryA (empty when it needs more than 259 characters), SetCurrentDirectoryA, and
// FindFirstFileA/FindNextFileA on folder text + pattern, keeping files and skipping folders and
// files with the hidden or system attribute.
class Win32FileSystem : public FileSystem {
 public:
  char PathSeparator() const override { return '\\'; }
  std::string CurrentDirectory() override;
  bool ChangeDirectory(const std::string& folder) override;
  std::vector<std::string> FindFiles(const std::string& folderText, const char* pattern) override;
  // One FindFirstFileExW walk over "*" for plain "*.ext" patterns, each name matched by its long
  // and its short name as the system's search matches it, and given in the A functions' code
  // page; other patterns pattern by pattern.
  std::vector<std::vector<std::string>> FindFilesByPattern(
      const std::string& folderText, const std::vector<const char*>& patterns) override;
  // CreateFileA (sharing read, write and delete), disk files only, ReadFile.
  bool ReadFileBytes(const std::string& path, size_t maxBytes, std::vector<uint8_t>* out) override;
};

// Whether the system asks for less motion: "Show animations in Windows" off
// (SPI_GETCLIENTAREAANIMATION answers FALSE). False when the system cannot say (before Windows 7).
bool SystemAsksForLessMotion();
