// The settings file's text on any bytes, read and merged by the portable INI text module as the
// file store does it, in memory: load, save, load gives the same settings, a second save the
// same bytes, and every line that is not one of our values survives the save byte for byte and
// in order. (The file itself, its atomic replace and its temporary files, are the unit tests'.)
#include <cstdint>
#include <string>
#include <vector>

#include "common/platform.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_platform.h"
#include "settings/linux/ini_store.h"
#include "settings/saver_settings.h"
#include "settings/settings_store.h"
#include "unit/ini_text_store.h"

namespace {

bool SameSettings(const SaverSettings& a, const SaverSettings& b) {
  for (int i = 0; i < kOptionCount; ++i) {
    const OptionInfo& o = kOptions[i];
    if (o.number != nullptr && a.*o.number != b.*o.number) return false;
    if (o.byte != nullptr && a.*o.byte != b.*o.byte) return false;
    if (o.text != nullptr && a.*o.text != b.*o.text) return false;
  }
  return true;
}

std::vector<std::string> Lines(std::string text) {
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// A line the save may rewrite or drop: an option's "Name=value" (any group: the harness does not
// track groups, so it checks less than the store keeps, never more).
bool LooksLikeOurValue(const std::string& line) {
  const size_t equals = line.find('=');
  if (equals == std::string::npos) return false;
  size_t begin = 0, end = equals;
  while (begin < end && (line[begin] == ' ' || line[begin] == '\t')) ++begin;
  while (end > begin && (line[end - 1] == ' ' || line[end - 1] == '\t')) --end;
  return FindOption(line.substr(begin, end - begin).c_str()) != nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SetUpFuzzPlatform();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The store reads the first 1 MiB; leave room for our values under it.
  if (size > kSettingsFileReadLimit / 2) return 0;
  IniTextStore store;
  store.text.assign(reinterpret_cast<const char*>(data), size);
  gPlatform.settings = &store;

  gSettings = SaverSettings{};
  LoadSettings();
  const SaverSettings first = gSettings;
  FUZZ_CHECK(SaveSettings());
  const std::string saved = store.text;

  gSettings = SaverSettings{};
  LoadSettings();
  FUZZ_CHECK(SameSettings(gSettings, first));
  FUZZ_CHECK(SaveSettings());
  FUZZ_CHECK(store.text == saved);

  // Never drop what is not ours: the other lines, in order, byte for byte.
  const std::vector<std::string> out = Lines(saved);
  size_t next = 0;
  for (const std::string& line : Lines(std::string(reinterpret_cast<const char*>(data), size))) {
    if (LooksLikeOurValue(line)) continue;
    while (next < out.size() && out[next] != line) ++next;
    FUZZ_CHECK(next < out.size());
    ++next;
  }
  gPlatform.settings = nullptr;
  return 0;
}
