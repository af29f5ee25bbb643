#include "host/win32/system_services.h"

// <mmsystem.h> needs the Windows types before it.
// clang-format off
#include "common/win32/windows_api.h"
#include <mmsystem.h>
// clang-format on

#include <cstdio>
#include <cstring>
#include <ctime>

#include "common/calendar_days.h"
#include "host/win32/gl_surface.h"
#include "host/win32/screen_saver_framework.h"

void Win32Ui::ShowMessage(MessageSource source, const char* caption, const char* text,
                          MessageIcon icon) {
  HWND owner = nullptr;
  if (source == MessageSource::RunningSaver && gGlSurface.childWindow != nullptr &&
      IsWindow(gGlSurface.childWindow)) {
    owner = gGlSurface.childWindow;
  }
  const UINT iconFlag = icon == MessageIcon::Error ? MB_ICONERROR : MB_ICONINFORMATION;
  // An unowned box still keeps the clicks from the program's other windows while it shows
  // (the settings dialog must not be confirmed again behind its own error box).
  const UINT modality = owner == nullptr ? MB_TASKMODAL : 0;
  ++gFramework.boxesShowing;
  MessageBoxA(owner, text, caption, MB_OK | iconFlag | modality);
  --gFramework.boxesShowing;
}

void Win32Ui::RequestQuit(int exitCode) { PostQuitMessage(exitCode); }

std::string Win32Ui::LastErrorText() {
  const DWORD code = GetLastError();
  char buffer[512];
  const DWORD length =
      FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                     MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), buffer, sizeof(buffer), nullptr);
  if (length == 0) {
    std::snprintf(buffer, sizeof(buffer), "Error %lu", static_cast<unsigned long>(code));
    return buffer;
  }
  std::string text(buffer, length);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

bool Win32Ticks::QueryFrequency(int64_t* ticksPerSecond) {
  LARGE_INTEGER frequency;
  if (!QueryPerformanceFrequency(&frequency) || frequency.QuadPart <= 0) return false;
  *ticksPerSecond = frequency.QuadPart;
  return true;
}

int64_t Win32Ticks::ReadCounter() {
  LARGE_INTEGER count;
  QueryPerformanceCounter(&count);
  return count.QuadPart;
}

uint32_t Win32Ticks::ReadMilliseconds() { return timeGetTime(); }

CalendarTime Win32Calendar::Now() {
  SYSTEMTIME local;
  GetLocalTime(&local);
  CalendarTime t;
  t.year = local.wYear;
  t.month = local.wMonth - 1;
  t.day = local.wDay;
  t.yearDay = DayOfYear(t.year, t.month, t.day);
  t.hour = local.wHour;
  t.minute = local.wMinute;
  t.second = local.wSecond;
  t.millisecond = local.wMilliseconds;
  t.epochSeconds = static_cast<int64_t>(std::time(nullptr));
  return t;
}

std::string Win32FileSystem::CurrentDirectory() {
  char buffer[MAX_PATH];
  const DWORD length = GetCurrentDirectoryA(sizeof(buffer), buffer);
  if (length == 0 || length >= sizeof(buffer)) return std::string();
  return std::string(buffer, length);
}

bool Win32FileSystem::ChangeDirectory(const std::string& folder) {
  return !folder.empty() && SetCurrentDirectoryA(folder.c_str()) != 0;
}

std::vector<std::string> Win32FileSystem::FindFiles(const std::string& folderText,
                                                    const char* pattern) {
  std::vector<std::string> found;
  const std::string query = folderText + (pattern != nullptr ? pattern : "");
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA(query.c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return found;
  // Hidden and system files are no pictures (thumbnail caches, the sidecars a Mac leaves), and
  // one of them that cannot be decoded would fail the whole folder.
  const DWORD skipped = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  do {
    if ((entry.dwFileAttributes & skipped) == 0) found.push_back(entry.cFileName);
  } while (FindNextFileA(search, &entry));
  FindClose(search);
  return found;
}

namespace {

// The ".ext" of a "*.ext" pattern whose ext has no wildcard and no dot, else empty. For such a
// pattern the system's match of a name is "ends with .ext, case aside": its one dot leads it, so
// no two places where it fits can overlap, and the system's matcher, trying place after place,
// finds the one that ends the name.
std::wstring PlainExtension(const char* pattern) {
  if (pattern == nullptr || pattern[0] != '*' || pattern[1] != '.' || pattern[2] == '\0') {
    return std::wstring();
  }
  std::wstring extension = L".";
  for (const char* c = pattern + 2; *c != '\0'; ++c) {
    const unsigned char byte = static_cast<unsigned char>(*c);
    if (byte >= 0x80 || *c == '*' || *c == '?' || *c == '.' || *c == '<' || *c == '>' ||
        *c == '"' || *c == '\\' || *c == '/') {
      return std::wstring();
    }
    extension.push_back(static_cast<wchar_t>(byte));
  }
  return extension;
}

wchar_t UpperAscii(wchar_t c) { return c >= L'a' && c <= L'z' ? c - (L'a' - L'A') : c; }

// Case aside as the system's search has it. ASCII is compared here, for speed; a name's
// character past ASCII may still be upper-cased into one of ours (a dotless i into I), so then
// the system's own upper-case table, which is the file system's, decides.
bool EndsWith(const wchar_t* name, size_t length, const std::wstring& extension) {
  const size_t n = extension.size();
  if (length < n) return false;
  const wchar_t* tail = name + length - n;
  for (size_t i = 0; i < n; ++i) {
    if (tail[i] >= 0x80) {
      return CompareStringOrdinal(tail, static_cast<int>(n), extension.c_str(), static_cast<int>(n),
                                  TRUE) == CSTR_EQUAL;
    }
    if (UpperAscii(tail[i]) != UpperAscii(extension[i])) return false;
  }
  return true;
}

// The file APIs' code page: what the A functions convert names with.
UINT FileNameCodePage() { return AreFileApisANSI() ? CP_ACP : CP_OEMCP; }

bool Widen(const std::string& text, std::wstring* out) {
  if (text.empty()) {
    out->clear();
    return true;
  }
  const UINT codePage = FileNameCodePage();
  const int length =
      MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (length <= 0) return false;
  out->assign(static_cast<size_t>(length), L'\0');
  return MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), &(*out)[0],
                             length) == length;
}

std::string Narrow(const wchar_t* name, size_t length) {
  // Every code page the file APIs use keeps ASCII as it is, so most names need no conversion.
  std::string text(length, '\0');
  for (size_t i = 0; i < length; ++i) {
    if (name[i] >= 0x80) {
      const UINT codePage = FileNameCodePage();
      const int size = WideCharToMultiByte(codePage, 0, name, static_cast<int>(length), nullptr, 0,
                                           nullptr, nullptr);
      if (size <= 0) return std::string();
      text.assign(static_cast<size_t>(size), '\0');
      WideCharToMultiByte(codePage, 0, name, static_cast<int>(length), &text[0], size, nullptr,
                          nullptr);
      return text;
    }
    text[i] = static_cast<char>(name[i]);
  }
  return text;
}

}  // namespace

std::vector<std::vector<std::string>> Win32FileSystem::FindFilesByPattern(
    const std::string& folderText, const std::vector<const char*>& patterns) {
  // One walk over "*" gives each pattern's files in the order its own search would: the system
  // lists a folder in one order whatever the pattern (NTFS by its name index, Wine sorted by
  // name) and a pattern only leaves names out. That holds for plain "*.ext" patterns of a folder
  // text that names a folder; anything else, or a query the A functions would refuse as too
  // long, is searched pattern by pattern as FindFiles does.
  std::vector<std::wstring> extensions;
  bool oneWalk = !folderText.empty() && (folderText.back() == '\\' || folderText.back() == '/');
  for (const char* pattern : patterns) {
    extensions.push_back(PlainExtension(pattern));
    if (extensions.back().empty() || folderText.size() + std::strlen(pattern) >= MAX_PATH - 1) {
      oneWalk = false;
    }
  }
  std::wstring query;
  if (!oneWalk || !Widen(folderText, &query)) {
    return FileSystem::FindFilesByPattern(folderText, patterns);
  }
  query += L'*';

  std::vector<std::vector<std::string>> found(patterns.size());
  WIN32_FIND_DATAW entry;
  // The standard level, for the short (8.3) name: a pattern's search matches it too, so
  // "photo.jpgx" (PHOTO~1.JPG) is one of the *.jpg files.
  HANDLE search = FindFirstFileExW(query.c_str(), FindExInfoStandard, &entry, FindExSearchNameMatch,
                                   nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (search == INVALID_HANDLE_VALUE) return found;
  const DWORD skipped = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  do {
    if ((entry.dwFileAttributes & skipped) != 0) continue;
    const size_t longLength = wcslen(entry.cFileName);
    const size_t shortLength = wcslen(entry.cAlternateFileName);
    std::string name;
    bool named = false;
    for (size_t i = 0; i < extensions.size(); ++i) {
      if (!EndsWith(entry.cFileName, longLength, extensions[i]) &&
          !EndsWith(entry.cAlternateFileName, shortLength, extensions[i])) {
        continue;
      }
      if (!named) {
        name = Narrow(entry.cFileName, longLength);
        named = true;
      }
      found[i].push_back(name);
    }
  } while (FindNextFileW(search, &entry));
  FindClose(search);
  return found;
}

bool Win32FileSystem::ReadFileBytes(const std::string& path, size_t maxBytes,
                                    std::vector<uint8_t>* out) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool ok = false;
  LARGE_INTEGER size;
  if (GetFileType(file) == FILE_TYPE_DISK && GetFileSizeEx(file, &size) && size.QuadPart > 0 &&
      static_cast<uint64_t>(size.QuadPart) <= maxBytes) {
    std::vector<uint8_t> bytes(static_cast<size_t>(size.QuadPart));
    size_t done = 0;
    while (done < bytes.size()) {
      DWORD n = 0;
      const DWORD want =
          static_cast<DWORD>(bytes.size() - done > 0x10000000 ? 0x10000000 : bytes.size() - done);
      if (!ReadFile(file, bytes.data() + done, want, &n, nullptr) || n == 0) break;
      done += n;
    }
    if (done > 0) {
      bytes.resize(done);
      out->swap(bytes);
      ok = true;
    }
  }
  CloseHandle(file);
  return ok;
}

bool SystemAsksForLessMotion() {
  BOOL animations = TRUE;
  if (!SystemParametersInfoW(SPI_GETCLIENTAREAANIMATION, 0, &animations, 0)) return false;
  return animations == FALSE;
}
