// sorvane3d: the Linux program. The command line picks the mode (see command_line.h and
// --help); the settings file and the command line's overrides give the options.
#include <cstdio>

#include "host/linux/command_line.h"
#include "host/linux/render_command.h"
#include "host/linux/system_services.h"
#include "host/linux/x11_saver.h"
#include "host/saver_mode.h"
#include "settings/linux/gtk_config_dialog.h"
#include "settings/linux/ini_store.h"

namespace {

constexpr int kExitBadOption = 2;

}  // namespace

int main(int argc, char** argv) {
  const LinuxCommand command = ParseLinuxCommand(argc, argv);
  switch (command.mode) {
    case LinuxMode::Help:
      std::fputs(LinuxUsageText().c_str(), stdout);
      return kExitOk;
    case LinuxMode::Invalid:
    case LinuxMode::BadOption:
      std::fprintf(stderr, "sorvane3d: %s\nTry 'sorvane3d --help'.\n", command.error.c_str());
      return command.mode == LinuxMode::Invalid ? kExitBadMode : kExitBadOption;
    default:
      break;
  }

  LinuxServices services;
  IniSettingsStore store(SettingsFilePath(), command.settingOverrides);
  InstallLinuxServices(&services, &store);
  InstallStopSignalHandlers();

  switch (command.mode) {
    case LinuxMode::Configure:
      return RunGtkConfigDialog(command.displayName);
    case LinuxMode::Render:
      return RunRenderCommand(command.render);
    default:
      return RunX11Saver(command);
  }
}
