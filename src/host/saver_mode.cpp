/*
 * Turns the command line into a SaverCommand in one forward pass: the pointer skips blanks and
 * switch signs, one letter picks the mode, and the settings and preview letters read on for a
 * window handle. Text left over after that is ignored, so "/s junk" still means full screen.
 */
#include "host/saver_mode.h"

#include <cctype>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Decimal digits at p; false when there are none or the number does not fit 64 bits.
bool ReadDecimal(const char* p, uint64_t* value) {
  if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
  uint64_t result = 0;
  for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) {
    const uint64_t digit = static_cast<uint64_t>(*p - '0');
    // Tested before multiplying, so the sum cannot wrap: 18446744073709551615 still passes, while
    // the same number ending in 6 is refused.
    if (result > (UINT64_MAX - digit) / 10) return false;
    result = result * 10 + digit;
  }
  *value = result;
  return true;
}

}  // namespace

SaverCommand ParseSaverCommand(const char* arguments) {
  SaverCommand command;
  const char* p = arguments ? arguments : "";
  while (IsBlank(*p) || *p == '-' || *p == '/') ++p;

  const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
  if (letter == '\0') {
    command.mode = SaverMode::Configure;
    command.owner = DialogOwner::None;
    return command;
  }
  ++p;
  switch (letter) {
    case 's':
      command.mode = SaverMode::FullScreen;
      break;
    case 'c':
      command.mode = SaverMode::Configure;
      command.owner = DialogOwner::Foreground;
      // ReadDecimal writes nothing on failure, so "c:" or "c:x" leaves window at 0 and the owner
      // Foreground.
      if (*p == ':' && ReadDecimal(p + 1, &command.window)) {
        command.owner = DialogOwner::Given;
        command.hasWindow = true;
      }
      break;
    case 'p':
    case 'l':
      command.mode = SaverMode::Preview;
      while (IsBlank(*p)) ++p;
      command.hasWindow = ReadDecimal(p, &command.window);
      break;
    case 'a':
      command.mode = SaverMode::ChangePassword;
      break;
    default:
      command.mode = SaverMode::Invalid;
      break;
  }
  return command;
}
