// The settings dialog's commands and its confirm step on any entered texts, through the real
// settings file: a confirm either saves dates within their ranges and a "CountMessage" no longer
// than the dialog allows (never a split UTF-8 sequence of a valid text), or it shows why and
// saves nothing.
//
// Input: one byte n (at most 16 used), n command bytes (control ids 1000..1033 and the
// restore button, clicked in turn), then the year, month, day and message texts separated by
// zero bytes.
#include <unistd.h>

#include <clocale>
#include <cstdint>
#include <cwchar>
#include <map>
#include <string>
#include <vector>

#include "common/month_lengths.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_platform.h"
#include "settings/config_dialog.h"
#include "settings/linux/ini_store.h"
#include "settings/saver_settings.h"
#include "settings/settings_store.h"

namespace {

// Texts as entered; everything else as a user who cancels every chooser.
class EnteredTexts : public DialogFrontEnd {
 public:
  void SetCheck(int, bool) override {}
  void SetScrollRange(int, int, int) override {}
  void SetScrollPosition(int, int) override {}
  void SetText(int id, const std::string& text) override {
    if (!entered) shown[id] = text;
  }
  std::string GetText(int id) override { return shown.count(id) ? shown[id] : std::string(); }
  void SetChoices(int, const std::vector<std::string>&, int) override {}
  int GetChoice(int) override { return -1; }
  void Enable(int, bool) override {}
  void ShowMessage(const char*, const char*) override { ++messages; }
  bool ChooseColour(const ColourChooserRecord&, Rgb*) override { return false; }
  bool BrowseFolder(std::string*) override { return false; }
  void RepaintSwatches() override {}
  void OpenReadMe() override {}
  void EndDialog(int) override { ++ends; }

  std::map<int, std::string> shown;
  bool entered = false;  // once the texts are typed, filling the controls no longer changes them
  int messages = 0;
  int ends = 0;
};

std::string gPath;

// Valid UTF-8 by the C library's decoder, which is stricter than the dialog's check (it also
// refuses overlong forms and surrogates), so a text valid here is valid there. glibc's decoder
// still takes the old forms above U+10FFFF (lead bytes F5..FD), which the dialog refuses, so
// those are refused here too.
bool IsValidUtf8(const std::string& text) {
  std::mbstate_t state{};
  for (size_t i = 0; i < text.size();) {
    wchar_t c;
    const size_t used = std::mbrtowc(&c, text.data() + i, text.size() - i, &state);
    if (used == static_cast<size_t>(-1) || used == static_cast<size_t>(-2)) return false;
    if (static_cast<uint32_t>(c) > 0x10FFFF) return false;
    i += used == 0 ? 1 : used;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) std::abort();
  gPath = SetUpFuzzPlatform();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t commands = data[0] % 17 < size ? data[0] % 17 : size - 1;
  std::vector<std::string> texts(1);
  for (size_t i = 1 + commands; i < size; ++i) {
    if (data[i] == 0 && texts.size() < 4) {
      texts.emplace_back();
    } else {
      texts.back().push_back(static_cast<char>(data[i]));
    }
  }
  texts.resize(4);

  unlink(gPath.c_str());
  IniSettingsStore store(gPath, {});
  gPlatform.settings = &store;
  gSettings = SaverSettings{};
  EnteredTexts ui;
  ConfigDialog dialog;
  dialog.ui = &ui;
  StartConfigDialog(&dialog);
  for (size_t i = 1; i <= commands; ++i) {
    DialogCommand(&dialog, data[i] % 35 == 34 ? kDialogRestoreSettings : 1000 + data[i] % 35);
  }
  ui.entered = true;
  ui.shown[kDialogCountYear] = texts[0];
  ui.shown[kDialogCountMonth] = texts[1];
  ui.shown[kDialogCountDay] = texts[2];
  ui.shown[kDialogCountMessage] = texts[3];
  ui.messages = 0;
  DialogCommand(&dialog, kDialogConfirm);

  const SaverSettings& s = gSettings;
  const size_t kept = s.countMessage.size();
  FUZZ_CHECK(kept <= static_cast<size_t>(kDialogMessageMaxLength));
  FUZZ_CHECK(texts[3].compare(0, kept, s.countMessage) == 0);
  // A valid text is never cut inside a character.
  if (kept < texts[3].size() && IsValidUtf8(texts[3])) {
    FUZZ_CHECK((static_cast<unsigned char>(texts[3][kept]) & 0xC0) != 0x80);
  }
  const bool saved = access(gPath.c_str(), F_OK) == 0;
  if (dialog.ended) {
    FUZZ_CHECK(ui.ends == 1 && saved);
    FUZZ_CHECK(s.countToYear >= 1900 && s.countToYear <= 9999);
    FUZZ_CHECK(s.countToMonth >= 0 && s.countToMonth <= 11);
    FUZZ_CHECK(s.countToDay >= 1 && s.countToDay <= MonthLengths[s.countToMonth]);
    // What was saved loads back as the dialog held it.
    const SaverSettings confirmed = s;
    gSettings = SaverSettings{};
    LoadSettings();
    FUZZ_CHECK(gSettings.countToYear == confirmed.countToYear);
    FUZZ_CHECK(gSettings.countToMonth == confirmed.countToMonth);
    FUZZ_CHECK(gSettings.countToDay == confirmed.countToDay);
  } else {
    FUZZ_CHECK(ui.ends == 0 && !saved && ui.messages >= 1);
  }
  gPlatform.settings = nullptr;
  return 0;
}
