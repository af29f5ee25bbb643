#include "settings/win32/registry_store.h"

#include <cstring>

#include "common/platform.h"
#include "common/win32/windows_api.h"

namespace {

// A number's text and its zero, with room for blanks around it; longer data is no number.
constexpr DWORD kNumberTextCapacity = 32;

class RegistryKey : public SettingsKey {
 public:
  explicit RegistryKey(HKEY key) : key_(key) {}
  ~RegistryKey() override { CloseNow(); }

  bool QueryDword(const char* name, uint32_t* value) override {
    // A REG_DWORD as ever: its bytes, shorter data leaving the high bytes zero. A REG_SZ holding
    // a decimal number is that number (`reg add` writes REG_SZ unless told otherwise). Anything
    // else is of the wrong type and counts as missing.
    char data[kNumberTextCapacity] = {};
    DWORD type = REG_NONE;
    DWORD size = sizeof(data);
    if (RegQueryValueExA(key_, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size) !=
        ERROR_SUCCESS) {
      return false;
    }
    if (type == REG_DWORD && size <= sizeof(uint32_t)) {
      uint32_t number = 0;
      std::memcpy(&number, data, size);
      *value = number;
      return true;
    }
    if (type == REG_SZ) {
      const void* zero = std::memchr(data, 0, size);
      const size_t length = zero ? static_cast<const char*>(zero) - data : size;
      return ParseStoredNumber(std::string(data, length), value);
    }
    return false;
  }

  bool QueryBytes(const char* name, char* buffer, uint32_t capacity, uint32_t* size) override {
    DWORD length = capacity;
    if (RegQueryValueExA(key_, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &length) !=
        ERROR_SUCCESS) {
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

std::string RegistrySettingsStore::Location() const { return "HKEY_CURRENT_USER\\" + keyPath_; }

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
