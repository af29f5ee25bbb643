// load_settings: the option record as the saver loads it (LoadSettings over the settings file of
// $XDG_CONFIG_HOME), one "Name=value" line an option in the table's order. The e2e tests read
// back through it what the settings dialog saved.
#include <cstdio>

#include "host/linux/system_services.h"
#include "settings/linux/ini_store.h"
#include "settings/saver_settings.h"
#include "settings/settings_store.h"

int main() {
  LinuxServices services;
  IniSettingsStore store(SettingsFilePath(), {});
  InstallLinuxServices(&services, &store);
  LoadSettings();
  for (int i = 0; i < kOptionCount; ++i) {
    const OptionInfo& option = kOptions[i];
    switch (option.kind) {
      case OptionKind::Number:
        std::printf("%s=%d\n", option.name, static_cast<int>(gSettings.*option.number));
        break;
      case OptionKind::Flag:
      case OptionKind::ColorChannel:
        std::printf("%s=%d\n", option.name, static_cast<int>(gSettings.*option.byte));
        break;
      case OptionKind::Text:
        std::printf("%s=%s\n", option.name, (gSettings.*option.text).c_str());
        break;
    }
  }
  return 0;
}
