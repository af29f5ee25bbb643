// The real Windows adapters installed into gPlatform, with message boxes recorded instead of
// shown (a box would wait for a click that never comes).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/platform.h"
#include "common/win32/windows_api.h"
#include "host/saver_records.h"
#include "host/win32/system_services.h"
#include "pictures/win32/ole_picture_decoder.h"
#include "rain/win32/bitmap_resources.h"
#include "settings/saver_settings.h"

struct RecordedMessage {
  MessageSource source;
  std::string caption;
  std::string text;
};

// Win32Ui without the boxes and the quit; the system's error texts are real.
class RecordingUi : public Win32Ui {
 public:
  void ShowMessage(MessageSource source, const char* caption, const char* text,
                   MessageIcon) override {
    messages.push_back({source, caption, text});
  }
  void RequestQuit(int exitCode) override { quitCodes.push_back(exitCode); }

  std::vector<RecordedMessage> messages;
  std::vector<int> quitCodes;
};

class Win32Test : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = gPlatform;
    gPlatform = Platform{};
    gPlatform.ui = &ui_;
    gPlatform.ticks = &ticks_;
    gPlatform.calendar = &calendar_;
    gPlatform.files = &files_;
    gPlatform.resources = &resources_;
    gPlatform.pictures = &pictures_;
    ResetSaverRecords();
    char folder[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, folder);
    startFolder_ = folder;
  }
  void TearDown() override {
    SetCurrentDirectoryA(startFolder_.c_str());
    gPlatform = saved_;
    ResetSaverRecords();
  }

  RecordingUi ui_;
  Win32Ticks ticks_;
  Win32Calendar calendar_;
  Win32FileSystem files_;
  ModuleBitmapResources resources_;
  OlePictureDecoder pictures_;

 private:
  Platform saved_;
  std::string startFolder_;
};

// A plain window of a class of the test's own (registered once; DefWindowProcA), or null.
inline HWND MakeTestWindow(const char* className, DWORD style, int width, int height, HWND parent) {
  WNDCLASSA windowClass;
  ZeroMemory(&windowClass, sizeof(windowClass));
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = className;
  RegisterClassA(&windowClass);
  return CreateWindowExA(0, className, "", style, 0, 0, width, height, parent, nullptr,
                         windowClass.hInstance, nullptr);
}

// A real GL surface in a hidden parent window of our own (parentWidth_ x parentHeight_, set
// by a derived fixture's constructor); skipped without a display. TearDown releases the surface
// the test made.
class WithDisplay : public Win32Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  void DestroySurface();  // the context, DC, palette and child of gGlSurface, if any

  int parentWidth_ = 200;
  int parentHeight_ = 100;
  HWND parent_ = nullptr;
};

// gSettings as the saver loads it from its own key under HKEY_CURRENT_USER, with the real
// registry store and file system; gPlatform is left as it was. For the whole-program Wine tests,
// which write that key themselves.
void LoadFromTheSaversOwnKey();

// A folder of its own under the temporary folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  const std::string& path() const { return path_; }  // ends with a backslash
  void AddFile(const std::string& name, const std::vector<uint8_t>& bytes = {}) const;
  // A file whose name is given in UTF-16, for names outside the ANSI code page.
  void AddFileW(const std::wstring& name, const std::vector<uint8_t>& bytes) const;
  void AddFolder(const std::string& name) const;

 private:
  std::string path_;
};
