// sorvane3d: the Linux program. The command line picks the mode (see command_line.h and
// --help); the settings file and the command line's overrides give the options. --render runs
// in sorvane3d-render, the one program that links Mesa's offscreen library.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/linux/command_line.h"
#include "host/linux/raster_threads.h"
#include "host/linux/system_services.h"
#include "host/linux/wayland_saver.h"
#include "host/linux/x11_saver.h"
#include "host/saver_mode.h"
#include "settings/linux/gtk_config_dialog.h"
#include "settings/linux/ini_store.h"

namespace {

constexpr int kExitBadOption = 2;

// The render helper beside this program (the build folder), else where it is installed.
std::string RenderHelperPath() {
  char self[4096];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
  if (length > 0) {
    const std::string program(self, static_cast<size_t>(length));
    const std::string beside = program.substr(0, program.rfind('/') + 1) + "sorvane3d-render";
    if (access(beside.c_str(), X_OK) == 0) return beside;
  }
  return SORVANE_RENDER_HELPER;
}

// Hands the whole command line to the helper; returns only when it cannot be started.
int RunRenderHelper(char** argv) {
  const std::string helper = RenderHelperPath();
  argv[0] = const_cast<char*>(helper.c_str());
  execv(helper.c_str(), argv);
  std::fprintf(stderr, "sorvane3d: --render needs %s (Debian package sorvane3d-render): %s\n",
               helper.c_str(), std::strerror(errno));
  return kExitCreateFailed;
}

// LP_NUM_THREADS for the screen the saver draws on, before anything loads the GL library (llvmpipe
// reads it once, when GLX first opens the display). --fps says what llvmpipe was given.
void ChooseRasterThreads(const LinuxCommand& command) {
  int width = 0, height = 0;
  if (!ReadScreenSize(command.displayName, &width, &height)) return;  // the saver says why
  const long processors = sysconf(_SC_NPROCESSORS_ONLN);
  const RasterThreads threads =
      SetRasterThreads(width, height, processors > 0 ? static_cast<int>(processors) : 1);
  if (command.showFps) {
    std::fprintf(stderr, "sorvane3d: %s\n", DescribeRasterThreads(threads, width, height).c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  LinuxCommand command = ParseLinuxCommand(argc, argv);
  ResolveX11ColorNames(&command);  // before the store takes the overrides
  // -s on a Wayland desktop takes the native host where the compositor lets a client cover its
  // outputs above everything (the layer shell); elsewhere a full-screen X window under XWayland.
  const bool onWayland = command.mode == LinuxMode::Wayland ||
                         (command.mode == LinuxMode::FullScreen && WaylandOffersLayerShell());
  // Only an X server knows the colour names: on Wayland without XWayland they stay unread.
  if (onWayland && !command.colorNames.empty()) {
    const ColorName& name = command.colorNames.front();
    std::fprintf(stderr,
                 "sorvane3d: %s \"%s\": colour names need an X display (XWayland); give "
                 "#RRGGBB\n",
                 name.word.c_str(), name.name.c_str());
    return kExitBadOption;
  }
  switch (command.mode) {
    case LinuxMode::Help:
      std::fputs(LinuxUsageText().c_str(), stdout);
      return kExitOk;
    case LinuxMode::Invalid:
    case LinuxMode::BadOption:
      std::fprintf(stderr, "sorvane3d: %s\nTry 'sorvane3d --help'.\n", command.error.c_str());
      return command.mode == LinuxMode::Invalid ? kExitBadMode : kExitBadOption;
    case LinuxMode::Render:
      return RunRenderHelper(argv);
    default:
      break;
  }

  LinuxServices services;
  IniSettingsStore store(SettingsFilePath(), command.settingOverrides);
  InstallLinuxServices(&services, &store);
  InstallStopSignalHandlers();

  if (command.mode == LinuxMode::Configure) return RunGtkConfigDialog(command.displayName);
  if (onWayland) return RunWaylandSaver(command);
  ChooseRasterThreads(command);
  return RunX11Saver(command);
}
