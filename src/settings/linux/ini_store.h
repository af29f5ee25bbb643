// The settings file: $XDG_CONFIG_HOME/sorvane3d/settings.ini ($XDG_CONFIG_HOME falls back to
// $HOME/.config when unset, empty or relative; $HOME falls back to the password database).
//
// Its text is read and merged by settings/ini_text.h: one group [Sorvane3D] of "Name=value"
// lines under the registry value names. Numbers are decimal, -2147483648..4294967295, kept as
// their low 32 bits (the DWORD the registry would hold); anything else reads as missing. When a
// name appears twice the last line wins. Only the first 1 MiB of the file is read; a line cut by
// that limit is ignored.
//
// Saving writes numbers as unsigned decimals and rewrites the values in place (the first line of
// each name; later duplicates are dropped), appends names not yet present to the group (or to a
// new group), and writes every other line back byte for byte. A text is written up to its first
// LF and without CRs at its end, so the file stays one value a line and reads back the same; so
// load, save, load gives the same settings and a second save the same bytes. A file over 1 MiB
// is never saved over (what lies past the limit would be lost): the save fails and says so, as
// does a save whose result would exceed the limit. A failure's text is the reason alone; the
// file is named by Location().
//
// The file is replaced atomically (settings/linux/posix_files.h): a temporary file in the same
// folder (settings.ini.saving-XXXXXX, locked while the save runs), fsync, rename, fsync of the
// folder. Temporary files of that pattern that a killed save left behind (ours, unlocked) are
// removed by the next save. Missing folders are made with mode 0700.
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

// The settings file's absolute path (a relative HOME is taken from the current directory, as it
// is when this is called); empty when no home folder, or for a relative one no current
// directory, can be found.
std::string SettingsFilePath();

class IniSettingsStore : public SettingsStore {
 public:
  // path: the file; overrides: (name, value) pairs applied after the file's lines.
  IniSettingsStore(std::string path, std::vector<std::pair<std::string, std::string>> overrides);

  std::unique_ptr<SettingsKey> OpenForRead() override;
  std::unique_ptr<SettingsKey> OpenForWrite(std::string* errorText) override;
  // The file's full path ("the settings file" when no home folder was found).
  std::string Location() const override;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::vector<std::pair<std::string, std::string>> overrides_;
};
