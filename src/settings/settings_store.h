// Loading and saving the option record, over a platform store of named values: the registry key
// "Software\Quillfen\Sorvane3D" of the current user on Windows, the settings file on Linux.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

// One open key of the store.
class SettingsKey {
 public:
  virtual ~SettingsKey() = default;
  // The value as a 32-bit number: a stored number's bytes (shorter data is zero-filled), or a
  // number stored as text (ParseStoredNumber). False when the value is missing or unreadable,
  // of another type, or its data is longer than 4 bytes.
  virtual bool QueryDword(const char* name, uint32_t* value) = 0;
  // The value's data into buffer; *size gets the byte count. A string's data includes its
  // terminating zero. False when missing or unreadable, or longer than capacity.
  virtual bool QueryBytes(const char* name, char* buffer, uint32_t capacity, uint32_t* size) = 0;
  virtual void WriteDword(const char* name, uint32_t value) = 0;
  virtual void WriteString(const char* name, const char* text) = 0;  // stored with its zero
  // Ends the use of the key. For a key opened for writing this is when the values reach
  // storage; false and the system's error text when they could not.
  virtual bool Close(std::string* errorText) = 0;
};

class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  // Null when the key does not exist or cannot be read; nothing is created.
  virtual std::unique_ptr<SettingsKey> OpenForRead() = 0;
  // Opens or creates the key. Null and the system's error text on failure.
  virtual std::unique_ptr<SettingsKey> OpenForWrite(std::string* errorText) = 0;
  // Where the values are kept, as the user would look for them (the settings file's full path,
  // the registry key's full name), so that a failed save can say where it failed.
  virtual std::string Location() const = 0;
};

// A number stored as text (the settings file, a REG_SZ where a number belongs): optional blanks,
// an optional sign, decimal digits, optional blanks; -2147483648..4294967295, kept as its low
// 32 bits (the DWORD the registry would hold). False for anything else.
bool ParseStoredNumber(const std::string& text, uint32_t* value);

// Reads with a default for every value that is missing, unreadable or too long. key may be null.
int32_t ReadDwordSetting(SettingsKey* key, const char* name, int32_t defaultValue);
// Up to the first zero byte or the end of the data, read into a buffer of 259 bytes.
std::string ReadStringSetting(SettingsKey* key, const char* name, const std::string& defaultText);
void WriteDwordSetting(SettingsKey* key, const char* name, int32_t value);
void WriteStringSetting(SettingsKey* key, const char* name, const std::string& text);

// Fills gSettings from gPlatform.settings with what is stored: "Picture Path" defaults to the
// current directory and gains its trailing separator; "Show My Pics" is off only when there is
// no folder at all. A folder missing or empty now is kept as it is, flag and all (a run switches
// its pictures off for itself). The process's current directory is not changed. Always succeeds.
bool LoadSettings();
// Writes every value of gSettings, but a value added since the first release that is at its
// default and not in the store yet (OptionInfo::storedWhenChanged). False when the key could not be
// opened or created, or (on a file store) the values could not be written; then *failure, when
// given, says where and why in one sentence: "The settings could not be saved to <location>: <the
// store's reason>." Nothing is shown: the caller decides what the user sees and what happens next.
// A "Picture Path" that needs all 259 characters is written without its trailing separator, which
// the load adds back: the read buffer holds 258 and a zero, so the path would otherwise be lost on
// the next load.
bool SaveSettings(std::string* failure = nullptr);

// Files matching folder text + pattern ("*.jpg"), the folder text used unchanged as a prefix.
int CountPictureFiles(const std::string& folderText, const char* pattern);

// True when the folder holds a file the saver can show (*.jpg, *.gif or *.bmp).
bool FolderHasPictures(const std::string& folder);

// What a picture folder (with its trailing separator) holds now: Missing when it is empty text or
// cannot be entered (gone, unmounted, not a folder, not searchable), Empty when it holds no
// file FolderHasPictures counts.
enum class PictureFolderState { HasPictures, Empty, Missing };
PictureFolderState CheckPictureFolder(const std::string& folder);
