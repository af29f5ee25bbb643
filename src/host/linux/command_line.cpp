/*
 * Turns the argument words into one LinuxCommand and builds the text of --help. ParseLinuxCommand
 * walks the words once and gathers what it sees in a ParseState; the mode is chosen after the last
 * word, because a bad setting value is fatal or just a warning depending on a mode that may come
 * later. Small readers check one value each and answer with false on failure. Setting values
 * become name and value strings in settingOverrides, in the order typed. Colour names wait in
 * colorNames with a position in that list, so ResolveColorNames has to run before settingOverrides
 * is changed.
 */
#include "host/linux/command_line.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/calendar_days.h"
#include "host/saver_mode.h"
#include "settings/linux/ini_store.h"
#include "settings/saver_settings.h"

namespace {

// Bounds both --frames and --every and fits an int, which the casts in ParseRenderOption rely on.
// The error texts spell the number out, so change them together.
constexpr int kMaxFrames = 1000000;
// Bounds --size, each monitor of --monitors and the whole layout's bounding rectangle. The
// messages repeat it as 8192.
constexpr int kMaxImageSide = 8192;
// Seconds a frame; the --step message repeats it as 3600.
constexpr double kMaxStep = 3600.0;

// A whole decimal number in [low, high].
bool ParseInteger(const char* text, int64_t low, int64_t high, int64_t* value) {
  // Testing the first character here refuses the empty string, which the loop below would accept
  // as 0, as well as signs and leading blanks.
  if (text == nullptr || *text < '0' || *text > '9') return false;
  int64_t result = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return false;
    result = result * 10 + (*p - '0');
    // Checked after each digit, so result is at most high before the next multiplication. With
    // high 4294967295 it can reach 42949672959 at most, far inside int64_t, however long the text
    // is.
    if (result > high) return false;
  }
  // The lower bound has to wait for the last digit: with low 10, the "1" of "12" is still too
  // small.
  if (result < low) return false;
  *value = result;
  return true;
}

// Exactly `digits` decimal digits at *p, advancing it.
bool ReadDigits(const char** p, int digits, int* value) {
  int result = 0;
  for (int i = 0; i < digits; ++i) {
    const char c = (*p)[i];
    // The terminating NUL fails this test too, so a short text ends the read there. On failure
    // neither *p nor *value has changed.
    if (c < '0' || c > '9') return false;
    result = result * 10 + (c - '0');
  }
  *p += digits;
  *value = result;
  return true;
}

// One or two decimal digits at *p, advancing it: a month or a day as people type them.
bool ReadShortNumber(const char** p, int* value) {
  if (**p < '0' || **p > '9') return false;
  // The second character is looked at only once the first is known to be a digit, so this never
  // reads past the end. "1-1" takes one digit, "12" takes two, and "123" takes "12" and leaves the
  // "3" for the caller to refuse.
  const int digits = (*p)[1] >= '0' && (*p)[1] <= '9' ? 2 : 1;
  return ReadDigits(p, digits, value);
}

// Steps over c if it is next; otherwise leaves *p where it was, so calls can be chained with &&.
bool Expect(const char** p, char c) {
  if (**p != c) return false;
  ++*p;
  return true;
}

// The keyword must be passed with its single dash. "--root" is compared from its second dash,
// while "---root" still has two left and does not match. The whole word has to be equal, so
// "-window" does not catch "-window-id".
bool IsModeKeyword(const char* arg, const char* keyword) {
  // xscreensaver spells its options with one dash; two are accepted too.
  if (arg[0] == '-' && arg[1] == '-') ++arg;
  return std::strcmp(arg, keyword) == 0;
}

// What the words have said so far. The modes are separate flags instead of one value, so that
// conflicts and precedence can be judged when all words are known, whatever their order.
struct ParseState {
  LinuxCommand command;
  bool help = false;
  bool root = false;
  bool windowId = false;
  bool ownWindow = false;
  bool wayland = false;
  bool render = false;
  // Set as soon as a word reaches the letter branch, so a second such word is refused.
  bool letterMode = false;
  // Means something only when letterMode is set and the loop has finished without refusing.
  LinuxMode letter = LinuxMode::Invalid;
  const char* firstRenderOption = nullptr;  // a render option, to refuse it without --render
  // Bad setting values, kept until the mode tells whether they are errors or warnings.
  std::vector<std::string> badValues;
};

// Starts from a fresh LinuxCommand, so overrides, window id and render options parsed before the
// mistake are not passed on.
LinuxCommand Fail(LinuxMode mode, const std::string& error) {
  LinuxCommand command;
  command.mode = mode;
  command.error = error;
  return command;
}

// xscreensaver's settings tool wraps a long command line at blanks even inside quotes, so a
// value reaches us with the break's padding, tabs and indentation in it. A run of blanks that
// holds a tab, CR or LF is such a break and reads as one space; plain runs of spaces stay.
std::string JoinWrappedText(const char* text) {
  std::string result;
  for (const char* p = text; *p != '\0';) {
    if (*p != ' ' && *p != '\t' && *p != '\n' && *p != '\r') {
      result += *p++;
      continue;
    }
    const char* run = p;
    bool wrapped = false;
    // Consumes the whole run and notes whether it holds anything but spaces. "a \t\n  b" becomes
    // "a b", while "a  b" keeps both of its spaces.
    for (; *p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'; ++p) wrapped |= *p != ' ';
    // A break at the start or end of the text also becomes one space; it is not trimmed away.
    if (wrapped) result += ' ';
    else result.append(run, p);
  }
  return result;
}

// A value for one stored option, checked as the store will read it; false with the error set.
bool CheckStoredValue(const OptionInfo& option, const std::string& value, const std::string& what,
                      std::string* error) {
  // Receives the parsed number only to be dropped: the value stays a string in the overrides. The
  // option's minimum and maximum are not compared here.
  uint32_t number = 0;
  if (option.kind != OptionKind::Text && !ParseStoredNumber(value, &number)) {
    *error = what + ": \"" + value + "\" is not a 32-bit decimal number";
    return false;
  }
  // Counts bytes, so UTF-8 text outside ASCII reaches the limit with fewer characters. Callers
  // pass text already joined by JoinWrappedText, so the padding of a line break does not count.
  if (option.kind == OptionKind::Text && value.size() > 258) {
    *error = what + ": the text is longer than 258 bytes";
    return false;
  }
  return true;
}

bool ParseSetting(const char* text, std::pair<std::string, std::string>* setting,
                  std::string* error) {
  // The first '=' splits the word, so a value may hold more of them: "A=b=c" sets A to "b=c".
  const char* equals = std::strchr(text, '=');
  if (equals == nullptr) {
    *error = std::string("--set wants NAME=VALUE, not \"") + text + "\"";
    return false;
  }
  // Setting names can contain spaces, so a wrapped command line may break inside a name as well as
  // inside a value.
  const std::string name = JoinWrappedText(std::string(text, equals).c_str());
  // The override is stored under the table's option->name, not under the text that was typed.
  const OptionInfo* option = FindOption(name.c_str());
  if (option == nullptr) {
    *error = "--set: there is no setting named \"" + name + "\"";
    return false;
  }
  // Only text gets its line breaks joined. A number is passed on exactly as typed, and
  // ParseStoredNumber decides whether blanks in it are acceptable.
  const std::string value =
      option->kind == OptionKind::Text ? JoinWrappedText(equals + 1) : std::string(equals + 1);
  if (!CheckStoredValue(*option, value, "--set " + name, error)) return false;
  *setting = {option->name, value};
  return true;
}

// The flag named by a word of one or two dashes ("-clock", "--no-clock"), or null.
const OptionFlag* FindFlagWord(const char* arg, bool* on) {
  if (arg[0] != '-') return nullptr;
  const char* word = arg[1] == '-' ? arg + 2 : arg + 1;
  // Null for "-", "--" and words with three dashes; the caller then tries its later branches.
  return *word != '-' && *word != '\0' ? FindOptionFlag(word, on) : nullptr;
}

// One hex digit's value, or -1.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "#RRGGBB" or "#RGB", the '#' optional (either case), into three channels 0..255.
bool ParseHexColor(const char* text, int channels[3]) {
  if (text[0] == '#') ++text;
  const size_t length = std::strlen(text);
  if (length != 3 && length != 6) return false;
  // Digits per channel, 1 or 2. The length test above keeps every index in the loops inside the
  // string.
  const int digits = static_cast<int>(length / 3);
  for (int c = 0; c < 3; ++c) {
    int value = 0;
    for (int d = 0; d < digits; ++d) {
      const int digit = HexDigit(text[c * digits + d]);
      // Channels before the bad digit may already be written, so callers must use the array only
      // after true.
      if (digit < 0) return false;
      value = value * 16 + digit;
    }
    // A single digit stands for itself doubled, and 17 is 0x11: "#f80" gives 255, 136, 0, the same
    // as "#ff8800".
    channels[c] = digits == 1 ? value * 17 : value;
  }
  return true;
}

// A typed value without the blanks around it.
std::string TrimBlanks(const char* text) {
  const char* blanks = " \t\r\n";
  const std::string value = text;
  const size_t first = value.find_first_not_of(blanks);
  // Empty or all blank. Without this return, substr would be given npos as its start and throw.
  if (first == std::string::npos) return std::string();
  return value.substr(first, value.find_last_not_of(blanks) - first + 1);
}

// A choice flag's names, "code, digits, ..., custom".
std::string ChoiceNamesText(const OptionFlag& flag) {
  std::string text;
  const std::vector<const char*> names = ChoiceNames(flag);
  for (size_t i = 0; i < names.size(); ++i) text += std::string(i > 0 ? ", " : "") + names[i];
  return text;
}

// The stored values a flag gives, appended to command->settingOverrides (a colour name to
// command->colorNames); false with the error set.
bool ParseFlagValue(const OptionFlag& flag, bool on, const char* given, const std::string& word,
                    LinuxCommand* command, std::string* error) {
  std::vector<std::pair<std::string, std::string>>* overrides = &command->settingOverrides;
  const char* value = given;
  // Used without a null test, so each flag's option name must exist in the option table.
  const OptionInfo* option = FindOption(flag.option);
  // This makes the table's order part of the contract: red, green, blue and year, month, day must
  // stay adjacent, because first[1] and first[2] are used directly.
  const OptionInfo* first = option;  // Color and Date: this one and the next two in the table
  switch (flag.style) {
    case FlagStyle::OnOff:
      // The value is ignored here; the spelling of the flag, with or without "no-", has already
      // decided on.
      overrides->push_back({option->name, on ? "1" : "0"});
      return true;
    case FlagStyle::Number:
      if (!CheckStoredValue(*option, value, word, error)) return false;
      overrides->push_back({option->name, value});
      return true;
    case FlagStyle::Text: {
      // Joined before both checks, so a tab or newline from a wrapped line has become a space by
      // the time the glyph test asks for printable characters.
      const std::string text = JoinWrappedText(value);
      if (!CheckStoredValue(*option, text, word, error)) return false;
      // As the dialogs refuse them: each character of the custom glyphs is printable ASCII.
      if (option->text == &SaverSettings::glyphText && !IsGlyphText(text)) {
        *error = word + " takes printable ASCII characters only (space to ~), not \"" + text + "\"";
        return false;
      }
      overrides->push_back({option->name, text});
      return true;
    }
    case FlagStyle::Color: {
      const std::string text = TrimBlanks(given);
      int channels[3];
      if (!ParseHexColor(text.c_str(), channels)) {
        // Not hex: a name for the X server, unless it was meant as hex.
        if (text.empty() || text[0] == '#') {
          *error = word + " wants a colour as #RRGGBB, RRGGBB, #RGB or a colour name, not \"" +
                   given + "\"";
          return false;
        }
        // The current length of the overrides marks where the three values belong, so order still
        // decides between repeated settings. A name given after two overrides gets index 2 and
        // will land behind them, but before a third.
        command->colorNames.push_back({word, text, first->name, overrides->size()});
        return true;
      }
      for (int c = 0; c < 3; ++c) {
        overrides->push_back({first[c].name, std::to_string(channels[c])});
      }
      return true;
    }
    case FlagStyle::Choice: {
      // The typed name is stored as its number in the choice list; a negative result means that no
      // name matched.
      const int choice = FindChoice(flag, TrimBlanks(given).c_str());
      if (choice < 0) {
        *error = word + " wants one of " + ChoiceNamesText(flag) + ", not \"" + given + "\"";
        return false;
      }
      overrides->push_back({option->name, std::to_string(choice)});
      return true;
    }
    case FlagStyle::Date: {
      const std::string text = TrimBlanks(given);
      const char* p = text.c_str();
      // The chain of readers stops at the first mismatch. The final test for the terminator
      // refuses anything after the day, such as "2027-1-123".
      int year = 0, month = 0, day = 0;
      // Day first or month first cannot be told apart, so only the year-first order is read.
      const bool read = ReadDigits(&p, 4, &year) && Expect(&p, '-') &&
                        ReadShortNumber(&p, &month) && Expect(&p, '-') &&
                        ReadShortNumber(&p, &day) && *p == '\0';
      // The year range comes from the table. The month is tested before DaysInMonth is called,
      // because || stops early and that call takes a month counted from 0.
      if (!read || year < first[0].minValue || year > first[0].maxValue || month < 1 ||
          month > 12 || day < 1 || day > DaysInMonth(year, month - 1)) {
        *error = word + " wants a real date as YYYY-MM-DD, years " +
                 std::to_string(first[0].minValue) + " to " + std::to_string(first[0].maxValue) +
                 ", not \"" + value + "\"";
        return false;
      }
      overrides->push_back({first[0].name, std::to_string(year)});
      // Stored months count from 0, so 2027-1-1 becomes the values "2027", "0" and "1".
      overrides->push_back({first[1].name, std::to_string(month - 1)});
      overrides->push_back({first[2].name, std::to_string(day)});
      return true;
    }
  }
  // Each case above returns, so this is reached only by a style outside the enumeration, and then
  // no error text is set.
  return false;
}

// A render option's value; false with the error set.
bool ParseRenderOption(const std::string& option, const char* value, RenderOptions* render,
                       std::string* error) {
  // Numbers are parsed into a local first and copied to render only when in range, so a refused
  // value leaves the earlier one in place.
  int64_t number = 0;
  if (option == "--frames") {
    if (ParseInteger(value, 1, kMaxFrames, &number)) {
      render->frames = static_cast<int>(number);
      return true;
    }
    *error = "--frames wants a whole number from 1 to 1000000";
  } else if (option == "--every") {
    if (ParseInteger(value, 1, kMaxFrames, &number)) {
      render->every = static_cast<int>(number);
      return true;
    }
    *error = "--every wants a whole number from 1 to 1000000";
  } else if (option == "--seed") {
    // The full range of uint32_t. The int64_t in between is what lets 4294967295 pass without
    // wrapping.
    if (ParseInteger(value, 0, 4294967295LL, &number)) {
      render->seed = static_cast<uint32_t>(number);
      return true;
    }
    *error = "--seed wants a whole number from 0 to 4294967295";
  } else if (option == "--size") {
    const char* x = std::strchr(value, 'x');
    int64_t w = 0, h = 0;
    // Splits at the first lowercase 'x'. The width is copied out because ParseInteger accepts
    // nothing after the digits; for the same reason "640x480x2" fails on its second half. Neither
    // side is stored unless both are valid.
    if (x != nullptr && ParseInteger(std::string(value, x).c_str(), 1, kMaxImageSide, &w) &&
        ParseInteger(x + 1, 1, kMaxImageSide, &h)) {
      render->width = static_cast<int>(w);
      render->height = static_cast<int>(h);
      return true;
    }
    *error = "--size wants WIDTHxHEIGHT, each from 1 to 8192";
  } else if (option == "--step") {
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an old value would
    // look like a failure.
    errno = 0;
    const double step = std::strtod(value, &end);
    // end != value refuses text without a number and *end refuses anything after one. strtod also
    // reads "inf" and "nan", hence the isfinite test.
    if (errno == 0 && end != value && *end == '\0' && std::isfinite(step) && step > 0.0 &&
        step <= kMaxStep) {
      render->step = step;
      return true;
    }
    *error = "--step wants seconds a frame, more than 0 and at most 3600";
  } else if (option == "--time") {
    // On failure ParseCalendarText leaves startTime untouched and hasStartTime is not set.
    if (ParseCalendarText(value, &render->startTime)) {
      render->hasStartTime = true;
      return true;
    }
    *error = "--time wants a real date and time as \"YYYY-MM-DD HH:MM:SS\"";
  } else if (option == "--monitors") {
    if (ParseMonitorLayout(value, &render->monitors)) return true;
    *error =
        "--monitors wants monitors as WxH+X+Y, separated by commas (a '*' before the "
        "primary one), at most 16 within 8192x8192";
  } else if (option == "--mouse-script") {
    // Just the name is kept; the file is not opened here, so a missing one is not noticed at this
    // point.
    if (*value != '\0') {
      render->mouseScript = value;
      return true;
    }
    *error = "--mouse-script wants the file of mouse readings";
  }
  return false;
}

// Must list the same names as the branches of ParseRenderOption. A name only here would fail with
// an empty message, and a branch only there would not be reached. Two dashes are required, unlike
// for the modes and setting flags.
bool IsRenderOption(const std::string& option) {
  return option == "--frames" || option == "--size" || option == "--seed" || option == "--step" ||
         option == "--time" || option == "--every" || option == "--mouse-script" ||
         option == "--monitors";
}

// The settings' names, wrapped at 78 columns.
std::string SettingNamesText() {
  std::string text;
  std::string line = " ";
  for (int i = 0; i < kOptionCount; ++i) {
    // Names with a space are shown in quotes, the way they have to be typed in a shell.
    const std::string name = std::strchr(kOptions[i].name, ' ') != nullptr
                                 ? std::string("\"") + kOptions[i].name + "\""
                                 : kOptions[i].name;
    // The extra 1 is the space put before each name. With 70 columns used, a name of 7 characters
    // still fits at 78, and one of 8 starts a new line.
    if (line.size() + 1 + name.size() > 78) {
      text += line + "\n";
      line = " ";
    }
    line += " " + name;
  }
  return text + line + "\n";
}

// The settings' flags, one a line: the flag and its value, what it does, the table's range and
// default.
std::string FlagsText() {
  std::string text;
  for (int i = 0; i < kOptionFlagCount; ++i) {
    const OptionFlag& flag = kOptionFlags[i];
    // For colours and dates this is the first of three adjacent table entries, as in
    // ParseFlagValue.
    const OptionInfo* first = FindOption(flag.option);
    std::string word = flag.style == FlagStyle::OnOff
                           ? std::string("--[no-]") + flag.flag
                           : std::string("--") + flag.flag + " " + flag.valueName;
    std::string about = flag.help;
    // The Number form is the longest: 15 fixed characters and three ints of at most 11 make 48,
    // plus the terminator.
    char buffer[64];
    switch (flag.style) {
      case FlagStyle::OnOff:
        about += first->defaultValue != 0 ? " (default on)" : " (default off)";
        break;
      case FlagStyle::Number:
        std::snprintf(buffer, sizeof(buffer), " (%d..%d, default %d)", first->minValue,
                      first->maxValue, first->defaultValue);
        about += buffer;
        break;
      case FlagStyle::Color:
        std::snprintf(buffer, sizeof(buffer), " (default #%02X%02X%02X)", first[0].defaultValue,
                      first[1].defaultValue, first[2].defaultValue);
        about += buffer;
        break;
      case FlagStyle::Date:
        // The table's month counts from 0, so 1 is added for the reader.
        std::snprintf(buffer, sizeof(buffer), " (default %04d-%02d-%02d)", first[0].defaultValue,
                      first[1].defaultValue + 1, first[2].defaultValue);
        about += buffer;
        break;
      case FlagStyle::Choice:
        // The default value indexes the list of names, so it must be a valid position in it. The
        // 24 spaces put the names under the help text: two of indent and 22 for the flag column.
        about += std::string(" (default ") + ChoiceNames(flag)[first->defaultValue] + "):\n" +
                 std::string(24, ' ') + ChoiceNamesText(flag);
        break;
      case FlagStyle::Text:
        about += first->defaultText != nullptr
                     ? std::string(" (default \"") + first->defaultText + "\")"
                     : std::string(" (default: the current folder)");
        break;
    }
    // Pads the flag to 22 columns, or by one space if it is longer: a word of 12 characters grows
    // to 22, one of 25 to 26, so flag and help never run together.
    word.resize(std::max<size_t>(word.size() + 1, 22), ' ');
    text += "  " + word + about + "\n";
  }
  return text;
}

}  // namespace

// Builds a new list by walking the old one and adding each name's three channels at its recorded
// position. Inserting into the existing list instead would shift the positions recorded for later
// names.
bool ResolveColorNames(
    LinuxCommand* command,
    const std::function<bool(const std::string& name, int channels[3])>& resolve) {
  if (command->colorNames.empty()) return true;
  std::vector<std::pair<std::string, std::string>> overrides;
  std::string error;
  size_t index = 0;
  // index lives outside the lambda and only moves forward. That works because the parser appends
  // names in order, so their positions never decrease; several names may share one. With one
  // colour name before a number flag and another after it, the positions are 0 and 1, and the
  // result is three channels, the number, three channels.
  auto addNamesAt = [&](size_t at) {
    for (; index < command->colorNames.size() && command->colorNames[index].overrideIndex == at;
         ++index) {
      const ColorName& name = command->colorNames[index];
      int channels[3];
      if (!resolve(name.name, channels)) {
        const std::string text =
            name.word +
            " wants a colour as #RRGGBB, RRGGBB, #RGB or a colour name; the X server "
            "knows no colour \"" +
            name.name + "\"";
        // A daemon gets a warning for each unknown name. Otherwise only the first is kept as the
        // error, though the remaining names are still looked up.
        if (command->daemon) command->warnings.push_back(text);
        else if (error.empty()) error = text;
        // No channels are added for this name, so an earlier override or the stored colour stays
        // in effect.
        continue;
      }
      const OptionInfo* first = FindOption(name.option);
      for (int c = 0; c < 3; ++c) {
        overrides.push_back({first[c].name, std::to_string(channels[c])});
      }
    }
  };
  for (size_t i = 0; i < command->settingOverrides.size(); ++i) {
    addNamesAt(i);
    overrides.push_back(command->settingOverrides[i]);
  }
  // Names typed after the last override have a position equal to the list's size, which the loop
  // does not reach.
  addNamesAt(command->settingOverrides.size());
  // Cleared on failure too, so a second call returns true at once; the caller has to act on the
  // first result.
  command->colorNames.clear();
  if (!error.empty()) {
    command->mode = LinuxMode::BadOption;
    command->error = error;
    return false;
  }
  command->settingOverrides = std::move(overrides);
  return true;
}

bool ParseWindowId(const char* text, uint32_t* id) {
  if (text == nullptr || *text == '\0') return false;
  uint64_t value = 0;
  const char* p = text;
  // Without the prefix the text is read as decimal, so "2a" is refused while "0x2a" is 42.
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    p += 2;
    if (*p == '\0') return false;
    for (; *p != '\0'; ++p) {
      const int digit = HexDigit(*p);
      if (digit < 0) return false;
      value = value * 16 + static_cast<uint64_t>(digit);
      // Checked at each digit, so value has at most 36 bits here and cannot overflow, however many
      // digits follow. The decimal branch does the same.
      if (value > 0xFFFFFFFFULL) return false;
    }
  } else {
    for (; *p != '\0'; ++p) {
      if (*p < '0' || *p > '9') return false;
      value = value * 10 + static_cast<uint64_t>(*p - '0');
      if (value > 0xFFFFFFFFULL) return false;
    }
  }
  // X uses id 0 for "no window", so "0" and "0x0" are refused although their digits are valid.
  if (value == 0) return false;  // None
  *id = static_cast<uint32_t>(value);
  return true;
}

bool ParseCalendarText(const char* text, CalendarTime* time) {
  if (text == nullptr) return false;
  const char* p = text;
  // Filled in a local and copied out at the end, so a bad text leaves *time as it was.
  CalendarTime t;
  int month = 0;
  if (!ReadDigits(&p, 4, &t.year) || !Expect(&p, '-') || !ReadShortNumber(&p, &month) ||
      !Expect(&p, '-') || !ReadShortNumber(&p, &t.day) || !Expect(&p, ' ') ||
      !ReadDigits(&p, 2, &t.hour) || !Expect(&p, ':') || !ReadDigits(&p, 2, &t.minute) ||
      !Expect(&p, ':') || !ReadDigits(&p, 2, &t.second) || *p != '\0') {
    return false;
  }
  // The month has to be checked before it goes to DaysInMonth as a month from 0. Year "0000" has
  // the right number of digits and is refused here.
  if (t.year < 1 || month < 1 || month > 12) return false;
  t.month = month - 1;
  if (t.day < 1 || t.day > DaysInMonth(t.year, t.month)) return false;
  // Upper limits are enough, because the digit readers cannot produce a negative number. A leap
  // second, 60, is refused.
  if (t.hour > 23 || t.minute > 59 || t.second > 59) return false;
  t.yearDay = DayOfYear(t.year, t.month, t.day);
  t.millisecond = 0;
  t.epochSeconds = 0;
  *time = t;
  return true;
}

// The order of the branches matters: the letter branch near the end takes any word starting with a
// dash or slash, so keywords, setting flags and render options must be tried first. Mode conflicts
// and queued bad values are settled after the loop.
LinuxCommand ParseLinuxCommand(int argc, const char* const* argv) {
  ParseState s;
  LinuxCommand& c = s.command;
  // A wrong word is refused in every mode, but a bad value seen before it is reported first
  // unless a daemon's mode has been seen.
  auto refuse = [&s](LinuxMode mode, const std::string& error) {
    if (!s.badValues.empty() && !s.root && !s.windowId) {
      return Fail(LinuxMode::BadOption, s.badValues.front());
    }
    return Fail(mode, error);
  };
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    const std::string a = arg;
    // Fresh for each word, so a "--no-" flag does not affect the ones after it.
    bool on = true;  // which form of an on/off flag
    // The option's value: the next word, or null at the end.
    auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };

    if (a == "--help" || a == "-help" || a == "-h") {
      // Does not return yet: the remaining words are still parsed, and a wrong one is refused even
      // with --help present.
      s.help = true;
    } else if (IsModeKeyword(arg, "-root")) {
      s.root = true;
    } else if (IsModeKeyword(arg, "-window-id")) {
      const char* value = next();
      // At the end of the line value is null, which ParseWindowId refuses, so the missing id needs
      // no test of its own. Preview writes the same field, but giving both modes is refused later.
      if (!ParseWindowId(value, &c.windowId)) {
        return refuse(LinuxMode::Invalid,
                      std::string("bad window id \"") + (value ? value : "") + "\" after " + a);
      }
      s.windowId = true;
    } else if (IsModeKeyword(arg, "-window")) {
      s.ownWindow = true;
    } else if (IsModeKeyword(arg, "-wayland")) {
      s.wayland = true;
    } else if (IsModeKeyword(arg, "-display")) {
      const char* value = next();
      if (value == nullptr) return refuse(LinuxMode::Invalid, a + " wants a display name");
      c.displayName = value;
    } else if (a == "--set") {
      const char* value = next();
      std::pair<std::string, std::string> setting;
      std::string error;
      if (value == nullptr) {
        // Queued instead of returned, because a -root or -window-id further on would turn this
        // into a warning.
        s.badValues.push_back("--set wants NAME=VALUE");
      } else if (!ParseSetting(value, &setting, &error)) {
        s.badValues.push_back(error);
      } else {
        c.settingOverrides.push_back(setting);
      }
    } else if (a == "--render") {
      const char* value = next();
      if (value == nullptr || *value == '\0') {
        // Returned directly and not through refuse, so it is reported ahead of bad setting values
        // seen earlier. The render options below do the same.
        return Fail(LinuxMode::BadOption, "--render wants the folder for the frames");
      }
      c.render.directory = value;
      s.render = true;
    } else if (IsModeKeyword(arg, "-fps")) {
      c.showFps = true;
    } else if (const OptionFlag* flag = FindFlagWord(arg, &on)) {
      // On/off flags take no word; the empty string just keeps them clear of the null test. Other
      // flags take the next word whatever it looks like, so a following "--clock" would be read as
      // the value.
      const char* value = flag->style == FlagStyle::OnOff ? "" : next();
      std::string error;
      if (value == nullptr) {
        s.badValues.push_back(a + " wants " + flag->valueName + " after it");
      } else if (!ParseFlagValue(*flag, on, value, a, &c, &error)) {
        s.badValues.push_back(error);
      }
    } else if (IsRenderOption(a)) {
      const char* value = next();
      std::string error;
      if (value == nullptr) return Fail(LinuxMode::BadOption, a + " wants a value");
      if (!ParseRenderOption(a, value, &c.render, &error)) {
        return Fail(LinuxMode::BadOption, error);
      }
      // Keeps the first one as typed, for the message after the loop; --render may legitimately
      // come later on the line.
      if (s.firstRenderOption == nullptr) s.firstRenderOption = arg;
    } else if (arg[0] == '-' || arg[0] == '/') {
      // The screen-saver letters: the first letter after dashes and slashes decides.
      const SaverCommand saver = ParseSaverCommand(arg);
      // Tested before the letter is looked at, so even the same mode twice, "-s -s", is refused.
      if (s.letterMode) return refuse(LinuxMode::Invalid, "more than one mode: " + a);
      s.letterMode = true;
      switch (saver.mode) {
        case SaverMode::FullScreen:
          s.letter = LinuxMode::FullScreen;
          break;
        case SaverMode::Configure:
          s.letter = LinuxMode::Configure;
          break;
        case SaverMode::Preview: {
          // The id may follow in the same word ("-p0x2a") or in the next one.
          const char* rest = arg;
          while (*rest == '-' || *rest == '/' || *rest == ' ') ++rest;
          // Relies on Preview having been recognised from the character right after the dashes and
          // slashes. "-p:0x2a" leaves "0x2a" here, and a plain "-p" leaves nothing, so the next
          // word is taken.
          ++rest;  // the letter
          while (*rest == ' ' || *rest == ':') ++rest;
          const char* id = *rest != '\0' ? rest : next();
          if (id == nullptr || *id == '\0') {
            return refuse(LinuxMode::Invalid, a + " wants the id of the preview window after it");
          }
          if (!ParseWindowId(id, &c.windowId)) {
            return refuse(LinuxMode::Invalid,
                          std::string("bad window id \"") + (id ? id : "") + "\" after " + a);
          }
          s.letter = LinuxMode::Preview;
          break;
        }
        case SaverMode::ChangePassword:
          return refuse(LinuxMode::Invalid, "there is no password dialog on Linux (" + a + ")");
        case SaverMode::Invalid:
          return refuse(LinuxMode::Invalid, "unknown mode or option " + a);
      }
    } else {
      return refuse(LinuxMode::Invalid, "unexpected argument \"" + a + "\"");
    }
  }

  if (s.help) {
    // Outside a daemon's mode a bad value wins over the help text. Help in turn is decided before
    // the mode count, so conflicting modes do not prevent it.
    if (!s.badValues.empty() && !s.root && !s.windowId) {
      return Fail(LinuxMode::BadOption, s.badValues.front());
    }
    c.mode = LinuxMode::Help;
    return c;
  }
  if (s.firstRenderOption != nullptr && !s.render) {
    return refuse(LinuxMode::Invalid, std::string(s.firstRenderOption) + " needs --render");
  }
  // -window-id wins over -root; any other pair of modes is a mistake.
  const int modes = (s.windowId || s.root ? 1 : 0) + (s.ownWindow ? 1 : 0) + (s.wayland ? 1 : 0) +
                    (s.render ? 1 : 0) + (s.letterMode ? 1 : 0);
  if (modes > 1) return refuse(LinuxMode::Invalid, "more than one mode on the command line");
  // Offscreen there is no X server to know the colour names.
  if (s.render) {
    // More than one mode has already been refused, so --render cannot be combined with a daemon's
    // mode and these entries become errors below. They go behind earlier bad values, and the first
    // in the list is the one reported.
    for (const ColorName& name : c.colorNames) {
      s.badValues.push_back(name.word + " \"" + name.name +
                            "\": colour names need the X display; give #RRGGBB with --render");
    }
    c.colorNames.clear();
  }
  // The variable matters only together with -p; -root and -window-id count as a daemon without it.
  const char* daemonWindow = std::getenv("XSCREENSAVER_WINDOW");
  c.daemon = s.root || s.windowId ||
             (daemonWindow != nullptr && *daemonWindow != '\0' && s.letter == LinuxMode::Preview);
  if (c.daemon) {
    c.warnings = s.badValues;
  } else if (!s.badValues.empty()) {
    // Only the first bad value is named; a daemon gets the whole list as warnings.
    return Fail(LinuxMode::BadOption, s.badValues.front());
  }
  // Testing this before root is what gives -window-id its precedence.
  if (s.windowId) {
    c.mode = LinuxMode::WindowId;
  } else if (s.root) {
    c.mode = LinuxMode::Root;
  } else if (s.ownWindow) {
    c.mode = LinuxMode::OwnWindow;
  } else if (s.wayland) {
    c.mode = LinuxMode::Wayland;
  } else if (s.render) {
    // Compared here because the two options may come in either order. The defaults count too:
    // "--every 400" alone is refused against 300 frames, as no frame number would be a multiple of
    // 400.
    if (c.render.every > c.render.frames) {
      return Fail(LinuxMode::BadOption, "--every must not exceed --frames");
    }
    c.mode = LinuxMode::Render;
    c.render.showFps = c.showFps;
  } else if (s.letterMode) {
    // The letter is set by now, since the switch returned for each case that does not set one.
    c.mode = s.letter;
  } else {
    c.mode = LinuxMode::Configure;  // no mode at all, as on Windows: the settings
  }
  return c;
}

namespace {

// A place's offset, "+N", "-N" or "+-N"; false when there is none.
bool ReadOffset(const char** p, int64_t* offset) {
  // Works on a copy of the position, so a failed read does not move *p.
  const char* q = *p;
  if (*q != '+' && *q != '-') return false;
  bool negative = *q == '-';
  ++q;
  // The second sign is accepted only after a '+': "+-1280" and "-1280" both give -1280, while
  // "--1280" finds no digits and is refused.
  if (!negative && *q == '-') {
    negative = true;
    ++q;
  }
  const char* digits = q;
  while (*q >= '0' && *q <= '9') ++q;
  // Five digits at most, which keeps left + w within 99999 + 8192 and so well inside int32_t.
  if (q == digits || q - digits > 5) return false;
  *offset = std::strtoll(std::string(digits, q).c_str(), nullptr, 10);
  if (negative) *offset = -*offset;
  *p = q;
  return true;
}

}  // namespace

bool ParseMonitorLayout(const char* text, std::vector<MonitorDescription>* monitors) {
  constexpr size_t kMaxMonitors = 16;
  std::vector<MonitorDescription> parsed;
  bool marked = false;
  const char* p = text;
  while (true) {
    MonitorDescription m;
    if (*p == '*') {
      if (marked) return false;  // one primary
      m.primary = marked = true;
      ++p;
    }
    const char* end = p;
    while (*end != '\0' && *end != ',') ++end;
    // Cut out as its own string, so the search for 'x' cannot run on into the next monitor. An
    // empty item, from empty text or a trailing comma, has no 'x' and is refused.
    const std::string item(p, end);
    const char* q = item.c_str();
    const char* x = std::strchr(q, 'x');
    if (x == nullptr) return false;
    // Finds the end of the height, where the offsets begin: in "1920x1080+0+0" it stops at "+0+0".
    const char* sign = x + 1;
    while (*sign >= '0' && *sign <= '9') ++sign;
    int64_t w = 0, h = 0, left = 0, top = 0;
    // The order matters: the height is read up to sign before the two ReadOffset calls move it on,
    // left first and then top. What remains must be the end of the item.
    if (!ParseInteger(std::string(q, x).c_str(), 1, kMaxImageSide, &w) ||
        !ParseInteger(std::string(x + 1, sign).c_str(), 1, kMaxImageSide, &h) ||
        !ReadOffset(&sign, &left) || !ReadOffset(&sign, &top) || *sign != '\0') {
      return false;
    }
    // Right and bottom lie one past the last pixel: "1080x1920+1920+0" gives left 1920, top 0,
    // right 3000, bottom 1920.
    m.rect = ScreenRect{static_cast<int32_t>(left), static_cast<int32_t>(top),
                        static_cast<int32_t>(left + w), static_cast<int32_t>(top + h)};
    parsed.push_back(m);
    // Tested after the push, so sixteen pass and the seventeenth fails.
    if (parsed.size() > kMaxMonitors) return false;
    if (*end == '\0') break;
    p = end + 1;
  }
  // The loop ends normally only after at least one push, so parsed[0] exists.
  ScreenRect bounds = parsed[0].rect;
  for (const MonitorDescription& m : parsed) {
    bounds.left = std::min(bounds.left, m.rect.left);
    bounds.top = std::min(bounds.top, m.rect.top);
    bounds.right = std::max(bounds.right, m.rect.right);
    bounds.bottom = std::max(bounds.bottom, m.rect.bottom);
  }
  // Gaps between monitors count as well. "1920x1080+0+0,*1080x1920+1920+0" spans 3000x1920 and
  // passes; two small monitors placed 9000 apart do not.
  if (bounds.right - bounds.left > kMaxImageSide || bounds.bottom - bounds.top > kMaxImageSide) {
    return false;
  }
  // Together with the refusal of a second '*', this leaves exactly one primary in the result.
  if (!marked) parsed[0].primary = true;
  *monitors = parsed;
  return true;
}

// The mode and render texts are written by hand, so their defaults, such as 300 frames or
// 1280x720, must be kept equal to those in RenderOptions. The setting flags and names come from
// the tables through FlagsText and SettingNamesText and follow them without edits here.
std::string LinuxUsageText() {
  return "Usage: sorvane3d [MODE] [SETTINGS]... [--fps] [-display NAME]\n"
         "\n"
         "Modes:\n"
         "  -root                 draw into the window in $XSCREENSAVER_WINDOW (hex 0x... or\n"
         "                        decimal), else into the root window; ends on SIGTERM\n"
         "  -window-id ID         draw into the window ID (hex 0x... or decimal); wins over -root\n"
         "  -window               an ordinary 1280x720 window; Escape, q or closing it ends it\n"
         "  -s                    full screen; any key, click or mouse movement ends it (with\n"
         "                        \"Mouse Control\" the mouse and its two buttons turn the scene)\n"
         "                        (on a Wayland desktop whose compositor has the layer shell,\n"
         "                        as --wayland)\n"
         "  --wayland             full screen on every output of $WAYLAND_DISPLAY: a layer\n"
         "                        surface each (sway, Hyprland, KDE), else a full-screen window\n"
         "                        each (GNOME, Weston); any key, click or movement ends it\n"
         "  -p ID                 preview into the window ID: no overlays, no mouse control\n"
         "  -c                    the settings dialog (GTK 3; needs a display)\n"
         "  --render DIR          render frames offscreen, no X server, to DIR/frame-NNNNN.png\n"
         "                        (NNNNN: the frame's number, from 00001):\n"
         "      --frames N        frames to render (default 300)\n"
         "      --size WxH        image size in pixels (default 1280x720)\n"
         "      --seed S          seed of the random generator (default 1)\n"
         "      --step SECONDS    time between frames (default 1/30)\n"
         "      --time \"YYYY-MM-DD HH:MM:SS\"  the calendar at the start (default: now)\n"
         "      --every K         write only frames K, 2K, 3K, ... (default 1)\n"
         "      --monitors WxH+X+Y,...  a monitor layout, drawn in the chosen --monitor-mode\n"
         "                        into one image of the layout's bounding size (instead of\n"
         "                        --size); the first monitor is the primary, or the one with\n"
         "                        a '*' before it: --monitors 1920x1080+0+0,*1080x1920+1920+0\n"
         "      --mouse-script FILE  mouse readings by frame, for \"Mouse Control\": lines\n"
         "                        FRAME[-LAST] DX DY [WHEEL [BUTTONS]], fail STEP, lose FRAME\n"
         "                        (without it the mouse is still)\n"
         "  --help                this text\n"
         "With no mode, -c.\n"
         "\n"
         "Settings are read from $XDG_CONFIG_HOME/sorvane3d/settings.ini (else\n"
         "~/.config/sorvane3d/settings.ini), group [Sorvane3D], one NAME=VALUE a line.\n"
         "These options override them for this run (one dash or two, the value as the next word;\n"
         "--no-clock is the opposite of --clock), e.g.\n"
         "  sorvane3d --root --numlines 800 --clock --color '#ff8000'\n" +
         FlagsText() +
         "  --fps                 the frame rate in a corner; on stderr llvmpipe's threads, and "
         "the\n"
         "                        rate chosen and why whenever it changes\n"
         "  --set NAME=VALUE      any setting by its name in the file; repeat it for more\n"
         "Names for --set (quote those with spaces):\n" +
         SettingNamesText() +
         "Colours also as RRGGBB, #RGB, RGB or an X11 colour name (not with --render); dates\n"
         "also without leading zeros (2027-1-1).\n"
         "For --set, flags are 0 or 1, colours 0..255, CountToMonth counts from 0 = January.\n"
         "\n"
         "Exit status: 0 normally, 1 when the window or its OpenGL surface cannot be made or\n"
         "the settings dialog finds no display, 2 for a bad option value, 255 for an unknown\n"
         "mode or option or a bad window id. Under a daemon (-root, -window-id) a bad setting\n"
         "value is only named on stderr and ignored.\n"
         "\n"
         "Mesa's software renderer (llvmpipe) draws with LP_NUM_THREADS threads. Unless it is\n"
         "set, the saver sets it by the screen's pixels: 2 up to 1280x800, 4 up to 3840x1080\n"
         "(1920x1080 and 2560x1440 included), one a processor up to 16 above, never more than\n"
         "the processors; up to 3840x1080 that holds the frame rate on fewer cores than\n"
         "llvmpipe's default of one thread a processor.\n";
}
