// The registry store against Wine's real registry, on a key of the test's own that is deleted
// before and after every test.
#include "settings/win32/registry_store.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "settings/config_dialog.h"
#include "settings/settings_store.h"
#include "win32/win32_fixture.h"

namespace {

class RegistryTest : public Win32Test {
 protected:
  void SetUp() override {
    Win32Test::SetUp();
    keyPath_ = "Software\\Quillfen\\Sorvane3D-test-" + std::to_string(GetCurrentProcessId());
    store_ = std::make_unique<RegistrySettingsStore>(keyPath_);
    gPlatform.settings = store_.get();
    RegDeleteTreeA(HKEY_CURRENT_USER, keyPath_.c_str());
  }
  void TearDown() override {
    RegDeleteTreeA(HKEY_CURRENT_USER, keyPath_.c_str());
    Win32Test::TearDown();
  }

  // A value written as `reg add` writes it: the given type and bytes.
  void SetRaw(const char* name, DWORD type, const void* data, DWORD size) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, keyPath_.c_str(), 0, nullptr, 0, KEY_WRITE,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }
  void SetDword(const char* name, DWORD value) { SetRaw(name, REG_DWORD, &value, sizeof(value)); }
  void SetString(const char* name, const std::string& text) {
    SetRaw(name, REG_SZ, text.c_str(), static_cast<DWORD>(text.size() + 1));
  }

  // The stored type and size of a value, as RegQueryValueExA reports them.
  bool StoredFacts(const char* name, DWORD* type, DWORD* size) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, keyPath_.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
      return false;
    }
    const bool found = RegQueryValueExA(key, name, nullptr, type, nullptr, size) == ERROR_SUCCESS;
    RegCloseKey(key);
    return found;
  }
  DWORD StoredDword(const char* name) {
    HKEY key = nullptr;
    DWORD value = 0xDEADBEEF, size = sizeof(value);
    if (RegOpenKeyExA(HKEY_CURRENT_USER, keyPath_.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS) {
      RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
      RegCloseKey(key);
    }
    return value;
  }

  std::string keyPath_;
  std::unique_ptr<RegistrySettingsStore> store_;
};

TEST_F(RegistryTest, WhatTheStoreWritesReadsBack) {
  std::string error;
  {
    std::unique_ptr<SettingsKey> key = store_->OpenForWrite(&error);
    ASSERT_NE(key, nullptr) << error;
    key->WriteDword("NumLines", 1234);
    key->WriteDword("Negative", static_cast<uint32_t>(-5));
    key->WriteString("CountMessage", "Soon.");
    EXPECT_TRUE(key->Close(&error));
  }
  std::unique_ptr<SettingsKey> key = store_->OpenForRead();
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(ReadDwordSetting(key.get(), "NumLines", 0), 1234);
  EXPECT_EQ(ReadDwordSetting(key.get(), "Negative", 0), -5);
  EXPECT_EQ(ReadStringSetting(key.get(), "CountMessage", "default"), "Soon.");
  EXPECT_EQ(ReadDwordSetting(key.get(), "Missing", 77), 77);
  EXPECT_EQ(ReadStringSetting(key.get(), "Missing", "default"), "default");
}

TEST_F(RegistryTest, NoKeyOpensNothingAndCreatesNothing) {
  EXPECT_EQ(store_->OpenForRead(), nullptr);
  ASSERT_TRUE(LoadSettings());
  EXPECT_EQ(gSettings.numLines, 500);
  EXPECT_EQ(gSettings.countMessage, "The battle concludes in...");
  EXPECT_EQ(gSettings.backgroundColor.r, 0.0f);
  EXPECT_EQ(gSettings.backgroundColor.a, 1.0f);
  char folder[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, folder);
  EXPECT_EQ(gSettings.picturePath, std::string(folder) + "\\");
  DWORD type = 0, size = 0;
  EXPECT_FALSE(StoredFacts("NumLines", &type, &size));
  EXPECT_EQ(store_->OpenForRead(), nullptr);
}

// A REG_DWORD is its bytes; a REG_SZ holding a decimal number is that number; every other type
// counts as missing.
TEST_F(RegistryTest, NumbersAreReadFromDwordsAndFromDecimalTexts) {
  const BYTE eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  const BYTE two[2] = {0x34, 0x12};
  const BYTE four[4] = {0x22, 0x01, 0, 0};
  SetDword("Dword", 434);
  SetRaw("ShortDword", REG_DWORD, two, sizeof(two));
  SetDword("HighDword", 0x80000000u);
  SetString("Zero", "0");
  SetString("Text800", "800");
  SetString("Blanks", " -3 ");
  SetString("Huge", "4294967296");
  SetString("Word", "hello");
  SetString("Empty", "");
  SetRaw("NoZero", REG_SZ, "12", 2);
  SetRaw("Expand", REG_EXPAND_SZ, "12", 3);
  SetRaw("Binary8", REG_BINARY, eight, sizeof(eight));
  SetRaw("Binary4", REG_BINARY, four, sizeof(four));
  SetRaw("BigEndian", REG_DWORD_BIG_ENDIAN, four, sizeof(four));
  SetString("LongText", "1" + std::string(40, ' '));

  std::unique_ptr<SettingsKey> key = store_->OpenForRead();
  ASSERT_NE(key, nullptr);
  struct Case {
    const char* name;
    int32_t expected;
  };
  const Case cases[] = {
      {"Dword", 434},
      {"ShortDword", 0x1234},  // zero-filled above the data
      {"HighDword", INT32_MIN},
      {"Zero", 0},
      {"Text800", 800},
      {"Blanks", -3},
      {"Huge", -1},
      {"Word", -1},
      {"Empty", -1},
      {"NoZero", 12},
      {"Expand", -1},
      {"Binary8", -1},
      {"Binary4", -1},
      {"BigEndian", -1},
      {"LongText", -1},
      {"Missing", -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadDwordSetting(key.get(), c.name, -1), c.expected) << c.name;
  }
}

// `reg add … /d 0` writes REG_SZ "0": the flag is off and the count is the number written,
// not the text's bytes ("0" would be 0x30, on; "800" 3,158,072 strands).
TEST_F(RegistryTest, TextNumbersLoadAsTheNumbersTheyHold) {
  SetString("Show Clock", "0");
  SetString("Show Countdown", "0");
  SetString("NumLines", "800");
  SetDword("GlyphSize", 0x80000000u);  // the DWORD 2^31: above the range, as in the file
  ASSERT_TRUE(LoadSettings());
  EXPECT_EQ(gSettings.showClock, 0);
  EXPECT_EQ(gSettings.showCountdown, 0);
  EXPECT_EQ(gSettings.numLines, 800);
  EXPECT_EQ(ValueInRange(gSettings, &SaverSettings::glyphSize), 40);

  ASSERT_TRUE(SaveSettings());  // stored back as REG_DWORD
  DWORD type = 0, size = 0;
  ASSERT_TRUE(StoredFacts("NumLines", &type, &size));
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(StoredDword("NumLines"), 800u);
  EXPECT_EQ(StoredDword("GlyphSize"), 0x80000000u);
}

TEST_F(RegistryTest, StringsUpTo259BytesWithTheirZeroAreRead) {
  const std::string fits(258, 'a');     // 259 bytes stored
  const std::string tooLong(259, 'b');  // 260 bytes stored
  SetString("Fits", fits);
  SetString("TooLong", tooLong);
  SetRaw("NoZero", REG_BINARY, "abc", 3);

  std::unique_ptr<SettingsKey> key = store_->OpenForRead();
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(ReadStringSetting(key.get(), "Fits", "default"), fits);
  EXPECT_EQ(ReadStringSetting(key.get(), "TooLong", "default"), "default");
  EXPECT_EQ(ReadStringSetting(key.get(), "NoZero", "default"), "abc");
}

TEST_F(RegistryTest, LoadAppliesTheEncodingRulesAndSaveStoresThemBack) {
  SetDword("2DMode", 7);
  SetDword("Col1G", 434);
  SetDword("BGCR", 255);
  SetDword("NumLines", 99999);  // out of the dialog's range: loaded as stored
  SetString("CountMessage", "Hold on");
  ASSERT_TRUE(LoadSettings());
  EXPECT_EQ(gSettings.twoDMode, 1);
  EXPECT_EQ(gSettings.col1G, 178);
  EXPECT_EQ(gSettings.numLines, 99999);
  EXPECT_EQ(gSettings.countMessage, "Hold on");
  EXPECT_EQ(gSettings.backgroundColor.r, 1.0f);
  EXPECT_EQ(gSettings.backgroundColor.g, 0.0f);

  ASSERT_TRUE(SaveSettings());
  EXPECT_TRUE(ui_.messages.empty());
  EXPECT_EQ(StoredDword("2DMode"), 1u);
  EXPECT_EQ(StoredDword("Col1G"), 178u);
  EXPECT_EQ(StoredDword("NumLines"), 99999u);

  DWORD type = 0, size = 0;
  ASSERT_TRUE(StoredFacts("Show Clock", &type, &size));
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(size, 4u);
  ASSERT_TRUE(StoredFacts("CountMessage", &type, &size));
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(size, std::strlen("Hold on") + 1);
  ASSERT_TRUE(StoredFacts("Picture Path", &type, &size));
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(size, gSettings.picturePath.size() + 1);
}

// Keeps the key readable but refuses new values and subkeys to everyone, as an administrator's
// policy would; Wine's server honours such a deny entry until it restarts.
bool DenyWrites(const std::string& path) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_READ | WRITE_DAC, nullptr,
                      &key, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
  PSID everyone = nullptr;
  AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone);
  alignas(DWORD) BYTE aclBytes[256];
  PACL acl = reinterpret_cast<PACL>(aclBytes);
  SECURITY_DESCRIPTOR descriptor;
  const bool made =
      everyone != nullptr && InitializeAcl(acl, sizeof(aclBytes), ACL_REVISION) &&
      AddAccessDeniedAce(acl, ACL_REVISION, KEY_SET_VALUE | KEY_CREATE_SUB_KEY, everyone) &&
      AddAccessAllowedAce(acl, ACL_REVISION, KEY_ALL_ACCESS, everyone) &&
      InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) &&
      SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE) &&
      RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, &descriptor) == ERROR_SUCCESS;
  if (everyone != nullptr) FreeSid(everyone);
  RegCloseKey(key);
  return made;
}

void AllowEverything(const std::string& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, WRITE_DAC, &key) != ERROR_SUCCESS) return;
  SECURITY_DESCRIPTOR descriptor;
  InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION);
  SetSecurityDescriptorDacl(&descriptor, TRUE, nullptr, FALSE);  // no list: no limits
  RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, &descriptor);
  RegCloseKey(key);
}

// A key that refuses writing, or a non-volatile key that cannot be made below a volatile one:
// the save fails, names the full key and gives the system's text for the error.
TEST_F(RegistryTest, AKeyThatCannotBeWrittenIsNamedWithTheSystemsText) {
  struct Case {
    const char* what;
    bool volatileParent;  // else the key itself denies writes
    DWORD error;
  };
  const Case cases[] = {
      {"writes denied", false, ERROR_ACCESS_DENIED},
      {"below a volatile key", true, ERROR_CHILD_MUST_BE_VOLATILE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RegDeleteTreeA(HKEY_CURRENT_USER, keyPath_.c_str());
    std::string path = keyPath_;
    if (c.volatileParent) {
      HKEY parent = nullptr;
      ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, keyPath_.c_str(), 0, nullptr,
                                REG_OPTION_VOLATILE, KEY_WRITE, nullptr, &parent, nullptr),
                ERROR_SUCCESS);
      RegCloseKey(parent);
      path += "\\Child";
    } else {
      ASSERT_TRUE(DenyWrites(path));
    }
    RegistrySettingsStore store(path);
    EXPECT_EQ(store.Location(), "HKEY_CURRENT_USER\\" + path);
    gPlatform.settings = &store;

    std::string failure;
    EXPECT_FALSE(SaveSettings(&failure));
    EXPECT_TRUE(ui_.messages.empty());
    SetLastError(c.error);
    std::string reason = ui_.LastErrorText();
    SetLastError(ERROR_SUCCESS);
    ASSERT_FALSE(reason.empty());
    if (reason.back() == '.') reason.pop_back();
    EXPECT_EQ(failure, "The settings could not be saved to HKEY_CURRENT_USER\\" + path + ": " +
                           reason + ".");
    EXPECT_FALSE(StoredFacts("NumLines", nullptr, nullptr));
    gPlatform.settings = store_.get();
    AllowEverything(keyPath_);
  }
}

// Steps of wine_dialog.sh around the real program's failed save, skipped elsewhere since the
// saver's own key belongs to the user. SORVANE_DENY_SAVERS_KEY=1 makes the saver's key refuse
// writes (until the wineserver restarts).
TEST(WineDialogSaveFailure, DenyWritesToTheSaversKey) {
  if (std::getenv("SORVANE_DENY_SAVERS_KEY") == nullptr) GTEST_SKIP() << "run by wine_dialog.sh";
  ASSERT_TRUE(DenyWrites(kSettingsKeyPath));
  HKEY key = nullptr;
  EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKeyPath, 0, nullptr, 0, KEY_WRITE, nullptr,
                            &key, nullptr),
            ERROR_ACCESS_DENIED);
}

BOOL CALLBACK CollectText(HWND child, LPARAM texts) {
  char text[1024] = {};
  GetWindowTextA(child, text, sizeof(text));
  reinterpret_cast<std::string*>(texts)->append(text).append("\n");
  return TRUE;
}

// SORVANE_SAVE_BOX_TEXT: the failed save's box of the running dialog, captioned with the
// product's name, holds this text and the advice to retry or cancel; it is then dismissed as
// its OK button would.
TEST(WineDialogSaveFailure, TheBoxNamesTheKeyAndTheReason) {
  const char* expected = std::getenv("SORVANE_SAVE_BOX_TEXT");
  if (expected == nullptr) GTEST_SKIP() << "run by wine_dialog.sh";
  HWND box = nullptr;
  for (int i = 0; i < 100 && box == nullptr; ++i) {
    box = FindWindowA("#32770", "Sorvane 3D");
    if (box == nullptr) Sleep(100);
  }
  ASSERT_NE(box, nullptr) << "no box captioned \"Sorvane 3D\"";
  std::string texts;
  EnumChildWindows(box, CollectText, reinterpret_cast<LPARAM>(&texts));
  EXPECT_NE(texts.find(expected), std::string::npos) << texts;
  EXPECT_NE(texts.find(kSaveFailedAdvice), std::string::npos) << texts;
  PostMessageA(box, WM_COMMAND, IDOK, 0);
}

}  // namespace

namespace {

// Values written by `wine reg add` into the saver's own key, read as the saver reads them. The
// whole-program Wine test writes them and runs this with SORVANE_REG_ADD_CHECK set; elsewhere it
// is skipped, since the real key belongs to the user.
TEST(RegAddTest, ValuesWrittenByRegAddLoadByTheRules) {
  if (std::getenv("SORVANE_REG_ADD_CHECK") == nullptr) GTEST_SKIP() << "run by wine_saver.sh";
  LoadFromTheSaversOwnKey();
  EXPECT_EQ(gSettings.twoDMode, 1);  // stored 7
  EXPECT_EQ(gSettings.col1G, 178);   // stored 434
  EXPECT_EQ(gSettings.bgcR, 255);
  EXPECT_EQ(gSettings.backgroundColor.r, 1.0f);
  EXPECT_EQ(gSettings.countMessage, "Ends at dawn");
  EXPECT_EQ(gSettings.numLines, 500);      // not stored: the default
  EXPECT_EQ(gSettings.showClock, 0);       // reg add's default type: REG_SZ "0"
  EXPECT_EQ(gSettings.countToYear, 2100);  // REG_SZ "2100"
}

}  // namespace
