/*
 * Holds the settings dialog's logic apart from its drawing: tables describe the controls, and the
 * front end behind dialog->ui shows them. StartConfigDialog loads the settings and fills the
 * controls; after that DialogCommand and StepScrollSetting change the settings record as the user
 * acts. Text and digit fields are read when the user confirms, and a failed check of one keeps the
 * dialog open. Many controls are tied to their setting by a member pointer, which also leads to
 * the option's range and default. After a change that an enable rule reads, ApplyEnableRules must
 * run again.
 */
#include "settings/config_dialog.h"

#include "common/color.h"
#include "common/month_lengths.h"
#include "common/platform.h"
#include "settings/settings_store.h"

const char* const kNoPicturesCaption = "Can't find any picture files!";
const char* const kNoPicturesText =
    "There are no JPG, GIF or BMP files in the directory you selected!";
// The two folder notes are shown in the dialog through ShowFolderNote, not in a message box, so
// they do not interrupt the user.
const char* const kFolderMissingNote = "folder not found now";
const char* const kFolderEmptyNote = "no pictures in it now";
const char* const kDateErrorCaption = "Error";
const char* const kInvalidDateText = "Please enter a valid date!";
const char* const kInvalidYearText = "Please enter a valid year!";
const char* const kInvalidMonthText = "Please enter a valid month! (1-12)";
const char* const kInvalidDayText = "Please enter a valid day of the month!";
const char* const kInvalidGlyphTextCaption = "Error";
const char* const kInvalidGlyphText =
    "Please enter only printable ASCII characters as custom glyphs! (letters, digits, "
    "punctuation and spaces; no accents or other symbols)";
const char* const kInvalidBlankAfterCaption = "Error";
const char* const kInvalidBlankAfterText =
    "Please enter the minutes before the screen goes black, from 0 (never) to 1440!";
const char* const kSaveFailedCaption = "Sorvane 3D";
const char* const kSaveFailedAdvice =
    "The dialog stays open: press OK to try again, or Cancel to close it without saving.";

namespace {

using S = SaverSettings;
using K = DialogControlKind;
using E = EnableRule;

// For controls without a setting of their own in the table. Both member pointers stay null, so
// code must look at the kind before following one.
constexpr DialogControl Control(int id, K kind, DialogRect rect, const char* role, E enabled) {
  return {id, kind, rect, role, enabled, nullptr, nullptr};
}
// The flag pointer is what DialogCommand inverts on a click, so a check box in a table needs no
// case in its switch.
constexpr DialogControl Check(int id, DialogRect rect, const char* role, E enabled,
                              uint8_t S::*flag) {
  return {id, K::CheckBox, rect, role, enabled, flag, nullptr};
}
// Several kinds share a number pointer: a scroll bar and the value text that reads it out name the
// same setting, which is how ShowValueTexts matches them.
constexpr DialogControl Numeric(int id, K kind, DialogRect rect, const char* role, E enabled,
                                int32_t S::*number) {
  return {id, kind, rect, role, enabled, nullptr, number};
}

}  // namespace

// One row per control of the main dialog: id, kind, rectangle, role, enable rule and, where it has
// one, the setting it edits. Filling, clicking and scrolling look the setting up here. A new
// scroll bar also needs an entry in kScrollFillOrder and an option that gives its range.
const DialogControl kDialogControls[] = {
    Control(kDialogConfirm, K::DefaultButton, {12, 205, 70, 14}, "confirm", E::Always),
    Control(kDialogCancel, K::PushButton, {87, 205, 70, 14}, "cancel", E::Always),
    Check(kDialogShowClock, {175, 5, 8, 8}, "show the clock", E::Always, &S::showClock),
    Check(kDialog12HrClock, {175, 15, 8, 8}, "12-hour mode", E::ShowClock, &S::twelveHourClock),
    Check(kDialogShowCountdown, {175, 26, 8, 8}, "show the countdown", E::Always,
          &S::showCountdown),
    Check(kDialogAttemptStretch, {249, 10, 8, 8}, "stretch across all monitors", E::Always,
          &S::attemptStretch),
    Check(kDialogBurnInGuard, {301, 49, 8, 8}, "move the clock and banner against burn-in",
          E::Always, &S::burnInGuard),
    Control(kDialogCountMessage, K::TextEdit, {177, 47, 120, 12}, "countdown message",
            E::ShowCountdown),
    Numeric(kDialogCountDay, K::DigitsEdit, {200, 70, 21, 12}, "countdown day", E::ShowCountdown,
            &S::countToDay),
    Numeric(kDialogCountMonth, K::DigitsEdit, {254, 70, 21, 12}, "countdown month, 1..12",
            E::ShowCountdown, &S::countToMonth),
    Numeric(kDialogCountYear, K::DigitsEdit, {304, 70, 26, 12}, "countdown year", E::ShowCountdown,
            &S::countToYear),
    Control(kDialog2DMode, K::RadioButton, {175, 89, 9, 8}, "2D mode", E::Always),
    Control(kDialog3DMode, K::RadioButton, {175, 102, 9, 8}, "3D mode", E::Always),
    Check(kDialogMouseControl, {273, 90, 8, 8}, "mouse-controlled rotation", E::Not2D,
          &S::mouseControl),
    Check(kDialogCodeRotation, {273, 102, 8, 8}, "3D code rotation", E::Not2D, &S::codeRotation),
    Numeric(kDialogGlyphSize, K::ScrollBar, {178, 126, 85, 11}, "glyph size, small to big",
            E::Always, &S::glyphSize),
    Numeric(kDialogNumLines, K::ScrollBar, {272, 126, 85, 11}, "line density, low to very high",
            E::Always, &S::numLines),
    Check(kDialogForwardMotion, {175, 151, 8, 8}, "forward movement", E::Not2D, &S::forwardMotion),
    Numeric(kDialogForwardSpeed, K::ScrollBar, {272, 158, 85, 11}, "forward speed, slow to fast",
            E::Not2DForwardMotion, &S::forwardSpeed),
    Check(kDialogSidewaysMotion, {175, 163, 8, 8}, "sideways movement", E::Not2D,
          &S::sidewaysMotion),
    Numeric(kDialogFallSpeed, K::ScrollBar, {177, 185, 85, 11}, "fall speed, slow to fast",
            E::Always, &S::fallSpeed),
    Check(kDialogCalm, {272, 182, 8, 8}, "calm, less motion", E::Always, &S::calm),
    Control(kDialogNormalColour, K::ColourSwatch, {269, 199, 40, 15}, "normal colour", E::Always),
    Control(kDialogHighlightColour, K::ColourSwatch, {315, 199, 40, 15}, "highlight colour",
            E::Always),
    Check(kDialogWantPics, {175, 210, 8, 8}, "display pictures", E::Always, &S::wantPics),
    Check(kDialog3DPics, {175, 223, 8, 8}, "3D picture mode", E::Not2DWantPics, &S::threeDPics),
    Control(kDialogBackgroundColour, K::ColourSwatch, {325, 217, 30, 15}, "background colour",
            E::Always),
    Control(kDialogDefaultColours, K::PushButton, {270, 236, 85, 14}, "default colours", E::Always),
    Numeric(kDialogPictureScale, K::ScrollBar, {178, 242, 85, 11},
            "picture scale, full size to one third", E::WantPics, &S::pictureScale),
    Numeric(kDialogPicDelay, K::ScrollBar, {272, 261, 85, 11}, "picture delay, shorter to longer",
            E::WantPics, &S::picDelay),
    Check(kDialogGreenOnly, {175, 273, 8, 8}, "pictures without colour", E::WantPics,
          &S::greenOnly),
    Check(kDialogShowMyPics, {10, 222, 8, 8}, "show my own pictures", E::WantPics, &S::showMyPics),
    Check(kDialogFilenameCaptions, {9, 237, 8, 8}, "file names as captions", E::WantPicsShowMyPics,
          &S::filenameCaptions),
    Check(kDialogShowOnlyMyPics, {101, 222, 8, 8}, "only my own pictures", E::WantPicsShowMyPics,
          &S::showOnlyMyPics),
    Control(kDialogPictureFolder, K::PushButton, {9, 255, 160, 14}, "picture folder",
            E::WantPicsShowMyPics),
    Control(kDialogRestoreSettings, K::PushButton, {47, 273, 85, 14}, "restore settings",
            E::Always),
    Numeric(kDialogGlyphSet, K::ChoiceList, {12, 104, 70, 12}, "glyph set", E::Always,
            &S::glyphSet),
    Control(kDialogGlyphText, K::TextEdit, {87, 104, 70, 12}, "custom glyphs", E::CustomGlyphs),
    Numeric(kDialogMaxFps, K::ScrollBar, {12, 130, 145, 11}, "frame rate limit, none to 240",
            E::Always, &S::maxFps),
    Numeric(kDialogMaxFpsValue, K::ValueText, {72, 121, 85, 8}, "frame rate limit's value",
            E::Always, &S::maxFps),
    Numeric(kDialogBatteryFps, K::ScrollBar, {52, 162, 105, 11},
            "frame rate limit on battery, as on mains to 240", E::Always, &S::batteryFps),
    Numeric(kDialogBatteryFpsValue, K::ValueText, {12, 153, 145, 8},
            "frame rate limit on battery's value", E::Always, &S::batteryFps),
    Numeric(kDialogBlankAfter, K::DigitsEdit, {56, 177, 26, 12}, "minutes before black, 0 never",
            E::Always, &S::blankAfterMinutes),
    Check(kDialogSoftwareSavings, {12, 193, 8, 8}, "lighter drawing on a software renderer",
          E::Always, &S::softwareSavings),
    Control(kDialogBackground, K::Picture, {0, 0, 371, 295}, "background", E::Always),
};
const int kDialogControlCount =
    static_cast<int>(sizeof(kDialogControls) / sizeof(kDialogControls[0]));

// Kept apart from the main table, though FindDialogControl and ApplyEnableRules go through both.
// The check box loop in FillDialogControls covers the main table alone, so ShowMonitorChoice sets
// the check box listed here.
const DialogControl kMonitorDialogControls[] = {
    Control(kDialogMonitorEach, K::RadioButton, {0, 0, 0, 0}, "each monitor its own rain",
            E::Always),
    Control(kDialogMonitorSpan, K::RadioButton, {0, 0, 0, 0}, "one rain across all monitors",
            E::Always),
    Control(kDialogMonitorPrimary, K::RadioButton, {0, 0, 0, 0}, "the primary monitor only",
            E::Always),
    Check(kDialogOverlaysEverywhere, {0, 0, 0, 0}, "clock and countdown on every monitor",
          E::EachMonitor, &S::overlaysOnEveryMonitor),
};
const int kMonitorDialogControlCount =
    static_cast<int>(sizeof(kMonitorDialogControls) / sizeof(kMonitorDialogControls[0]));

namespace {

constexpr int kPageStep = 10;
constexpr uint8_t kCustomBlue = 178;

// The order in which FillDialogControls sets the scroll bars.
constexpr int kScrollFillOrder[] = {kDialogPictureScale, kDialogNumLines,     kDialogGlyphSize,
                                    kDialogFallSpeed,    kDialogForwardSpeed, kDialogPicDelay,
                                    kDialogMaxFps,       kDialogBatteryFps};

// Gives the position in dialog->choosers as well as the case for the colour functions. An id that
// is neither the normal nor the highlight swatch counts as the background.
int SwatchIndex(int swatchId) {
  switch (swatchId) {
    case kDialogNormalColour:
      return 0;
    case kDialogHighlightColour:
      return 1;
    default:
      return 2;
  }
}

// Finds an option's range and default by comparing member pointers. Callers here use the result
// without a null test, so a number they pass must have its row in kOptions.
const OptionInfo* OptionOfNumber(int32_t S::*number) {
  for (int i = 0; i < kOptionCount; ++i) {
    if (kOptions[i].number == number) return &kOptions[i];
  }
  return nullptr;
}

// The value texts that read out the number of scroll bar `number` (all of them when null): the
// frame-rate limits, on mains and on battery.
void ShowValueTexts(ConfigDialog* dialog, int32_t S::*number) {
  // The text shows the value brought into range, so it agrees with the scroll bar even when the
  // stored number is outside.
  for (const DialogControl& control : kDialogControls) {
    if (control.kind != K::ValueText || (number != nullptr && control.number != number)) continue;
    dialog->ui->SetText(control.id,
                        ValueTextOf(control.id, ValueInRange(*dialog->settings, control.number)));
  }
}

void ApplyEnableRules(ConfigDialog* dialog) {
  for (const DialogControl* table : {kDialogControls, kMonitorDialogControls}) {
    // Inside the loop the table is a plain pointer that no longer knows its length, so the
    // matching count is chosen by address.
    const int count = table == kDialogControls ? kDialogControlCount : kMonitorDialogControlCount;
    for (int i = 0; i < count; ++i) {
      // These controls are left alone, as no setting can change their state.
      if (table[i].enabled == E::Always) continue;
      dialog->ui->Enable(table[i].id, ControlEnabled(*dialog->settings, table[i].enabled));
    }
  }
}

// The radio button of each monitor mode, in MonitorMode's order.
constexpr int kMonitorModeButtons[] = {kDialogMonitorSpan, kDialogMonitorPrimary,
                                       kDialogMonitorEach};

void ShowMonitorChoice(ConfigDialog* dialog) {
  const int chosen = static_cast<int>(ChosenMonitorMode(*dialog->settings));
  // The loop index doubles as the mode's number, so kMonitorModeButtons must keep MonitorMode's
  // order. Setting all three buttons clears the earlier choice.
  for (int mode = 0; mode < 3; ++mode) {
    dialog->ui->SetCheck(kMonitorModeButtons[mode], mode == chosen);
  }
  dialog->ui->SetCheck(kDialogOverlaysEverywhere, dialog->settings->overlaysOnEveryMonitor != 0);
}

void ChooseMonitorMode(ConfigDialog* dialog, int button) {
  SaverSettings& s = *dialog->settings;
  for (int mode = 0; mode < 3; ++mode) {
    if (kMonitorModeButtons[mode] != button) continue;
    // The position of the button in the array is the value stored. Span and Primary also set
    // attemptStretch to 1 or 0; the third mode leaves it as it was.
    s.monitorMode = mode;
    if (mode == static_cast<int>(MonitorMode::Span)) s.attemptStretch = 1;
    if (mode == static_cast<int>(MonitorMode::Primary)) s.attemptStretch = 0;
  }
  ApplyEnableRules(dialog);
}

void InvertFlag(ConfigDialog* dialog, uint8_t S::*flag) {
  // The new state comes from the record and not from the control, so the two must agree from the
  // moment the dialog is filled. A stored value such as 5 counts as on and becomes 0, then 1 on
  // the next click.
  dialog->settings->*flag = dialog->settings->*flag ? 0 : 1;
}

void SetDefaultColours(ConfigDialog* dialog) {
  const SaverSettings defaults = DefaultSettings();
  for (int swatch : {kDialogNormalColour, kDialogHighlightColour, kDialogBackgroundColour}) {
    // Going through SetSwatchColour keeps backgroundColor in step with the three background bytes.
    SetSwatchColour(dialog->settings, swatch, SwatchColour(defaults, swatch));
  }
  dialog->ui->RepaintSwatches();
}

void ChooseSwatchColour(ConfigDialog* dialog, int swatchId) {
  // There is one record per swatch, refilled before each use so that the chooser opens on the
  // present colour.
  ColourChooserRecord* record = &dialog->choosers[SwatchIndex(swatchId)];
  FillColourChooser(*dialog->settings, swatchId, record);
  Rgb chosen;
  // A cancelled choice returns before anything in the settings changes.
  if (!dialog->ui->ChooseColour(*record, &chosen)) return;
  SetSwatchColour(dialog->settings, swatchId, chosen);
  dialog->ui->RepaintSwatches();
}

// The folder's note, while "My pictures" would use the folder.
void UpdateFolderNote(ConfigDialog* dialog) {
  const SaverSettings& s = *dialog->settings;
  // The call is made even with the option off, and then with an empty note, so that an earlier
  // note is replaced.
  dialog->ui->ShowFolderNote(s.showMyPics ? FolderNoteText(CheckPictureFolder(s.picturePath))
                                          : std::string());
}

// The folder button's caption and its note: a stored folder that is gone or empty now is shown
// as it is, and stays until the user chooses another.
void ShowPictureFolder(ConfigDialog* dialog) {
  dialog->ui->SetText(kDialogPictureFolder, dialog->settings->picturePath);
  UpdateFolderNote(dialog);
}

void BrowsePictureFolder(ConfigDialog* dialog) {
  std::string folder;
  // The test for an empty name also protects folder.back() below, which needs at least one
  // character.
  if (!dialog->ui->BrowseFolder(&folder) || folder.empty()) return;
  const char separator = gPlatform.files->PathSeparator();
  if (folder.back() != separator) folder.push_back(separator);
  dialog->settings->picturePath = folder;
  ShowPictureFolder(dialog);
}

void EndConfigDialog(ConfigDialog* dialog, int result) {
  // The outcome is recorded before the front end is told to close, so it can already be read
  // during that call.
  dialog->ended = true;
  dialog->result = result;
  dialog->ui->EndDialog(result);
}

// Reads a digits field into its setting at once (adding offset), then checks its range. False
// after the message (notNumberText, or rangeText outside the range) when it fails.
bool ReadNumberField(ConfigDialog* dialog, int id, int64_t offset, int64_t minimum, int64_t maximum,
                     const char* caption, const char* notNumberText, const char* rangeText) {
  uint32_t entered = 0;
  // A field that does not parse leaves its setting as it was; one that parses is stored below even
  // if its range is then refused.
  if (!ParseDialogNumber(dialog->ui->GetText(id), &entered)) {
    dialog->ui->ShowMessage(caption, notNumberText);
    return false;
  }
  // Signed 64-bit arithmetic lets the offset go below zero: with an offset of -1, an entered 12
  // gives 11 and an entered 0 gives -1.
  const int64_t value = static_cast<int64_t>(entered) + offset;
  dialog->settings->*FindDialogControl(id)->number = static_cast<int32_t>(value);
  // Tests the 64-bit value and not the stored one. An entry of 4294967295 is therefore compared as
  // that large number and cannot pass as the -1 its low 32 bits would mean.
  if (value < minimum || value > maximum) {
    dialog->ui->ShowMessage(caption, rangeText);
    return false;
  }
  return true;
}

bool ReadDateField(ConfigDialog* dialog, int id, int64_t offset, int64_t minimum, int64_t maximum,
                   const char* rangeText) {
  return ReadNumberField(dialog, id, offset, minimum, maximum, kDateErrorCaption, kInvalidDateText,
                         rangeText);
}

void Confirm(ConfigDialog* dialog) {
  SaverSettings& s = *dialog->settings;
  // A warning only: the option is saved off and the other checks go on.
  if (s.showMyPics && !FolderHasPictures(s.picturePath)) {
    // The flag and the check box are cleared together, because a later click inverts the flag and
    // would otherwise leave the two opposed. The enable rules and the note depend on the flag, so
    // they follow.
    s.showMyPics = 0;
    dialog->ui->SetCheck(kDialogShowMyPics, false);
    ApplyEnableRules(dialog);
    UpdateFolderNote(dialog);
    dialog->ui->ShowMessage(kNoPicturesCaption, kNoPicturesText);
  }
  // Stored before the checks that can return early, so the message is already in the record when a
  // later field is refused.
  s.countMessage = CutCountMessage(dialog->ui->GetText(kDialogCountMessage));
  // The text is the custom set's alone: for another set it stays as stored.
  if (ControlEnabled(s, E::CustomGlyphs)) {
    const std::string glyphs = dialog->ui->GetText(kDialogGlyphText);
    if (!IsGlyphText(glyphs)) {
      dialog->ui->ShowMessage(kInvalidGlyphTextCaption, kInvalidGlyphText);
      return;
    }
    // The check above saw the whole text, not just the part that is kept.
    s.glyphText = glyphs.substr(0, kGlyphTextMaxLength);
  }
  // The limits come from the option table. Unreadable input and a number out of range give the
  // same text here, since it already names the permitted range.
  const OptionInfo* blank = OptionOfNumber(&S::blankAfterMinutes);
  if (!ReadNumberField(dialog, kDialogBlankAfter, 0, blank->minValue, blank->maxValue,
                       kInvalidBlankAfterCaption, kInvalidBlankAfterText, kInvalidBlankAfterText)) {
    return;
  }
  const OptionInfo* year = OptionOfNumber(&S::countToYear);
  if (!ReadDateField(dialog, kDialogCountYear, 0, year->minValue, year->maxValue,
                     kInvalidYearText)) {
    return;
  }
  const OptionInfo* month = OptionOfNumber(&S::countToMonth);
  if (!ReadDateField(dialog, kDialogCountMonth, -1, month->minValue, month->maxValue,
                     kInvalidMonthText)) {
    return;
  }
  // The day must come after the month: its upper limit is looked up with s.countToMonth, which is
  // a checked index only once the month has passed. The stored month counts from 0, so an entered
  // 3 reads entry 2.
  if (!ReadDateField(dialog, kDialogCountDay, 0, 1, MonthLengths[s.countToMonth],
                     kInvalidDayText)) {
    return;
  }
  std::string failure;
  if (!SaveSettings(&failure)) {
    // The edits are still in the controls and the record: the user may try again or cancel.
    dialog->saveFailed = true;
    // The joined string is a temporary that lives until the call ends, so the pointer from c_str()
    // is valid for as long as the message needs it.
    dialog->ui->ShowMessage(kSaveFailedCaption, (failure + "\n\n" + kSaveFailedAdvice).c_str());
    return;
  }
  // A successful retry wipes out the earlier failure, and the dialog then closes with the ordinary
  // result.
  dialog->saveFailed = false;
  EndConfigDialog(dialog, kDialogClosed);
}

}  // namespace

// Searches the main table first, then the monitor table. Ids in neither, such as kDialogReadMe,
// give null, which DialogCommand and StepScrollSetting test for.
const DialogControl* FindDialogControl(int id) {
  for (const DialogControl& control : kDialogControls) {
    if (control.id == id) return &control;
  }
  for (const DialogControl& control : kMonitorDialogControls) {
    if (control.id == id) return &control;
  }
  return nullptr;
}

bool ControlEnabled(const SaverSettings& s, EnableRule rule) {
  switch (rule) {
    case E::Always:
      return true;
    case E::ShowClock:
      return s.showClock != 0;
    case E::ShowCountdown:
      return s.showCountdown != 0;
    case E::Not2D:
      return s.twoDMode == 0;
    case E::Not2DForwardMotion:
      return s.twoDMode == 0 && s.forwardMotion != 0;
    case E::Not2DWantPics:
      return s.twoDMode == 0 && s.wantPics != 0;
    case E::WantPics:
      return s.wantPics != 0;
    case E::WantPicsShowMyPics:
      return s.wantPics != 0 && s.showMyPics != 0;
    case E::CustomGlyphs:
      // Uses the value brought into range, so the custom text field follows the set the list shows
      // and not a stray stored number.
      return ValueInRange(s, &S::glyphSet) == kGlyphSetCustom;
    case E::EachMonitor:
      return ChosenMonitorMode(s) == MonitorMode::EachMonitor;
  }
  // A value outside the enumeration leaves the control usable.
  return true;
}

bool operator==(const Rgb& a, const Rgb& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

Rgb SwatchColour(const SaverSettings& s, int swatchId) {
  switch (SwatchIndex(swatchId)) {
    case 0:
      return {s.col1R, s.col1G, s.col1B};
    case 1:
      return {s.col2R, s.col2G, s.col2B};
    default:
      return {s.bgcR, s.bgcG, s.bgcB};
  }
}

void SetSwatchColour(SaverSettings* s, int swatchId, Rgb c) {
  switch (SwatchIndex(swatchId)) {
    case 0:
      s->col1R = c.r, s->col1G = c.g, s->col1B = c.b;
      break;
    case 1:
      s->col2R = c.r, s->col2G = c.g, s->col2B = c.b;
      break;
    default:
      s->bgcR = c.r, s->bgcG = c.g, s->bgcB = c.b;
      // The background is held twice, as three bytes and as one combined colour, and both must
      // change together.
      s->backgroundColor = ColorFromBytes(c.r, c.g, c.b);
      break;
  }
}

void FillColourChooser(const SaverSettings& settings, int swatchId, ColourChooserRecord* record) {
  record->swatchId = swatchId;
  record->initial = SwatchColour(settings, swatchId);
  const uint8_t blue = swatchId == kDialogNormalColour ? 0 : kCustomBlue;
  for (int i = 0; i < 16; ++i) {
    // The sixteen custom colours are shades of falling green: 255, 245 and so on down to 255 - 10
    // * 15 = 105, so the subtraction stays within a byte. Blue is 0 for the normal swatch and 178
    // for the other two.
    record->custom[i] = Rgb{0, static_cast<uint8_t>(255 - 10 * i), blue};
  }
}

std::string FrameRateText(int32_t maxFps) {
  // Zero and below mean no limit, so 0 reads "No limit" while 60 reads "60 a second", with the
  // suffix added if that is the option's default.
  if (maxFps <= 0) return "No limit";
  std::string text = std::to_string(maxFps) + " a second";
  if (maxFps == OptionOfNumber(&S::maxFps)->defaultValue) text += " (default)";
  return text;
}

std::string BatteryFrameRateText(int32_t batteryFps) {
  // Zero has a different meaning here than for the mains limit: the battery has no limit of its
  // own and follows the other setting.
  if (batteryFps <= 0) return "As on mains";
  std::string text = std::to_string(batteryFps) + " a second on battery";
  if (batteryFps == OptionOfNumber(&S::batteryFps)->defaultValue) text += " (default)";
  return text;
}

std::string ValueTextOf(int valueTextId, int32_t value) {
  // Ids other than the battery text are treated as the mains limit, so a further value text would
  // need its own case.
  return valueTextId == kDialogBatteryFpsValue ? BatteryFrameRateText(value) : FrameRateText(value);
}

int32_t StepScrollValue(int32_t value, int32_t minimum, int32_t maximum, ScrollCode code,
                        int32_t position) {
  // Wider than the setting, so a step from either end of the 32-bit range cannot overflow before
  // it is clamped.
  int64_t next = value;
  switch (code) {
    case ScrollCode::LineLeft:
      next -= 1;
      break;
    case ScrollCode::LineRight:
      next += 1;
      break;
    case ScrollCode::PageLeft:
      next -= kPageStep;
      break;
    case ScrollCode::PageRight:
      next += kPageStep;
      break;
    case ScrollCode::ThumbPosition:
      next = position;
      break;
    case ScrollCode::LeftEnd:
      next = minimum;
      break;
    case ScrollCode::RightEnd:
      next = maximum;
      break;
    case ScrollCode::ThumbTrack:
    case ScrollCode::EndScroll:
      // These two codes hand the value back as it came, without the clamp below.
      return value;
    case ScrollCode::Other:
      break;
  }
  // With a maximum of 240, a page step from 235 gives 245 and ends at 240. ScrollCode::Other takes
  // no step but still passes through this clamp.
  if (next < minimum) next = minimum;
  if (next > maximum) next = maximum;
  return static_cast<int32_t>(next);
}

bool StepScrollSetting(ConfigDialog* dialog, int id, ScrollCode code, int32_t position) {
  const DialogControl* control = FindDialogControl(id);
  if (control == nullptr || control->kind != K::ScrollBar) return false;
  // Reported as handled, but the setting stays put while the thumb is being dragged; the
  // ThumbPosition code brings the new value.
  if (code == ScrollCode::ThumbTrack || code == ScrollCode::EndScroll) return true;
  const OptionInfo* option = OptionOfNumber(control->number);
  // A reference into the record, so the assignment below is the change itself. The old value is
  // read for ValueInRange before it is overwritten.
  int32_t& value = dialog->settings->*control->number;
  // From the value the saver uses: a stored number outside the range steps from its clamp.
  value = StepScrollValue(ValueInRange(*dialog->settings, control->number), option->minValue,
                          option->maxValue, code, position);
  // The bar is told the result because clamping may have made it differ from the position asked
  // for.
  dialog->ui->SetScrollPosition(id, value);
  ShowValueTexts(dialog, control->number);
  return true;
}

bool ParseDialogNumber(const std::string& text, uint32_t* value) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  uint64_t number = 0;
  size_t digits = 0;
  // Takes digits alone, with no sign. Spaces are allowed around the number but not inside it: " 42
  // " gives 42, and "4 2" fails at the second digit.
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
    number = number * 10 + static_cast<uint64_t>(text[i] - '0');
    // Checked after each digit, so number is at most 4294967295 before the next multiplication and
    // the 64-bit arithmetic cannot wrap, however long the text is.
    if (number > UINT32_MAX) return false;
  }
  while (i < text.size() && text[i] == ' ') ++i;
  // Refuses text without a digit and text with something left over; *value is not written in
  // either case.
  if (digits == 0 || i != text.size()) return false;
  *value = static_cast<uint32_t>(number);
  return true;
}

namespace {

// Steps from one lead byte to the next. A length of 0 marks a byte that cannot start a character:
// a stray continuation byte, C0, C1, or F5 and above, which land in the E0 branch and fail its
// upper bound.
bool IsValidUtf8(const std::string& text) {
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    size_t length = 1;
    if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
    } else if (lead >= 0xE0) {
      length = lead <= 0xEF ? 3 : 0;
    } else if (lead >= 0xC2) {
      length = 2;
    } else if (lead >= 0x80) {
      length = 0;
    }
    // The length test comes before the continuation bytes are read, so a character broken off at
    // the end is refused without reading past the text.
    if (length == 0 || i + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

}  // namespace

std::string CutCountMessage(const std::string& text) {
  const size_t limit = static_cast<size_t>(kDialogMessageMaxLength);
  if (text.size() <= limit) return text;
  size_t cut = limit;
  // The limit counts bytes, so the cut could fall inside a character. If a two-byte character
  // fills positions limit - 1 and limit, text[limit] is a continuation byte, cut moves back by one
  // and the character is dropped whole. Text that is not valid UTF-8 is cut exactly at the limit.
  // Reading text[cut] is within bounds because the text is longer than the limit.
  if (IsValidUtf8(text)) {
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  }
  return text.substr(0, cut);
}

// A folder with pictures gives an empty string, the same note UpdateFolderNote sends when the
// user's own pictures are off.
std::string FolderNoteText(PictureFolderState state) {
  switch (state) {
    case PictureFolderState::Missing:
      return kFolderMissingNote;
    case PictureFolderState::Empty:
      return kFolderEmptyNote;
    case PictureFolderState::HasPictures:
      break;
  }
  return std::string();
}

int ConfigDialogExitStatus(int result) {
  // The special status needs a cancel after a failed save; an ordinary cancel and a successful
  // save both give 0.
  return result == kDialogClosedUnsaved ? kExitSettingsUnsaved : 0;
}

void StartConfigDialog(ConfigDialog* dialog) {
  dialog->ended = false;
  dialog->result = 0;
  dialog->saveFailed = false;
  // Loading comes before filling, since the controls are filled from the record. The folder button
  // is set separately because FillDialogControls does not write its caption.
  LoadSettings();
  FillDialogControls(dialog);
  ShowPictureFolder(dialog);
}

void FillDialogControls(ConfigDialog* dialog) {
  const SaverSettings& s = *dialog->settings;
  DialogFrontEnd* ui = dialog->ui;
  for (int id : kScrollFillOrder) {
    const DialogControl* control = FindDialogControl(id);
    const OptionInfo* option = OptionOfNumber(control->number);
    // The range goes in before the position, so that the position is judged against the right
    // limits.
    ui->SetScrollRange(id, option->minValue, option->maxValue);
    // What the saver draws: the stored bits read as the registry's unsigned DWORD, clamped.
    ui->SetScrollPosition(id, ValueInRange(s, control->number));
  }
  ui->SetText(kDialogCountYear, std::to_string(s.countToYear));
  // Months are stored from 0 and shown from 1, the reverse of the -1 offset in Confirm. The sum is
  // made in 64 bits so that even the largest stored number can be shown.
  ui->SetText(kDialogCountMonth, std::to_string(static_cast<int64_t>(s.countToMonth) + 1));
  ui->SetText(kDialogCountDay, std::to_string(s.countToDay));
  ui->SetText(kDialogCountMessage, s.countMessage);
  // The minutes as the saver uses them, so that a hand-edited number shows what it means.
  ui->SetText(kDialogBlankAfter, std::to_string(ValueInRange(s, &S::blankAfterMinutes)));
  ui->SetText(kDialogGlyphText, s.glyphText);
  std::vector<std::string> glyphSets;
  // The position in this list is the number stored in glyphSet, so the order of kGlyphSetNames
  // must match the sets' numbers.
  for (const GlyphSetName& set : kGlyphSetNames) glyphSets.push_back(set.label);
  ui->SetChoices(kDialogGlyphSet, glyphSets, ValueInRange(s, &S::glyphSet));
  ShowValueTexts(dialog, nullptr);
  for (const DialogControl& control : kDialogControls) {
    if (control.kind == K::CheckBox) ui->SetCheck(control.id, s.*control.flag != 0);
  }
  // The two radio buttons are opposite views of one flag, so they are set outside the check box
  // loop.
  ui->SetCheck(kDialog2DMode, s.twoDMode != 0);
  ui->SetCheck(kDialog3DMode, s.twoDMode == 0);
  ShowMonitorChoice(dialog);
  // Comes last, when the values the rules depend on have been shown.
  ApplyEnableRules(dialog);
}

// Check boxes are handled through their table row; other ids go to the switch. The result is true
// even for an id that nothing here acts on, such as an edit field, whose text is read in Confirm.
bool DialogCommand(ConfigDialog* dialog, int id) {
  const DialogControl* control = FindDialogControl(id);
  if (control != nullptr && control->kind == K::CheckBox) {
    InvertFlag(dialog, control->flag);
    // The inverted flag may govern other controls, as showClock does the 12-hour box, so the rules
    // run after it.
    ApplyEnableRules(dialog);
    if (id == kDialogShowMyPics) UpdateFolderNote(dialog);
    return true;
  }
  switch (id) {
    case kDialogConfirm:
      Confirm(dialog);
      break;
    case kDialogCancel:
      // Cancelling does not put back the values already changed in the record. The result tells a
      // plain cancel from one that follows a failed save.
      EndConfigDialog(dialog, dialog->saveFailed ? kDialogClosedUnsaved : kDialogClosed);
      break;
    case kDialog2DMode:
    case kDialog3DMode:
      dialog->settings->twoDMode = id == kDialog2DMode ? 1 : 0;
      ApplyEnableRules(dialog);
      break;
    case kDialogMonitorSpan:
    case kDialogMonitorPrimary:
    case kDialogMonitorEach:
      ChooseMonitorMode(dialog, id);
      break;
    case kDialogReadMe:
      dialog->ui->OpenReadMe();
      break;
    case kDialogNormalColour:
    case kDialogHighlightColour:
    case kDialogBackgroundColour:
      ChooseSwatchColour(dialog, id);
      break;
    case kDialogDefaultColours:
      SetDefaultColours(dialog);
      break;
    case kDialogRestoreSettings:
      ResetToDefaults(dialog->settings);
      FillDialogControls(dialog);
      // Filling the controls does not touch the swatches, so this sets their colours and asks for
      // the repaint.
      SetDefaultColours(dialog);
      UpdateFolderNote(dialog);
      break;
    case kDialogPictureFolder:
      BrowsePictureFolder(dialog);
      break;
    case kDialogGlyphSet: {
      const int choice = dialog->ui->GetChoice(kDialogGlyphSet);
      // An answer outside the list, such as a negative one, is ignored and the earlier set stays.
      // The rules run afterwards because the custom text field depends on the set.
      if (choice >= 0 && choice < kGlyphSetCount) dialog->settings->glyphSet = choice;
      ApplyEnableRules(dialog);
      break;
    }
    default:
      break;
  }
  return true;
}
