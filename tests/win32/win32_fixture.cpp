/*
 * Gives the Windows tests a hidden window, GL cleanup and scratch folders to run on. A display
 * test gets a parent window that stands in for the saver window, may fill gGlSurface, and has both
 * released at teardown, with the shared records put back to their defaults. A folder's path keeps
 * its trailing backslash, so file names are simply appended.
 */
#include "win32/win32_fixture.h"

#include <shellapi.h>

#include "host/win32/gl_surface.h"
#include "host/win32/saver_window.h"
#include "host/win32/screen_saver_framework.h"
#include "settings/settings_store.h"
#include "settings/win32/registry_store.h"

void WithDisplay::SetUp() {
  Win32Test::SetUp();
  parent_ = MakeTestWindow("SorvaneSurfaceParent", WS_POPUP, parentWidth_, parentHeight_, nullptr);
  // The skip returns from here, but gtest still runs TearDown, which therefore checks parent_ for
  // null.
  if (parent_ == nullptr) GTEST_SKIP() << "no display: windows cannot be made";
  gFramework = ScreenSaverFramework{};
  gFramework.previewMode = true;  // input must not close anything here
  gWin32SaverWindow.saverWindow = parent_;
  gGlSurface = GlSurface{};
}

void WithDisplay::DestroySurface() {
  GlSurface& s = gGlSurface;
  // The context is made not current before it is deleted, and the DC is released while its window
  // still exists.
  wglMakeCurrent(nullptr, nullptr);
  if (s.renderingContext) wglDeleteContext(s.renderingContext);
  if (s.deviceContext) ReleaseDC(s.childWindow, s.deviceContext);
  if (s.palette) DeleteObject(s.palette);
  if (s.childWindow) DestroyWindow(s.childWindow);
  gGlSurface = GlSurface{};
}

void WithDisplay::TearDown() {
  DestroySurface();
  if (parent_) DestroyWindow(parent_);
  MSG message;
  // Messages left in this thread's queue would otherwise reach the next test's loop.
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {}
  gFramework = ScreenSaverFramework{};
  gWin32SaverWindow = Win32SaverWindow{};
  Win32Test::TearDown();
}

TempFolder::TempFolder() {
  char base[MAX_PATH];
  GetTempPathA(MAX_PATH, base);
  // A unique name from the system, made a folder in place of the file it creates.
  char name[MAX_PATH];
  GetTempFileNameA(base, "sv", 0, name);
  DeleteFileA(name);
  CreateDirectoryA(name, nullptr);
  path_ = std::string(name) + "\\";
}

TempFolder::~TempFolder() {
  // SHFileOperation wants a double-zero-terminated list and no trailing backslash.
  std::string from = path_.substr(0, path_.size() - 1);
  // With the zero that c_str() adds, "C:\T\sv1.tmp" now ends in two.
  from.push_back('\0');
  SHFILEOPSTRUCTA operation;
  ZeroMemory(&operation, sizeof(operation));
  operation.wFunc = FO_DELETE;
  operation.pFrom = from.c_str();
  operation.fFlags = FOF_NO_UI;
  SHFileOperationA(&operation);
}

namespace {

void WriteAndClose(HANDLE file, const std::vector<uint8_t>& bytes) {
  // A failed create is dropped silently; the test just finds no such file.
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  if (!bytes.empty())
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
}

}  // namespace

void TempFolder::AddFile(const std::string& name, const std::vector<uint8_t>& bytes) const {
  WriteAndClose(CreateFileA((path_ + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr),
                bytes);
}

void TempFolder::AddFileW(const std::wstring& name, const std::vector<uint8_t>& bytes) const {
  // The long form, so that a name past MAX_PATH can be made too.
  std::wstring path = L"\\\\?\\";
  // Without the unsigned step a signed char 0xE9 would widen to 0xFFE9, not 0x00E9.
  for (char c : path_) path.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
  path += name;
  WriteAndClose(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr),
                bytes);
}

void TempFolder::AddFolder(const std::string& name) const {
  CreateDirectoryA((path_ + name).c_str(), nullptr);
}

void LoadFromTheSaversOwnKey() {
  RegistrySettingsStore store;
  Win32FileSystem files;
  RecordingUi ui;
  // The adapters below are locals, so gPlatform must be put back before they go out of scope.
  const Platform saved = gPlatform;
  gPlatform.settings = &store;
  gPlatform.files = &files;
  gPlatform.ui = &ui;
  gSettings = DefaultSettings();
  LoadSettings();
  gPlatform = saved;
}
