// The option record and the one table of option names, defaults and ranges. The defaults live in
// the table alone: DefaultSettings() makes the record of them (a plain SaverSettings = 0 is zeros
// and empty texts).
//
// Every field keeps its registry value name in the table below ("NumLines", "Show Clock").
// Numbers load as stored, with no range check, so a hand-edited value can be anything; code that
// uses a number reads it through ValueInRange(), which applies the dialog's range to the stored
// DWORD read unsigned. Flags are bytes 0
// or 1; colour channels keep the low 8 bits of what was stored.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/color.h"

constexpr int kCountMessageMaxLength = 79;  // characters, without the terminating zero
constexpr int kPicturePathMaxLength = 259;
constexpr int kGlyphTextMaxLength = kCountMessageMaxLength;  // characters of "Glyph Text"

// "Glyph Set": which characters the rain writes, stored as the number of the choice (a DWORD,
// like every other choice in the store, so the one table's range clamps a hand-edited value).
enum GlyphSetChoice : int32_t {
  kGlyphSetCode = 0,  // the code glyphs, the default
  kGlyphSetDigits,
  kGlyphSetBinary,
  kGlyphSetHex,
  kGlyphSetDna,
  kGlyphSetLatin,
  kGlyphSetLettersDigits,
  kGlyphSetCustom,  // the characters of "Glyph Text"
};
constexpr int kGlyphSetCount = 8;

// A glyph set's name on the command line and in the settings page, and the dialogs' words for it.
struct GlyphSetName {
  const char* name;   // "code", "hex"
  const char* label;  // "Code glyphs", "Hexadecimal"
};
extern const GlyphSetName kGlyphSetNames[kGlyphSetCount];

// A character "Glyph Text" may hold: printable ASCII, 32..126.
bool IsGlyphTextCharacter(char c);
// Whether every byte of text is such a character (the empty text too).
bool IsGlyphText(const std::string& text);

// How the full-screen saver covers several monitors ("Monitor Mode", stored as these numbers):
// one rain over the whole virtual screen, one on the primary monitor, or each monitor a rain of
// its own. Without a stored "Monitor Mode", "Attempt Stretch" says span (on) or primary (off).
enum class MonitorMode : uint8_t { Span = 0, Primary = 1, EachMonitor = 2 };

struct SaverSettings {
  int32_t numLines = 0;
  int32_t pictureScale = 0;
  int32_t glyphSize = 0;
  int32_t fallSpeed = 0;
  uint8_t sidewaysMotion = 0;
  uint8_t forwardMotion = 0;
  int32_t forwardSpeed = 0;
  uint8_t wantPics = 0;
  uint8_t twoDMode = 0;
  uint8_t threeDPics = 0;
  uint8_t col1R = 0, col1G = 0, col1B = 0;
  uint8_t col2R = 0, col2G = 0, col2B = 0;
  uint8_t bgcR = 0, bgcG = 0, bgcB = 0;
  uint8_t showClock = 0;
  uint8_t twelveHourClock = 0;
  uint8_t codeRotation = 0;
  uint8_t attemptStretch = 0;
  uint8_t greenOnly = 0;
  uint8_t mouseControl = 0;
  int32_t picDelay = 0;
  uint8_t showCountdown = 0;
  int32_t countToYear = 0;
  int32_t countToMonth = 0;  // 0 = January
  int32_t countToDay = 0;
  std::string countMessage;
  uint8_t showMyPics = 0;
  uint8_t showOnlyMyPics = 0;
  uint8_t filenameCaptions = 0;
  int32_t maxFps = 0;                  // frames a second at most, 0 = no limit
  int32_t monitorMode = 0;             // a MonitorMode; read through ChosenMonitorMode
  uint8_t overlaysOnEveryMonitor = 0;  // each monitor's rain its own clock and banner
  int32_t glyphSet = 0;                // GlyphSetChoice
  std::string glyphText;    // the custom set's characters; a repeat makes one more frequent
  uint8_t calm = 0;         // less motion; a run is also calm when the system asks for it
  uint8_t burnInGuard = 0;  // the clock and banner move a little now and then
  int32_t batteryFps = 0;   // frames a second at most on battery or battery saver, 0 = as mains
  int32_t blankAfterMinutes = 0;  // black and nothing else after this long, 0 = never
  uint8_t softwareSavings = 0;    // 30 frames a second at most on a software renderer
  uint8_t reducedRain = 0;        // the rain at most 1080 lines high there (host/reduced_rain.h)
  std::string picturePath;        // ends with the path separator once loaded

  ColorF backgroundColor;  // derived from "BGCR", "BGCG", "BGCB"
};

extern SaverSettings& gSettings;  // starts as DefaultSettings(); a member of gProcess

enum class OptionKind : uint8_t { Number, Flag, ColorChannel, Text };

// One stored value. Exactly one of the member pointers is set, according to the kind.
struct OptionInfo {
  const char* name;  // the registry value name, also the settings-file key
  OptionKind kind;
  int32_t defaultValue;
  int32_t minValue;  // the dialog's range; for flags 0..1, for colours 0..255
  int32_t maxValue;
  int32_t SaverSettings::*number;
  uint8_t SaverSettings::*byte;
  std::string SaverSettings::*text;
  const char* defaultText;  // texts only; "Picture Path" defaults to the current directory
  // Added since the first release: written only when it differs from its default or the store
  // holds it already, so that a store in which the user never changed it stays as it was.
  bool storedWhenChanged = false;
};

// In load order. "Picture Path" is last.
extern const OptionInfo kOptions[];
extern const int kOptionCount;

// Value names compare as the registry compares them: ASCII letters in either case.
bool SameOptionName(const char* a, const char* b);
const OptionInfo* FindOption(const char* name);  // null when there is no such value

// A number as the saver uses it: the stored value brought into the dialog's range, so that a
// hand-edited "NumLines" of 2^31 or a "GlyphSize" of 0 cannot exhaust memory or divide by zero.
// The stored 32 bits are read as the DWORD the registry holds, unsigned: 2^31..2^32-1 (and a
// negative number written in the settings file, which is the same bits) give the range's top.
int32_t ValueInRange(const SaverSettings& settings, int32_t SaverSettings::*field);

// "Monitor Mode" as used: the stored number brought into range.
inline MonitorMode ChosenMonitorMode(const SaverSettings& settings) {
  return static_cast<MonitorMode>(ValueInRange(settings, &SaverSettings::monitorMode));
}

// "CountToDay" as the countdown uses it: 1..the length of "CountToMonth" (used, 0..11).
int32_t UsedCountToDay(const SaverSettings& settings);

// A number, flag or colour channel as the record keeps it: numbers as they are, flags 0 or 1
// (any non-zero value is on), colour channels their low 8 bits. Texts are left alone.
void SetOptionValue(const OptionInfo& option, int32_t value, SaverSettings* settings);

// Every value at its default from kOptions ("Picture Path" empty, the background colour derived).
SaverSettings DefaultSettings();

// Every value back to its default; "Picture Path" is left alone (the dialog's reset).
void ResetToDefaults(SaverSettings* settings);

// How a command-line flag gives its stored value(s), in xscreensaver's style: one word for the
// flag, its value (if any) as the next word.
enum class FlagStyle : uint8_t {
  Number,  // --numlines 800
  OnOff,   // --clock stores 1, --no-clock stores 0
  Color,   // --color '#00ff00': the option named and the two channels after it in kOptions
  Date,    // --count-to 2027-01-01: the year option, then month (0 = January) and day after it
  Text,    // --message TEXT
  Choice,  // --glyph-set hex: the stored number of one of ChoiceNames
};

// The command line's name for each stored value, derived from kOptions: defaults and ranges are
// the table's. Every option is reached by exactly one flag.
struct OptionFlag {
  const char* flag;    // without dashes, e.g. "numlines"; OnOff flags also take "no-" before it
  const char* option;  // the value name (the first of three for Color and Date)
  FlagStyle style;
  const char* valueName;  // what --help calls the value ("N", "#RRGGBB"); empty for OnOff
  const char* help;       // one line for --help and the man page
};

extern const OptionFlag kOptionFlags[];
extern const int kOptionFlagCount;

// A Choice flag's names, in the order of the numbers they store ("span", "primary", "each"), and
// the number of a name (ASCII case aside), or -1.
std::vector<const char*> ChoiceNames(const OptionFlag& flag);
int FindChoice(const OptionFlag& flag, const char* name);

// The flag for a word without its dashes ("clock", "no-clock"); *on tells which of an OnOff
// flag's two forms it was. Null when there is no such flag.
const OptionFlag* FindOptionFlag(const char* word, bool* on);
