// The Linux command line on any arguments (the input split at NUL bytes), and the window-id and
// date texts on their own: no crash, and what a parse accepts is what it says.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "common/calendar_days.h"
#include "fuzz/fuzz_check.h"
#include "host/linux/command_line.h"

namespace {

void CheckWindowId(const std::string& text) {
  uint32_t id = 0;
  if (!ParseWindowId(text.c_str(), &id)) return;
  FUZZ_CHECK(id >= 1);
  // The same id written either way reads back as itself.
  char decimal[16], hex[16];
  std::snprintf(decimal, sizeof decimal, "%u", id);
  std::snprintf(hex, sizeof hex, "0x%x", id);
  uint32_t again = 0;
  FUZZ_CHECK(ParseWindowId(decimal, &again) && again == id);
  FUZZ_CHECK(ParseWindowId(hex, &again) && again == id);
}

void CheckCalendarText(const std::string& text) {
  CalendarTime t;
  if (!ParseCalendarText(text.c_str(), &t)) return;
  FUZZ_CHECK(t.month >= 0 && t.month <= 11);
  FUZZ_CHECK(t.day >= 1 && t.day <= DaysInMonth(t.year, t.month));
  FUZZ_CHECK(t.hour >= 0 && t.hour <= 23 && t.minute >= 0 && t.minute <= 59);
  FUZZ_CHECK(t.second >= 0 && t.second <= 59);
  FUZZ_CHECK(t.yearDay >= 0 && t.yearDay <= 365);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> words;
  size_t start = 0;
  while (start <= input.size() && words.size() < 64) {
    size_t end = input.find('\0', start);
    if (end == std::string::npos) end = input.size();
    words.push_back(input.substr(start, end - start));
    start = end + 1;
  }
  std::vector<const char*> argv = {"sorvane3d"};
  for (const std::string& w : words) argv.push_back(w.c_str());
  const LinuxCommand command = ParseLinuxCommand(static_cast<int>(argv.size()), argv.data());
  switch (command.mode) {
    case LinuxMode::WindowId:
    case LinuxMode::Preview:
      FUZZ_CHECK(command.windowId >= 1);
      break;
    case LinuxMode::Render:
      FUZZ_CHECK(!command.render.directory.empty());
      FUZZ_CHECK(command.render.frames >= 1 && command.render.every >= 1);
      FUZZ_CHECK(command.render.width >= 1 && command.render.height >= 1);
      FUZZ_CHECK(command.render.step > 0.0);
      break;
    case LinuxMode::Invalid:
    case LinuxMode::BadOption:
      FUZZ_CHECK(!command.error.empty());
      break;
    default:
      break;
  }
  for (const std::string& w : words) {
    CheckWindowId(w);
    CheckCalendarText(w);
  }
  return 0;
}
