#include "settings/settings_store.h"

#include <cstring>
#include <string>
#include <vector>

#include "common/platform.h"
#include "settings/saver_settings.h"

namespace {

constexpr uint32_t kStringBufferSize = 259;

void EnsureTrailingSeparator(std::string* folder) {
  const char separator = gPlatform.files->PathSeparator();
  if (folder->empty() || folder->back() != separator) folder->push_back(separator);
}

void ReadOption(SettingsKey* key, const OptionInfo& option, SaverSettings* settings) {
  if (option.kind != OptionKind::Text) {
    SetOptionValue(option, ReadDwordSetting(key, option.name, option.defaultValue), settings);
    return;
  }
  // A hand-edited text longer than the dialog allows is cut to its limit. A cut that ends in CR
  // loses those CRs too: the settings file cannot end a value in CR (it reads as the line's
  // end), so the first save would store a shorter text than this load gave.
  std::string text = ReadStringSetting(key, option.name, option.defaultText);
  if (text.size() > static_cast<size_t>(option.maxValue)) {
    text.resize(option.maxValue);
    while (!text.empty() && text.back() == '\r') text.pop_back();
  }
  settings->*option.text = text;
}

// The text as written: a "Picture Path" too long for the read buffer with its separator loses
// the separator, which the load appends again.
std::string StoredText(const OptionInfo& option, const std::string& text) {
  if (option.text == &SaverSettings::picturePath && text.size() + 1 > kStringBufferSize &&
      text.back() == gPlatform.files->PathSeparator()) {
    return text.substr(0, text.size() - 1);
  }
  return text;
}

// A flag as written. "Attempt Stretch" follows a monitor mode of span or primary, so that a
// version that knows no "Monitor Mode" does what this one does; with each monitor its own rain
// it stays as it was.
int32_t StoredFlag(const OptionInfo& option, const SaverSettings& s) {
  if (option.byte == &SaverSettings::attemptStretch) {
    const MonitorMode mode = ChosenMonitorMode(s);
    if (mode == MonitorMode::Span) return 1;
    if (mode == MonitorMode::Primary) return 0;
  }
  return s.*option.byte != 0 ? 1 : 0;
}

// A system's error text as the end of our sentence: without its own full stop and line breaks
// ("Access denied.\r\n" from Windows).
std::string SentencePart(std::string text) {
  while (!text.empty() &&
         (text.back() == '.' || text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
    text.pop_back();
  }
  return text.empty() ? std::string("unknown error") : text;
}

// Whether a value added since the first release is at its default and the store (read as it is
// before this save) does not hold it: then it is left out, and the store stays as it was.
bool LeftOutOfSave(const OptionInfo& option, const SaverSettings& s, SettingsKey* stored) {
  if (!option.storedWhenChanged) return false;
  bool atDefault = false;
  switch (option.kind) {
    case OptionKind::Text:
      atDefault = s.*option.text == (option.defaultText ? option.defaultText : "");
      break;
    case OptionKind::Number:
      atDefault = s.*option.number == option.defaultValue;
      break;
    case OptionKind::Flag:
      atDefault = (s.*option.byte != 0 ? 1 : 0) == option.defaultValue;
      break;
    case OptionKind::ColorChannel:
      atDefault = s.*option.byte == option.defaultValue;
      break;
  }
  if (!atDefault) return false;
  char ignored[kStringBufferSize];
  uint32_t size = 0;
  return stored == nullptr || !stored->QueryBytes(option.name, ignored, sizeof(ignored), &size);
}

}  // namespace

bool ParseStoredNumber(const std::string& text, uint32_t* value) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
  while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
  bool negative = false;
  if (begin < end && (text[begin] == '-' || text[begin] == '+')) negative = text[begin++] == '-';
  if (begin == end) return false;
  uint64_t magnitude = 0;
  for (size_t i = begin; i < end; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    magnitude = magnitude * 10 + static_cast<uint64_t>(text[i] - '0');
    if (magnitude > 4294967295ULL) return false;
  }
  if (negative && magnitude > 2147483648ULL) return false;
  *value = static_cast<uint32_t>(negative ? 0 - magnitude : magnitude);
  return true;
}

int32_t ReadDwordSetting(SettingsKey* key, const char* name, int32_t defaultValue) {
  uint32_t value = 0;
  if (key == nullptr || !key->QueryDword(name, &value)) return defaultValue;
  return static_cast<int32_t>(value);
}

std::string ReadStringSetting(SettingsKey* key, const char* name, const std::string& defaultText) {
  char buffer[kStringBufferSize];
  uint32_t size = 0;
  if (key == nullptr || !key->QueryBytes(name, buffer, kStringBufferSize, &size)) {
    return defaultText;
  }
  if (size > kStringBufferSize) size = kStringBufferSize;
  const void* zero = std::memchr(buffer, 0, size);
  const size_t length = zero ? static_cast<const char*>(zero) - buffer : size;
  return std::string(buffer, length);
}

void WriteDwordSetting(SettingsKey* key, const char* name, int32_t value) {
  key->WriteDword(name, static_cast<uint32_t>(value));
}

void WriteStringSetting(SettingsKey* key, const char* name, const std::string& text) {
  key->WriteString(name, text.c_str());
}

bool LoadSettings() {
  SaverSettings& s = gSettings;
  std::unique_ptr<SettingsKey> key = gPlatform.settings->OpenForRead();

  for (int i = 0; i < kOptionCount; ++i) {
    const OptionInfo& option = kOptions[i];
    if (option.text == &SaverSettings::picturePath) {
      // The current directory is the default folder.
      s.picturePath =
          ReadStringSetting(key.get(), option.name, gPlatform.files->CurrentDirectory());
      if (s.picturePath.size() > static_cast<size_t>(kPicturePathMaxLength)) {
        s.picturePath.resize(kPicturePathMaxLength);
      }
      continue;
    }
    ReadOption(key.get(), option, &s);
    if (option.byte == &SaverSettings::bgcB) {
      s.backgroundColor = ColorFromBytes(s.bgcR, s.bgcG, s.bgcB);
    }
  }
  if (key) {
    // Stored before there was a monitor mode: "Attempt Stretch" chose span or primary.
    uint32_t ignoredMode = 0;
    if (!key->QueryDword("Monitor Mode", &ignoredMode)) {
      s.monitorMode =
          static_cast<int32_t>(s.attemptStretch != 0 ? MonitorMode::Span : MonitorMode::Primary);
    }
    std::string ignored;
    key->Close(&ignored);
  }

  // Neither a stored folder nor a readable current directory: there is no folder at all, and a
  // bare separator would make the file system's root the picture folder.
  if (s.picturePath.empty()) {
    s.showMyPics = 0;
    return true;
  }
  // A folder that is missing or empty now (an unplugged drive) stays as stored, with its flag:
  // the run falls back for itself (StartRunOptions), and the dialog keeps what the user chose.
  EnsureTrailingSeparator(&s.picturePath);
  return true;
}

PictureFolderState CheckPictureFolder(const std::string& folder) {
  if (folder.empty() || !gPlatform.files->FolderEnterable(folder)) {
    return PictureFolderState::Missing;
  }
  return FolderHasPictures(folder) ? PictureFolderState::HasPictures : PictureFolderState::Empty;
}

bool SaveSettings(std::string* failure) {
  const SaverSettings& s = gSettings;
  std::string error;
  std::unique_ptr<SettingsKey> stored = gPlatform.settings->OpenForRead();
  std::unique_ptr<SettingsKey> key = gPlatform.settings->OpenForWrite(&error);
  if (key) {
    for (int i = 0; i < kOptionCount; ++i) {
      const OptionInfo& option = kOptions[i];
      if (LeftOutOfSave(option, s, stored.get())) continue;
      switch (option.kind) {
        case OptionKind::Number:
          WriteDwordSetting(key.get(), option.name, s.*option.number);
          break;
        case OptionKind::Flag:
          WriteDwordSetting(key.get(), option.name, StoredFlag(option, s));
          break;
        case OptionKind::ColorChannel:
          WriteDwordSetting(key.get(), option.name, s.*option.byte);
          break;
        case OptionKind::Text:
          WriteStringSetting(key.get(), option.name, StoredText(option, s.*option.text));
          break;
      }
    }
    if (stored) {
      std::string ignored;
      stored->Close(&ignored);
    }
    if (key->Close(&error)) return true;
  }
  if (failure != nullptr) {
    *failure = "The settings could not be saved to " + gPlatform.settings->Location() + ": " +
               SentencePart(error) + ".";
  }
  return false;
}

bool FolderHasPictures(const std::string& folder) {
  // One walk of the folder for the three kinds, as a pick makes.
  for (const std::vector<std::string>& kind :
       gPlatform.files->FindFilesByPattern(folder, {"*.jpg", "*.gif", "*.bmp"})) {
    if (!kind.empty()) return true;
  }
  return false;
}

int CountPictureFiles(const std::string& folderText, const char* pattern) {
  return static_cast<int>(gPlatform.files->FindFiles(folderText, pattern).size());
}
