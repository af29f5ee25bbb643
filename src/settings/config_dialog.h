// The configuration dialog's behaviour, apart from any toolkit: the control table of template
// 2003, the enable rules, the commands, the scroll bars' steps, the colour chooser's records and
// the confirm checks. Both front ends (the Win32 dialog procedure, the GTK dialog) and the tests
// drive it through DialogFrontEnd; it edits the stored option record (gSettings by default) and
// stores it only through SaveSettings on a confirm that passes every check. Run-time switches
// are never touched: the dialog is a process of its own.
//
// The settings change together with the controls at every user action: a check box click
// inverts its flag without reading the mark (the front end toggles the mark itself, as an
// automatic check box does), a scroll bar step stores its clamped value, a chosen colour is
// stored at once. Cancel ends the dialog and the changes are lost with the process.
//
// A save that fails leaves the dialog open with the edits, after a box that says where and why,
// so the user can confirm again or cancel. Cancelling then ends the dialog as unsaved, which the
// hosts turn into a non-zero exit status.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/resource_ids.h"
#include "settings/saver_settings.h"
#include "settings/settings_store.h"

// Control ids of template 2003 (and the widget ids of the GTK dialog).
enum DialogControlId : int {
  kDialogConfirm = 1,  // default push button: validate, save, close
  kDialogCancel = 2,   // push button: close without saving
  kDialogShowCountdown = 1000,
  kDialogForwardMotion = 1001,
  kDialogSidewaysMotion = 1002,
  kDialog2DMode = 1003,  // radio button: "2DMode" = 1
  kDialog3DMode = 1004,  // radio button: "2DMode" = 0
  kDialogGlyphSize = 1005,
  kDialogNumLines = 1006,
  kDialogPictureScale = 1007,
  kDialogWantPics = 1008,
  kDialogCountMessage = 1009,
  kDialogCountDay = 1010,
  kDialogCountMonth = 1011,  // shown and entered 1..12
  kDialogCountYear = 1012,
  kDialogReadMe = 1013,      // a command only: no control in the template
  kDialogBackground = 1014,  // static picture, bitmap 104, covers the dialog
  kDialogFallSpeed = 1015,
  kDialogPicDelay = 1016,
  kDialogForwardSpeed = 1017,
  kDialogNormalColour = 1018,
  kDialogHighlightColour = 1019,
  kDialogDefaultColours = 1020,
  kDialogShowClock = 1021,
  kDialog3DPics = 1022,
  kDialogCodeRotation = 1023,
  kDialogAttemptStretch = 1024,
  kDialog12HrClock = 1025,
  kDialogShowMyPics = 1026,
  kDialogFilenameCaptions = 1027,
  kDialogShowOnlyMyPics = 1028,
  kDialogRestoreSettings = 1029,
  kDialogPictureFolder = 1030,  // its caption is "Picture Path"
  kDialogBackgroundColour = 1031,
  kDialogGreenOnly = 1032,
  kDialogMouseControl = 1033,
  kDialogMaxFps = 1035,       // scroll bar: "MaxFPS", 0 (no limit) at its left end
  kDialogMaxFpsValue = 1036,  // static text: what "MaxFPS" means, "40 a second (default)"
  kDialogGlyphSet = 1037,     // drop-down list: "Glyph Set", the choices of kGlyphSetNames
  kDialogGlyphText = 1038,    // edit: "Glyph Text", enabled for the custom set only
  kDialogBurnInGuard = 1050,
  kDialogCalm = 1051,
  kDialogBatteryFps = 1052,       // scroll bar: "Battery FPS", 0 (as on mains) at its left end
  kDialogBatteryFpsValue = 1053,  // static text: "20 a second on battery (default)"
  kDialogBlankAfter = 1054,       // digits edit: "Blank After Minutes", 0 = never
  kDialogSoftwareSavings = 1055,  // check box: "Software Renderer Savings"
  // The monitor choice (kMonitorDialogControls), outside template 2003.
  kDialogMonitorSpan = 1040,         // radio button: "Monitor Mode" 0, one rain over them all
  kDialogMonitorPrimary = 1041,      // radio button: "Monitor Mode" 1, the primary only
  kDialogMonitorEach = 1042,         // radio button: "Monitor Mode" 2, each its own rain
  kDialogOverlaysEverywhere = 1043,  // check box: "Overlays On Every Monitor"
};

constexpr int kDialogWidthUnits = 371;  // dialog units
constexpr int kDialogHeightUnits = 295;
constexpr int kDialogCornerEllipse = 65;  // pixels, both axes of the rounded corners
constexpr int kSwatchRepaintMs = 500;
constexpr int kDialogMessageMaxLength = 78;  // characters of "CountMessage" a confirm keeps

enum class DialogControlKind : uint8_t {
  Picture,        // the background
  DefaultButton,  // confirm
  PushButton,
  CheckBox,      // automatic, flat, tab stop
  RadioButton,   // automatic; 1003 and 1004 form one choice
  TextEdit,      // scrolls horizontally
  DigitsEdit,    // digits only
  ScrollBar,     // horizontal
  ColourSwatch,  // a black frame filled with its colour; a click, Space or Enter opens the chooser
  ValueText,     // static text that reads out the number of a scroll bar (the frame-rate limits)
  ChoiceList,    // a drop-down list of fixed choices; a new choice is a command of its id
};

// When a control is enabled, from the settings.
enum class EnableRule : uint8_t {
  Always,
  ShowClock,           // "Show Clock" set
  ShowCountdown,       // "Show Countdown" set
  Not2D,               // "2DMode" clear
  Not2DForwardMotion,  // "2DMode" clear and "ForwardMotion" set
  Not2DWantPics,       // "2DMode" clear and "WantPics" set
  WantPics,            // "WantPics" set
  WantPicsShowMyPics,  // "WantPics" and "Show My Pics" set
  CustomGlyphs,        // "Glyph Set" (as used) the custom set
  EachMonitor,         // "Monitor Mode" (as used) each monitor its own rain
};

struct DialogRect {
  int x, y, width, height;  // dialog units
};

struct DialogControl {
  int id;
  DialogControlKind kind;
  DialogRect rect;
  const char* role;  // what the control's label names; a scroll bar's also its two ends
  EnableRule enabled;
  // The setting it shows: the flag of a check box, the number of a scroll bar, digits edit or
  // value text; null for the others (radio buttons stand for "2DMode", swatches for their colour).
  uint8_t SaverSettings::*flag;
  int32_t SaverSettings::*number;
};

// The 45 controls of template 2003 in the template's order (the tab order); the background
// comes last, so that it lies under every other control.
extern const DialogControl kDialogControls[];
extern const int kDialogControlCount;

// The monitor choice: three radio buttons that form one choice ("Monitor Mode") and the check box
// "Overlays On Every Monitor", which only the choice "each" enables. Template 2003 has none of
// them (its check box 1024 is "Attempt Stretch"); a front end that offers the choice has these
// instead of 1024, placed by itself (no rectangles here). Choosing span or primary also sets
// "Attempt Stretch" to match, so the record means the same to a reader that knows only that.
extern const DialogControl kMonitorDialogControls[];
extern const int kMonitorDialogControlCount;

// Null when neither table has such a control.
const DialogControl* FindDialogControl(int id);
bool ControlEnabled(const SaverSettings& settings, EnableRule rule);

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
};
bool operator==(const Rgb& a, const Rgb& b);

// The three colours, by swatch id (1018 normal, 1019 highlight, 1031 background).
Rgb SwatchColour(const SaverSettings& settings, int swatchId);
void SetSwatchColour(SaverSettings* settings, int swatchId, Rgb colour);

// What the colour chooser is given, filled anew at each use: the swatch's colour to start from
// (the chooser opens fully expanded) and 16 custom colours: for the normal colour green
// 255 - 10 i, for the other two green 255 - 10 i and blue 178 (i = 0..15, red 0).
struct ColourChooserRecord {
  int swatchId = 0;
  Rgb initial;
  Rgb custom[16];
};
void FillColourChooser(const SaverSettings& settings, int swatchId, ColourChooserRecord* record);

// A scroll bar's request, in the terms of a horizontal Win32 scroll bar.
enum class ScrollCode : uint8_t {
  LineLeft,       // -1
  LineRight,      // +1
  PageLeft,       // -10
  PageRight,      // +10
  ThumbPosition,  // the thumb was released at a position
  ThumbTrack,     // being dragged: ignored until released
  LeftEnd,        // the minimum
  RightEnd,       // the maximum
  EndScroll,      // ignored
  Other,          // the value is kept, clamped and shown again
};

// The read-out of a "MaxFPS" value as the saver uses it (ValueInRange, 0..240): "No limit" for 0
// (or less), else "N a second", with " (default)" after the option's default.
std::string FrameRateText(int32_t maxFps);
// The read-out of a "Battery FPS" value as the saver uses it: "As on mains" for 0 (or less), else
// "N a second on battery", with " (default)" after the option's default.
std::string BatteryFrameRateText(int32_t batteryFps);
// What value text valueTextId reads out for its scroll bar's number (as the saver uses it).
std::string ValueTextOf(int valueTextId, int32_t value);

// The stepped value, clamped to minimum..maximum; the same value for ThumbTrack and EndScroll
// (not clamped, since the caller ignores them).
int32_t StepScrollValue(int32_t value, int32_t minimum, int32_t maximum, ScrollCode code,
                        int32_t position);

// The toolkit side of the dialog. Ids are DialogControlId values.
class DialogFrontEnd {
 public:
  virtual ~DialogFrontEnd() = default;
  virtual void SetCheck(int id, bool checked) = 0;
  virtual void SetScrollRange(int id, int minimum, int maximum) = 0;  // not redrawn
  virtual void SetScrollPosition(int id, int position) = 0;           // redrawn
  virtual void SetText(int id, const std::string& text) = 0;          // edit text or button caption
  virtual std::string GetText(int id) = 0;
  // A drop-down list's choices (replacing any it had) and the one shown; which one is shown.
  virtual void SetChoices(int id, const std::vector<std::string>& labels, int selected) = 0;
  virtual int GetChoice(int id) = 0;
  virtual void Enable(int id, bool enabled) = 0;
  // A modal box with no owner, an error icon and one OK button.
  virtual void ShowMessage(const char* caption, const char* text) = 0;
  // Runs the colour chooser; true and the colour when the user confirms.
  virtual bool ChooseColour(const ColourChooserRecord& record, Rgb* chosen) = 0;
  // Runs the folder browser (file-system folders only); true and the folder's path when one
  // was chosen and it has a file-system path.
  virtual bool BrowseFolder(std::string* folder) = 0;
  // A short note beside the folder button on the folder it shows ("" for none): that it is
  // missing or empty now, while "My pictures" is on. A front end without room for it may leave
  // it out.
  virtual void ShowFolderNote(const std::string& note) { (void)note; }
  virtual void RepaintSwatches() = 0;
  virtual void OpenReadMe() = 0;  // the shell opens the read-me document; failure is ignored
  virtual void EndDialog(int result) = 0;
};

// The result the dialog ends with (EndDialog's argument).
constexpr int kDialogClosed = 1;         // saved, or cancelled with no save failed
constexpr int kDialogClosedUnsaved = 2;  // cancelled after a save that failed
constexpr int kExitSettingsUnsaved = 1;  // the process's status for kDialogClosedUnsaved

// The exit status of a process whose dialog ended with result: kExitSettingsUnsaved for
// kDialogClosedUnsaved, else 0 (a dialog that could not be shown included).
int ConfigDialogExitStatus(int result);

// The failed save's box: caption and the line after the store's sentence.
extern const char* const kSaveFailedCaption;  // "Sorvane 3D"
extern const char* const kSaveFailedAdvice;

struct ConfigDialog {
  SaverSettings* settings = &gSettings;  // the record LoadSettings fills and SaveSettings stores
  DialogFrontEnd* ui = nullptr;
  bool ended = false;
  int result = 0;
  bool saveFailed = false;  // the last save failed: a cancel now loses the edits
  // One chooser record per swatch (normal, highlight, background), kept for the dialog's life
  // and filled anew at each use.
  ColourChooserRecord choosers[3];
};

// Dialog start: LoadSettings, FillDialogControls, and the folder button's caption with its note
// (FolderNoteText). The window's shape, the background and the swatch timer are the front end's.
void StartConfigDialog(ConfigDialog* dialog);

// Mirrors the settings in every control: scroll ranges and positions, the five texts (month
// shown 1..12), the glyph set's choices, the value texts, every check mark, the 2D/3D and monitor
// choices, and the enable rules (of both tables: a front end without the monitor choice ignores
// its ids).
void FillDialogControls(ConfigDialog* dialog);

// A command by control id (a click, or 1013 from the front end's help key). Ids without an
// action, 1034 among them (there is no donation page), do nothing. Always true, as a dialog
// procedure reports a command handled.
bool DialogCommand(ConfigDialog* dialog, int id);

// A horizontal scroll message from scroll bar id: steps its setting, clamps it to the option's
// range, stores it and shows it (and its value text, if it has one). False (not handled) when id
// is no scroll bar of the table.
bool StepScrollSetting(ConfigDialog* dialog, int id, ScrollCode code, int32_t position);

// The number of a digits field: optional blanks around one or more decimal digits, at most
// 4294967295. False for an empty field, any other character, or a larger number.
bool ParseDialogNumber(const std::string& text, uint32_t* value);

// "CountMessage" as a confirm stores it: its first 78 bytes (the store keeps bytes), backed off
// to a character boundary when the whole text is valid UTF-8, so a cut never splits a sequence.
std::string CutCountMessage(const std::string& text);

// The folder note for what the shown folder holds now: "" when it has pictures.
std::string FolderNoteText(PictureFolderState state);
extern const char* const kFolderMissingNote;  // "folder not found now"
extern const char* const kFolderEmptyNote;    // "no pictures in it now"

// The messages of the confirm step.
extern const char* const kNoPicturesCaption;  // "Can't find any picture files!"
extern const char* const kNoPicturesText;
extern const char* const kDateErrorCaption;  // "Error"
extern const char* const kInvalidDateText;   // not a number
extern const char* const kInvalidYearText;
extern const char* const kInvalidMonthText;
extern const char* const kInvalidDayText;
extern const char* const kInvalidGlyphTextCaption;   // "Error"
extern const char* const kInvalidGlyphText;          // "Glyph Text" not all printable ASCII
extern const char* const kInvalidBlankAfterCaption;  // "Error"
extern const char* const kInvalidBlankAfterText;     // not a number of minutes 0..1440
