#include "settings/saver_settings.h"

#include <cstring>

#include "common/month_lengths.h"

namespace {

using S = SaverSettings;

constexpr OptionInfo Number(const char* name, int32_t def, int32_t lo, int32_t hi,
                            int32_t S::*field) {
  return {name, OptionKind::Number, def, lo, hi, field, nullptr, nullptr, nullptr};
}
constexpr OptionInfo Flag(const char* name, int32_t def, uint8_t S::*field) {
  return {name, OptionKind::Flag, def, 0, 1, nullptr, field, nullptr, nullptr};
}
constexpr OptionInfo Channel(const char* name, int32_t def, uint8_t S::*field) {
  return {name, OptionKind::ColorChannel, def, 0, 255, nullptr, field, nullptr, nullptr};
}
constexpr OptionInfo Text(const char* name, int32_t maxLength, const char* def,
                          std::string S::*field) {
  return {name, OptionKind::Text, 0, 0, maxLength, nullptr, nullptr, field, def};
}

// An option added since the first release (OptionInfo::storedWhenChanged).
constexpr OptionInfo Added(OptionInfo option) {
  option.storedWhenChanged = true;
  return option;
}

}  // namespace

const OptionInfo kOptions[] = {
    Number("NumLines", 500, 100, 1500, &S::numLines),
    Number("PictureScale", 100, 100, 300, &S::pictureScale),
    Number("GlyphSize", 20, 10, 40, &S::glyphSize),
    Number("FallSpeed", 40, 0, 150, &S::fallSpeed),
    Flag("SidewaysMotion", 0, &S::sidewaysMotion),
    Flag("ForwardMotion", 1, &S::forwardMotion),
    Number("ForwardSpeed", 20, 10, 65, &S::forwardSpeed),
    Flag("WantPics", 1, &S::wantPics),
    Flag("2DMode", 0, &S::twoDMode),
    Flag("3D Pics", 0, &S::threeDPics),
    Channel("Col1R", 0, &S::col1R),
    Channel("Col1G", 178, &S::col1G),
    Channel("Col1B", 0, &S::col1B),
    Channel("Col2R", 0, &S::col2R),
    Channel("Col2G", 255, &S::col2G),
    Channel("Col2B", 178, &S::col2B),
    Channel("BGCR", 0, &S::bgcR),
    Channel("BGCG", 0, &S::bgcG),
    Channel("BGCB", 0, &S::bgcB),
    Flag("Show Clock", 0, &S::showClock),
    Flag("12Hr Clock", 0, &S::twelveHourClock),
    Flag("Code Rotation", 1, &S::codeRotation),
    Flag("Attempt Stretch", 1, &S::attemptStretch),
    Flag("Green Only", 0, &S::greenOnly),
    Flag("Mouse Control", 0, &S::mouseControl),
    Number("PicDelay", 60, 0, 120, &S::picDelay),
    Flag("Show Countdown", 1, &S::showCountdown),
    Number("CountToYear", 2003, 1900, 9999, &S::countToYear),
    Number("CountToMonth", 10, 0, 11, &S::countToMonth),
    Number("CountToDay", 7, 1, 31, &S::countToDay),
    Text("CountMessage", kCountMessageMaxLength, "The battle concludes in...", &S::countMessage),
    Flag("Show My Pics", 0, &S::showMyPics),
    Flag("Show Only My Pics", 0, &S::showOnlyMyPics),
    Flag("Filename Captions", 1, &S::filenameCaptions),
    Number("MaxFPS", 40, 0, 240, &S::maxFps),
    // A new install (nothing stored) gives each monitor its own rain; a stored record without
    // this value keeps what its "Attempt Stretch" meant (LoadSettings). So it is always
    // written: left out at its default, the next load would read the record's "Attempt Stretch".
    Number("Monitor Mode", 2, 0, 2, &S::monitorMode),
    Added(Flag("Overlays On Every Monitor", 0, &S::overlaysOnEveryMonitor)),
    Added(Number("Glyph Set", kGlyphSetCode, 0, kGlyphSetCount - 1, &S::glyphSet)),
    Added(Text("Glyph Text", kGlyphTextMaxLength, "", &S::glyphText)),
    Added(Flag("Calm", 0, &S::calm)),
    Added(Flag("Burn-In Guard", 1, &S::burnInGuard)),
    Added(Number("Battery FPS", 20, 0, 240, &S::batteryFps)),
    Added(Number("Blank After Minutes", 0, 0, 1440, &S::blankAfterMinutes)),
    Added(Flag("Software Renderer Savings", 1, &S::softwareSavings)),
    // Off by default: on llvmpipe stretching the picture costs more than the smaller rain saves.
    Added(Flag("Reduced Rain Resolution", 0, &S::reducedRain)),
    Text("Picture Path", kPicturePathMaxLength, nullptr, &S::picturePath),
};
const int kOptionCount = static_cast<int>(sizeof(kOptions) / sizeof(kOptions[0]));

const OptionFlag kOptionFlags[] = {
    {"numlines", "NumLines", FlagStyle::Number, "N", "strands of glyphs"},
    {"glyph-size", "GlyphSize", FlagStyle::Number, "N", "size of the glyphs"},
    {"fall-speed", "FallSpeed", FlagStyle::Number, "N", "range of the strands' fall speeds"},
    {"forward", "ForwardMotion", FlagStyle::OnOff, "", "strands move towards the viewer"},
    {"forward-speed", "ForwardSpeed", FlagStyle::Number, "N", "tenths of a unit a second"},
    {"sideways", "SidewaysMotion", FlagStyle::OnOff, "", "strands drift sideways"},
    {"rotate", "Code Rotation", FlagStyle::OnOff, "", "the camera turns around the rain"},
    {"2d", "2DMode", FlagStyle::OnOff, "", "flat rain, a wall of columns"},
    {"color", "Col1R", FlagStyle::Color, "#RRGGBB", "colour of the glyphs"},
    {"highlight", "Col2R", FlagStyle::Color, "#RRGGBB", "colour of the leading glyphs"},
    {"background", "BGCR", FlagStyle::Color, "#RRGGBB", "colour behind the rain"},
    {"green-only", "Green Only", FlagStyle::OnOff, "", "pictures drawn in the glyph colour"},
    {"clock", "Show Clock", FlagStyle::OnOff, "", "the large clock over the rain"},
    {"12h", "12Hr Clock", FlagStyle::OnOff, "", "the clock counts 12 hours"},
    {"countdown", "Show Countdown", FlagStyle::OnOff, "", "the countdown banner"},
    {"count-to", "CountToYear", FlagStyle::Date, "YYYY-MM-DD", "the day the countdown ends"},
    {"message", "CountMessage", FlagStyle::Text, "TEXT", "the countdown's message"},
    {"pictures", "WantPics", FlagStyle::OnOff, "", "pictures surface through the rain"},
    {"my-pictures", "Show My Pics", FlagStyle::OnOff, "", "also the pictures of the folder"},
    {"only-my-pictures", "Show Only My Pics", FlagStyle::OnOff, "",
     "only the pictures of the folder"},
    {"picture-folder", "Picture Path", FlagStyle::Text, "DIR", "the folder of your pictures"},
    {"captions", "Filename Captions", FlagStyle::OnOff, "", "file names as captions"},
    {"picture-delay", "PicDelay", FlagStyle::Number, "SECONDS", "time between pictures"},
    {"picture-scale", "PictureScale", FlagStyle::Number, "N", "pixels a cell, hundredths"},
    {"3d-pictures", "3D Pics", FlagStyle::OnOff, "", "pictures stand out in depth"},
    {"stretch", "Attempt Stretch", FlagStyle::OnOff, "", "span every monitor, with -s"},
    {"monitor-mode", "Monitor Mode", FlagStyle::Choice, "MODE",
     "-s, a bare -root, --render: span (one rain over every monitor), primary (the primary "
     "only), each (each its own)"},
    {"overlays-everywhere", "Overlays On Every Monitor", FlagStyle::OnOff, "",
     "the clock and banner on every monitor's rain"},
    {"mouse", "Mouse Control", FlagStyle::OnOff, "", "the mouse turns the scene, in -s, -window"},
    {"max-fps", "MaxFPS", FlagStyle::Number, "N", "frames a second at most, 0 = no limit"},
    {"glyph-set", "Glyph Set", FlagStyle::Choice, "NAME", "the characters the rain writes"},
    {"glyph-text", "Glyph Text", FlagStyle::Text, "TEXT", "the characters of --glyph-set custom"},
    {"calm", "Calm", FlagStyle::OnOff, "",
     "less motion: no flicker, a slower fall, no camera sweep, pictures faded in"},
    {"burn-in-guard", "Burn-In Guard", FlagStyle::OnOff, "",
     "the clock and banner move a little each minute"},
    {"battery-fps", "Battery FPS", FlagStyle::Number, "N",
     "frames a second at most on battery or battery saver, 0 = as on mains"},
    {"blank-after", "Blank After Minutes", FlagStyle::Number, "MINUTES",
     "black and nothing else after this long, 0 = never"},
    {"software-savings", "Software Renderer Savings", FlagStyle::OnOff, "",
     "on a software renderer: 30 frames a second at most"},
    {"reduced-rain", "Reduced Rain Resolution", FlagStyle::OnOff, "",
     "on a software renderer: the rain at most 1080 lines high, scaled up"},
};
const int kOptionFlagCount = static_cast<int>(sizeof(kOptionFlags) / sizeof(kOptionFlags[0]));

const GlyphSetName kGlyphSetNames[kGlyphSetCount] = {
    {"code", "Code glyphs"},         {"digits", "Digits"},      {"binary", "Binary"},
    {"hex", "Hexadecimal"},          {"dna", "DNA (A C G T)"},  {"latin", "Latin capitals"},
    {"alnum", "Letters and digits"}, {"custom", "Custom text"},
};

std::vector<const char*> ChoiceNames(const OptionFlag& flag) {
  if (SameOptionName(flag.option, "Monitor Mode")) return {"span", "primary", "each"};
  std::vector<const char*> names;  // "Glyph Set"
  for (const GlyphSetName& set : kGlyphSetNames) names.push_back(set.name);
  return names;
}

int FindChoice(const OptionFlag& flag, const char* name) {
  const std::vector<const char*> names = ChoiceNames(flag);
  for (size_t i = 0; i < names.size(); ++i) {
    if (SameOptionName(names[i], name)) return static_cast<int>(i);
  }
  return -1;
}

bool IsGlyphTextCharacter(char c) {
  const unsigned char b = static_cast<unsigned char>(c);
  return b >= 32 && b <= 126;
}

bool IsGlyphText(const std::string& text) {
  for (char c : text) {
    if (!IsGlyphTextCharacter(c)) return false;
  }
  return true;
}

const OptionFlag* FindOptionFlag(const char* word, bool* on) {
  const bool negated = std::strncmp(word, "no-", 3) == 0;
  for (const OptionFlag& flag : kOptionFlags) {
    if (std::strcmp(word, flag.flag) == 0) {
      *on = true;
      return &flag;
    }
    if (negated && flag.style == FlagStyle::OnOff && std::strcmp(word + 3, flag.flag) == 0) {
      *on = false;
      return &flag;
    }
  }
  return nullptr;
}

bool SameOptionName(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    const char x = (*a >= 'A' && *a <= 'Z') ? static_cast<char>(*a + 32) : *a;
    const char y = (*b >= 'A' && *b <= 'Z') ? static_cast<char>(*b + 32) : *b;
    if (x != y) return false;
  }
  return *a == '\0' && *b == '\0';
}

const OptionInfo* FindOption(const char* name) {
  for (const OptionInfo& option : kOptions) {
    if (SameOptionName(option.name, name)) return &option;
  }
  return nullptr;
}

namespace {

// A stored number is a DWORD, 0..4294967295, as the registry holds it and its editors show it;
// the record keeps its 32 bits. Every range starts at 0 or above, so reading the bits unsigned
// puts 2^31..2^32-1 (and a negative number in the file, the same bits) above the range.
int32_t Clamped(int32_t stored, int32_t low, int32_t high) {
  const uint32_t value = static_cast<uint32_t>(stored);
  if (value < static_cast<uint32_t>(low)) return low;
  if (value > static_cast<uint32_t>(high)) return high;
  return stored;
}

}  // namespace

int32_t ValueInRange(const SaverSettings& settings, int32_t SaverSettings::*field) {
  for (const OptionInfo& option : kOptions) {
    if (option.number == field) return Clamped(settings.*field, option.minValue, option.maxValue);
  }
  return settings.*field;
}

int32_t UsedCountToDay(const SaverSettings& settings) {
  const int32_t month = ValueInRange(settings, &SaverSettings::countToMonth);
  return Clamped(settings.countToDay, 1, MonthLengths[month]);
}

void SetOptionValue(const OptionInfo& option, int32_t value, SaverSettings* settings) {
  switch (option.kind) {
    case OptionKind::Number:
      settings->*option.number = value;
      break;
    case OptionKind::Flag:
      settings->*option.byte = value != 0;
      break;
    case OptionKind::ColorChannel:
      settings->*option.byte = static_cast<uint8_t>(value & 0xFF);
      break;
    case OptionKind::Text:
      break;
  }
}

SaverSettings DefaultSettings() {
  SaverSettings s;
  for (const OptionInfo& option : kOptions) {
    if (option.kind == OptionKind::Text) {
      s.*option.text = option.defaultText != nullptr ? option.defaultText : "";
    } else {
      SetOptionValue(option, option.defaultValue, &s);
    }
  }
  s.backgroundColor = ColorFromBytes(s.bgcR, s.bgcG, s.bgcB);
  return s;
}

void ResetToDefaults(SaverSettings* settings) {
  const std::string folder = settings->picturePath;
  *settings = DefaultSettings();
  settings->picturePath = folder;
}
