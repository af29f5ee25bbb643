#include "settings/win32/registry_store.h"

#include "host/win32/windows_api.h"

#include <cstring>

#include "common/platform.h"

namespace {

class RegistryKey : public SettingsKey {
 public:
  explicit RegistryKey(HKEY key) : key_(key) {}
  ~RegistryKey() override { CloseNow(); }

  bool QueryDword(const char* name, uint32_t* value) override {
    // Any stored type of at most 4 bytes; shorter data leaves the high bytes zero.
    BYTE data[4] = {0, 0, 0, 0};
    DWORD size = sizeof(data);
    if (RegQueryValueExA(key_, name, nullptr, nullptr, data, &size) != ERROR_SUCCESS) return false;
    uint32_t number = 0;
    std::memcpy(&number, data, sizeof(number));
    *value = number;
    return true;
  }

  bool QueryBytes(const char* name, char* buffer, uint32_t capacity, uint32_t* size) override {
    DWORD length = capacity;
    if (RegQueryValueExA(key_, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer),
                         &length) != ERROR_SUCCESS) {
      return false;
    }
    *size = length;
    return true;
  }

  void WriteDword(const char* name, uint32_t value) override {
    const DWORD number = value;
    RegSetValueExA(key_, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                   sizeof(number));
  }

  void WriteString(const char* name, const char* text) override {
    RegSetValueExA(key_, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                   static_cast<DWORD>(std::strlen(text) + 1));
  }

  // The single writes go unchecked; the registry keeps what was written once the key is closed.
  bool Close(std::string*) override {
    CloseNow();
    return true;
  }

 private:
  void CloseNow() {
    if (key_ != nullptr) RegCloseKey(key_);
    key_ = nullptr;
  }

  HKEY key_;
};

std::string SystemErrorText(LONG code) {
  SetLastError(static_cast<DWORD>(code));
  return gPlatform.ui != nullptr ? gPlatform.ui->LastErrorText() : std::string();
}

}  // namespace

std::unique_ptr<SettingsKey> RegistrySettingsStore::OpenForRead() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, keyPath_.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return nullptr;
  }
  return std::make_unique<RegistryKey>(key);
}

std::unique_ptr<SettingsKey> RegistrySettingsStore::OpenForWrite(std::string* errorText) {
  HKEY key = nullptr;
  const LONG result = RegCreateKeyExA(HKEY_CURRENT_USER, keyPath_.c_str(), 0, nullptr,
                                      REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key, nullptr);
  if (result != ERROR_SUCCESS) {
    // The registry functions return their error instead of setting the thread's last error.
    if (errorText != nullptr) *errorText = SystemErrorText(result);
    return nullptr;
  }
  return std::make_unique<RegistryKey>(key);
}
