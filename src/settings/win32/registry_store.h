// The settings store of the Windows program: one registry key under HKEY_CURRENT_USER.
#pragma once

#ifndef _WIN32
#error "settings/win32/registry_store.h is for the Windows program only"
#endif

#include <memory>
#include <string>

#include "settings/settings_store.h"

constexpr const char* kSettingsKeyPath = "Software\\Quillfen\\Sorvane3D";

// Reads open the key with read access and create nothing; writes open or create it
// (non-volatile, write access, default security). Values are read with RegQueryValueExA and
// written as REG_DWORD of 4 bytes or REG_SZ whose length includes the terminating zero. A number
// is read from a REG_DWORD (its bytes) or from a REG_SZ holding a decimal number, as `reg add`
// writes it by default ("0" is 0, "800" is 800); a number of any other type counts as missing.
class RegistrySettingsStore : public SettingsStore {
 public:
  explicit RegistrySettingsStore(std::string keyPath = kSettingsKeyPath)
      : keyPath_(std::move(keyPath)) {}

  std::unique_ptr<SettingsKey> OpenForRead() override;
  // On failure the error text is the system's text for the failure's error code.
  std::unique_ptr<SettingsKey> OpenForWrite(std::string* errorText) override;
  // The key's full name: HKEY_CURRENT_USER\Software\Quillfen\Sorvane3D for the saver's own.
  std::string Location() const override;

  const std::string& keyPath() const { return keyPath_; }

 private:
  std::string keyPath_;  // below HKEY_CURRENT_USER
};
