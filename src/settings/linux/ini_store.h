// The settings file: $XDG_CONFIG_HOME/sorvane3d/settings.ini ($XDG_CONFIG_HOME falls back to
// $HOME/.config when unset, empty or relative; $HOME falls back to the password database).
//
// One group [Sorvane3D] of "Name=value" lines, the name being the registry value name verbatim
// ("Show Clock=1"); names match without regard to ASCII case, as registry names do. Numbers are
// decimal, -2147483648..4294967295, kept as their low 32 bits; anything else reads as missing.
// Texts are the bytes after '=' up to the end of the line (a trailing CR is dropped). Lines in
// other groups, comments (#, ;) and lines without '=' are ignored on reading and kept on saving.
// When a name appears twice the last line wins. Only the first 1 MiB of the file is read; a line
// cut by that limit is ignored, and a save keeps nothing past it.
//
// Saving writes numbers as signed decimals and rewrites the values in place (the first line of
// each name; later duplicates are dropped), appends names not yet present to the group (or to a
// new group), and replaces the file atomically: a temporary file in the same folder, fsync,
// rename, fsync of the folder. Missing folders are made with mode 0700. A text is written up to
// its first CR or LF, so the file stays one value a line.
//
// Overrides (from the command line) are seen by every read as if they were the file's last lines.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "settings/settings_store.h"

constexpr size_t kSettingsFileReadLimit = 1 << 20;  // bytes

// The settings file's path; empty when no home folder can be found.
std::string SettingsFilePath();

// A stored number: optional sign, decimal digits, surrounding blanks allowed.
bool ParseStoredNumber(const std::string& text, uint32_t* value);

class IniSettingsStore : public SettingsStore {
 public:
  // path: the file; overrides: (name, value) pairs applied after the file's lines.
  IniSettingsStore(std::string path, std::vector<std::pair<std::string, std::string>> overrides);

  std::unique_ptr<SettingsKey> OpenForRead() override;
  std::unique_ptr<SettingsKey> OpenForWrite(std::string* errorText) override;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::vector<std::pair<std::string, std::string>> overrides_;
};
