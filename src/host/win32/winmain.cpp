// Sorvane3D.scr: the Windows program. The command line picks the screen-saver mode.
#include "camera/win32/direct_input_mouse.h"
#include "common/platform.h"
#include "common/win32/windows_api.h"
#include "host/win32/gl_surface.h"
#include "host/win32/saver_window.h"
#include "host/win32/screen_saver_framework.h"
#include "host/win32/system_services.h"
#include "pictures/win32/ole_picture_decoder.h"
#include "rain/win32/bitmap_resources.h"
#include "settings/win32/registry_store.h"

// Builds the Windows implementations of the platform services as locals, publishes their addresses
// through gPlatform and then hands control to RunScreenSaver, whose result becomes the exit code.
// The pointers hold only until this function returns, so nothing may use gPlatform's services
// after that.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
  Win32Ui ui;
  Win32Ticks ticks;
  Win32Calendar calendar;
  Win32FileSystem files;
  ModuleBitmapResources resources(instance);
  RegistrySettingsStore settings;
  WglSwap surface;
  OlePictureDecoder pictures;
  DirectInputMouse mouse(instance, &gWin32SaverWindow.saverWindow);

  // Clears the whole table first, so a member not assigned below keeps its default.
  gPlatform = Platform{};
  gPlatform.ui = &ui;
  gPlatform.ticks = &ticks;
  gPlatform.calendar = &calendar;
  gPlatform.files = &files;
  gPlatform.resources = &resources;
  gPlatform.settings = &settings;
  gPlatform.surface = &surface;
  gPlatform.pictures = &pictures;
  gPlatform.mouse = &mouse;
  return RunScreenSaver(instance, commandLine);
}
