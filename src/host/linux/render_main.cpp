// sorvane3d-render: the render command of sorvane3d (--render DIR ...), which hands it its
// whole command line. It alone links Mesa's offscreen library, so the saver starts without it.
#include <cstdio>

#include "host/linux/command_line.h"
#include "host/linux/render_command.h"
#include "host/linux/system_services.h"
#include "host/saver_mode.h"
#include "settings/linux/ini_store.h"

int main(int argc, char** argv) {
  const LinuxCommand command = ParseLinuxCommand(argc, argv);
  if (command.mode != LinuxMode::Render) {
    std::fprintf(stderr, "sorvane3d-render: run it as sorvane3d --render DIR [options]\n");
    return kExitBadMode;
  }
  LinuxServices services;
  IniSettingsStore store(SettingsFilePath(), command.settingOverrides);
  InstallLinuxServices(&services, &store);
  InstallStopSignalHandlers();
  return RunRenderCommand(command.render);
}
