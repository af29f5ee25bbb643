/*
 * Drives the settings dialog's logic without a window: a fake front end keeps what the dialog
 * shows and supplies the user's answers, and the tests compare it with the settings record and the
 * stored values. A test usually fills the store, calls Open to load the record and the controls,
 * then edits by clicks, scroll steps or text written into the fake. Check boxes and scroll steps
 * change gSettings at once, while text fields are read at confirm. Only a confirm that passes its
 * checks writes to the store, so many tests look at controls, record and store together.
 */
#include "settings/config_dialog.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "settings/saver_settings.h"
#include "unit/fakes.h"

namespace {

struct ScrollState {
  int minimum = 0, maximum = 0, position = 0;
};

// The controls as a toolkit would hold them, and the answers the user gives to the choosers.
class FakeDialogUi : public DialogFrontEnd {
 public:
  void SetCheck(int id, bool checked) override { checks[id] = checked; }
  // Range and position are kept just as they are passed, with no clamping here. A position outside
  // the range would therefore show up in a test instead of being corrected by the fake.
  void SetScrollRange(int id, int minimum, int maximum) override {
    scrolls[id].minimum = minimum;
    scrolls[id].maximum = maximum;
  }
  void SetScrollPosition(int id, int position) override { scrolls[id].position = position; }
  void SetText(int id, const std::string& text) override { texts[id] = text; }
  // An id whose text was never set reads as an empty string, and the lookup adds that empty entry
  // to the map.
  std::string GetText(int id) override { return texts[id]; }
  void SetChoices(int id, const std::vector<std::string>& labels, int selected) override {
    choiceLabels[id] = labels;
    choices[id] = selected;
  }
  // Looks before it reads, so that a list nobody filled gives -1 and not the 0 that operator[]
  // would create, which would pass for the first choice.
  int GetChoice(int id) override { return choices.count(id) ? choices[id] : -1; }
  void Enable(int id, bool enabled) override { enabledById[id] = enabled; }
  void ShowMessage(const char* caption, const char* text) override {
    messages.push_back(std::string(caption) + ": " + text);
  }
  // The record is kept before the answer is given, so a test can inspect what the chooser was
  // offered even when the user cancels. On a cancel *chosen* is left alone.
  bool ChooseColour(const ColourChooserRecord& record, Rgb* chosen) override {
    choosers.push_back(record);
    if (!confirmColour) return false;
    *chosen = colourAnswer;
    return true;
  }
  // An empty folderAnswer, the initial state, plays the user who cancels; *folder* is then left as
  // it was.
  bool BrowseFolder(std::string* folder) override {
    if (folderAnswer.empty()) return false;
    *folder = folderAnswer;
    return true;
  }
  void ShowFolderNote(const std::string& note) override { folderNote = note; }
  void RepaintSwatches() override { ++repaints; }
  void OpenReadMe() override { ++readMeOpened; }
  // Results are collected in a list, not overwritten, so a comparison with a one-element vector
  // also proves that the dialog ended exactly once.
  void EndDialog(int result) override { endResults.push_back(result); }

  // A click on an automatic check box: the toolkit toggles the mark, then reports the command.
  void Click(ConfigDialog* dialog, int id) {
    const DialogControl* control = FindDialogControl(id);
    if (control != nullptr && control->kind == DialogControlKind::CheckBox)
      checks[id] = !checks[id];
    // A radio button clears the others of its group, as a toolkit does by itself. The group is
    // worked out from the id: one of the three monitor buttons, or else the 2D/3D pair. A further
    // group of radio buttons would have to be added here, or a click on it would clear the 2D/3D
    // marks.
    if (control != nullptr && control->kind == DialogControlKind::RadioButton) {
      const bool monitors =
          id == kDialogMonitorSpan || id == kDialogMonitorPrimary || id == kDialogMonitorEach;
      const std::vector<int> group =
          monitors ? std::vector<int>{kDialogMonitorSpan, kDialogMonitorPrimary, kDialogMonitorEach}
                   : std::vector<int>{kDialog2DMode, kDialog3DMode};
      for (int g : group) checks[g] = g == id;
    }
    // Ids that are neither a check box nor a radio button, and ids without a control such as
    // kDialogReadMe, come straight here: the command is sent and no mark changes.
    DialogCommand(dialog, id);
  }
  bool Enabled(int id) const {
    auto it = enabledById.find(id);
    return it == enabledById.end() || it->second;  // never disabled: enabled
  }

  std::map<int, bool> checks;
  std::map<int, ScrollState> scrolls;
  std::map<int, std::string> texts;
  std::map<int, std::vector<std::string>> choiceLabels;
  std::map<int, int> choices;
  std::map<int, bool> enabledById;
  std::vector<std::string> messages;
  std::vector<ColourChooserRecord> choosers;
  std::vector<int> endResults;
  int repaints = 0;
  int readMeOpened = 0;
  bool confirmColour = true;
  Rgb colourAnswer;
  std::string folderAnswer;
  std::string folderNote;
};

// Holds one dialog and its fake front end for a test. A test may open the same dialog several
// times; loops replace or clear the fake's state between cases so that old messages, marks and
// results cannot satisfy a new check.
class ConfigDialogTest : public CoreTest {
 protected:
  // The front end must be set before StartConfigDialog, which fills the controls through it.
  // Values wanted in the dialog have to be in the store before this call. Opening again after a
  // finished run starts afresh: the tests expect dialog.ended to be false once more.
  void Open() {
    dialog.ui = &dialogUi;
    StartConfigDialog(&dialog);
  }
  // Types a date as the user would, with the month counted from 1. Only the controls change; the
  // record takes the date over when kDialogConfirm is sent.
  void SetDate(const char* day, const char* month, const char* year) {
    dialogUi.texts[kDialogCountDay] = day;
    dialogUi.texts[kDialogCountMonth] = month;
    dialogUi.texts[kDialogCountYear] = year;
  }
  // Adds the platform's path separator, the form in which the dialog keeps the picture path. The
  // same string is the key into files.folders, so a folder registered without it would not match.
  std::string Folder(const char* name) const { return std::string(name) + files.PathSeparator(); }

  FakeDialogUi dialogUi;
  ConfigDialog dialog;
};

// Checks the control table itself, with no dialog open: ids are unique, rectangles stay inside the
// dialog, and each kind of control points to the right sort of setting. A check box must have a
// flag and no other kind may; scroll bars, digit fields, value texts and choice lists must have a
// number.
TEST(ConfigDialogTable, FortyFiveControlsEachWithItsSettingNoneOverlapping) {
  EXPECT_EQ(kDialogControlCount, 45);
  std::set<int> ids;
  for (int i = 0; i < kDialogControlCount; ++i) {
    const DialogControl& c = kDialogControls[i];
    SCOPED_TRACE(c.id);
    // The insert reports false for an id that is already in the set, so a duplicate fails here.
    EXPECT_TRUE(ids.insert(c.id).second);
    // Compares addresses, not contents: the lookup must lead back to this very table entry.
    EXPECT_EQ(FindDialogControl(c.id), &c);
    EXPECT_LE(c.rect.x + c.rect.width, kDialogWidthUnits);
    EXPECT_LE(c.rect.y + c.rect.height, kDialogHeightUnits);
    EXPECT_EQ(c.flag != nullptr, c.kind == DialogControlKind::CheckBox);
    EXPECT_EQ(c.number != nullptr, c.kind == DialogControlKind::ScrollBar ||
                                       c.kind == DialogControlKind::DigitsEdit ||
                                       c.kind == DialogControlKind::ValueText ||
                                       c.kind == DialogControlKind::ChoiceList);
  }
  EXPECT_EQ(FindDialogControl(kDialogReadMe), nullptr);  // a command without a control
  EXPECT_EQ(FindDialogControl(1034), nullptr);
  // No two controls share a point, the background under them all aside. The glyph set's list is
  // as high as it is closed; the stretch check box shares the monitor choice's place.
  auto box = [](const DialogControl& c) {
    DialogRect r = c.rect;
    if (c.kind == DialogControlKind::ChoiceList) r.height = 12;
    return r;
  };
  for (int i = 0; i < kDialogControlCount; ++i) {
    // Starting at i + 1 visits each pair once and never compares a control with itself.
    for (int k = i + 1; k < kDialogControlCount; ++k) {
      const DialogControl& a = kDialogControls[i];
      const DialogControl& b = kDialogControls[k];
      if (a.kind == DialogControlKind::Picture || b.kind == DialogControlKind::Picture) continue;
      const DialogRect ra = box(a), rb = box(b);
      // Two rectangles overlap only when they do so on both axes. The strict comparisons let
      // neighbours touch: a control from 0 to 10 and one that starts at 10 pass, because 10 < 10
      // is false.
      EXPECT_FALSE(ra.x < rb.x + rb.width && rb.x < ra.x + ra.width && ra.y < rb.y + rb.height &&
                   rb.y < ra.y + ra.height)
          << a.id << " overlaps " << b.id;
    }
  }
}

// Fills the store with values that differ from the defaults, opens the dialog and reads every sort
// of control back. It also pins the ranges of several scroll bars, which the dialog sets itself.
TEST_F(ConfigDialogTest, OpeningMirrorsTheStoredSettings) {
  store.SetDword("GlyphSize", 33);
  store.SetDword("CountToMonth", 11);  // December
  store.SetDword("2DMode", 1);
  store.SetDword("Show Clock", 1);
  store.SetDword("WantPics", 0);
  store.SetString("Picture Path", "/pics");
  store.SetDword("Glyph Set", 40);  // hand-edited above the range: the custom set it is used as
  store.SetString("Glyph Text", "GATTACA");
  files.folders[Folder("/pics")] = {};
  Open();
  EXPECT_EQ(dialogUi.choices[kDialogGlyphSet], kGlyphSetCustom);
  ASSERT_EQ(dialogUi.choiceLabels[kDialogGlyphSet].size(), static_cast<size_t>(kGlyphSetCount));
  EXPECT_EQ(dialogUi.choiceLabels[kDialogGlyphSet][kGlyphSetHex], "Hexadecimal");
  EXPECT_EQ(dialogUi.texts[kDialogGlyphText], "GATTACA");
  // The store counts months from 0 and the dialog shows them from 1, so the stored 11 appears as
  // 12.
  EXPECT_EQ(dialogUi.texts[kDialogCountMonth], "12");
  EXPECT_EQ(dialogUi.texts[kDialogCountYear], "2003");
  EXPECT_EQ(dialogUi.texts[kDialogCountDay], "7");
  EXPECT_EQ(dialogUi.texts[kDialogCountMessage], "The battle concludes in...");
  EXPECT_EQ(dialogUi.texts[kDialogPictureFolder], Folder("/pics"));
  const ScrollState glyphs = dialogUi.scrolls[kDialogGlyphSize];
  EXPECT_EQ(glyphs.minimum, 10);
  EXPECT_EQ(glyphs.maximum, 40);
  EXPECT_EQ(glyphs.position, 33);
  EXPECT_EQ(dialogUi.scrolls[kDialogNumLines].maximum, 1500);
  EXPECT_EQ(dialogUi.scrolls[kDialogFallSpeed].minimum, 0);
  EXPECT_EQ(dialogUi.scrolls[kDialogForwardSpeed].maximum, 65);
  EXPECT_EQ(dialogUi.scrolls[kDialogPicDelay].maximum, 120);
  EXPECT_EQ(dialogUi.scrolls[kDialogPictureScale].minimum, 100);
  EXPECT_EQ(dialogUi.scrolls[kDialogMaxFps].minimum, 0);  // no limit
  EXPECT_EQ(dialogUi.scrolls[kDialogMaxFps].maximum, 240);
  EXPECT_EQ(dialogUi.scrolls[kDialogMaxFps].position, 40);
  EXPECT_EQ(dialogUi.texts[kDialogMaxFpsValue], "40 a second (default)");
  EXPECT_TRUE(dialogUi.checks[kDialog2DMode]);
  EXPECT_FALSE(dialogUi.checks[kDialog3DMode]);
  EXPECT_TRUE(dialogUi.checks[kDialogShowClock]);
  EXPECT_TRUE(dialogUi.checks[kDialogCodeRotation]);  // the stored flag, though 2D is on
  // Every rule, with 2D on, pictures off, the clock and the countdown on.
  const std::set<int> disabled = {
      kDialogForwardMotion, kDialogForwardSpeed, kDialogSidewaysMotion, kDialogCodeRotation,
      kDialogMouseControl,  kDialog3DPics,       kDialogPictureScale,   kDialogPicDelay,
      kDialogGreenOnly,     kDialogShowMyPics,   kDialogShowOnlyMyPics, kDialogFilenameCaptions,
      kDialogPictureFolder};
  // (The custom set is chosen, so its text is enabled.)
  for (int i = 0; i < kDialogControlCount; ++i) {
    const int id = kDialogControls[i].id;
    // Works in both directions: a control in the set must be disabled and one outside it must be
    // enabled. A new control that opens disabled under these settings therefore has to be added to
    // the set.
    EXPECT_EQ(dialogUi.Enabled(id), disabled.count(id) == 0) << id;
  }
}

// The first part checks which controls each click enables or disables; the second clicks every
// check box in the table and checks that no other flag moves.
TEST_F(ConfigDialogTest, ClicksChangeTheRecordAndTheEnableRulesFollow) {
  Open();
  struct Step {
    int click;
    std::vector<int> enabled;
    std::vector<int> disabled;
  };
  const Step steps[] = {
      {kDialogShowClock, {kDialog12HrClock}, {}},
      {kDialogShowCountdown,
       {},
       {kDialogCountMessage, kDialogCountDay, kDialogCountMonth, kDialogCountYear}},
      {kDialogWantPics,
       {},
       {kDialogPictureScale, kDialogPicDelay, kDialogGreenOnly, kDialogShowMyPics, kDialog3DPics}},
      {kDialogWantPics, {kDialogShowMyPics, kDialog3DPics}, {kDialogPictureFolder}},
      {kDialogShowMyPics,
       {kDialogPictureFolder, kDialogShowOnlyMyPics, kDialogFilenameCaptions},
       {}},
      {kDialogWantPics, {}, {kDialogPictureFolder, kDialogShowOnlyMyPics, kDialogFilenameCaptions}},
      {kDialogWantPics, {kDialogPictureFolder}, {}},
      {kDialogForwardMotion, {}, {kDialogForwardSpeed}},
  };
  // The steps build on each other, so their order matters. Pictures go off, on, off and on again.
  // While they are off the folder is disabled although showMyPics stays 1, which is why the last
  // click on kDialogWantPics alone brings the folder back. Coming back on before "My pictures" was
  // clicked leaves the folder disabled.
  for (const Step& step : steps) {
    SCOPED_TRACE(step.click);
    dialogUi.Click(&dialog, step.click);
    for (int id : step.enabled) EXPECT_TRUE(dialogUi.Enabled(id)) << id;
    for (int id : step.disabled) EXPECT_FALSE(dialogUi.Enabled(id)) << id;
  }
  EXPECT_EQ(gSettings.showClock, 1);
  EXPECT_EQ(gSettings.showCountdown, 0);
  EXPECT_EQ(gSettings.wantPics, 1);
  EXPECT_EQ(gSettings.showMyPics, 1);
  EXPECT_EQ(gSettings.forwardMotion, 0);
  // Each check box inverts exactly its own flag, and its mark goes with it.
  for (int i = 0; i < kDialogControlCount; ++i) {
    const DialogControl& c = kDialogControls[i];
    if (c.kind != DialogControlKind::CheckBox) continue;
    SCOPED_TRACE(c.id);
    // A copy of the whole record, taken before the click, is what the other flags are compared
    // with afterwards.
    const SaverSettings before = gSettings;
    dialogUi.Click(&dialog, c.id);
    EXPECT_NE(gSettings.*c.flag, before.*c.flag);
    EXPECT_EQ(dialogUi.checks[c.id], gSettings.*c.flag != 0);
    for (int k = 0; k < kOptionCount; ++k) {
      // Options that are not flags have a null byte pointer and are passed over, as is the flag
      // that was just clicked.
      if (kOptions[k].byte && kOptions[k].byte != c.flag) {
        EXPECT_EQ(gSettings.*kOptions[k].byte, before.*kOptions[k].byte) << kOptions[k].name;
      }
    }
  }
}

// The monitor choice: shown from the mode as used (a record without "Monitor Mode" follows
// "Attempt Stretch"), chosen by its radio buttons, "Attempt Stretch" kept in step for span and
// primary, and "Overlays On Every Monitor" live only with each.
TEST_F(ConfigDialogTest, TheMonitorChoiceShowsTheModeAndOnlyEachEnablesTheOverlaysBox) {
  // What is stored before opening and which button must then be marked. A stored mode wins over
  // the stretch flag: stretch 1 with mode 2 shows "each". Without a mode, stretch 1 shows span and
  // 0 shows primary. Mode 7 is cut to 2, which is "each" again.
  struct Opened {
    int stretch, mode;  // stored; -1: none
    int shown;          // the radio button checked
  } opened[] = {{1, -1, kDialogMonitorSpan},
                {0, -1, kDialogMonitorPrimary},
                {-1, -1, kDialogMonitorEach},  // a new install
                {1, 2, kDialogMonitorEach},
                {0, 7, kDialogMonitorEach}};  // out of range: as the saver clamps it
  for (const Opened& o : opened) {
    SCOPED_TRACE(std::to_string(o.stretch) + " " + std::to_string(o.mode));
    store.values.clear();
    // With neither value stored the key itself is absent too, which is the state of a new install.
    store.keyExists = o.stretch >= 0 || o.mode >= 0;
    if (o.stretch >= 0) store.SetDword("Attempt Stretch", static_cast<uint32_t>(o.stretch));
    if (o.mode >= 0) store.SetDword("Monitor Mode", static_cast<uint32_t>(o.mode));
    // Marks and enabled states of the previous case must go, or a control that this opening failed
    // to set could still pass.
    dialogUi.checks.clear();
    dialogUi.enabledById.clear();
    Open();
    for (int id : {kDialogMonitorSpan, kDialogMonitorPrimary, kDialogMonitorEach}) {
      EXPECT_EQ(dialogUi.checks[id], id == o.shown) << id;
    }
    EXPECT_EQ(dialogUi.Enabled(kDialogOverlaysEverywhere), o.shown == kDialogMonitorEach);
  }

  struct Step {
    int click;
    int mode, stretch;  // the record's after it
    bool overlaysLive;
  } steps[] = {{kDialogMonitorSpan, 0, 1, false},
               {kDialogMonitorEach, 2, 1, true},
               {kDialogOverlaysEverywhere, 2, 1, true},
               {kDialogMonitorPrimary, 1, 0, false},
               {kDialogMonitorEach, 2, 0, true}};
  // Continues from the last opening above, mode "each" with stretch 0. Span sets stretch to 1 and
  // primary sets it to 0, while "each" leaves it as it finds it: 1 after span, 0 after primary.
  // The overlays box changes neither number.
  for (const Step& step : steps) {
    SCOPED_TRACE(step.click);
    dialogUi.Click(&dialog, step.click);
    EXPECT_EQ(gSettings.monitorMode, step.mode);
    EXPECT_EQ(gSettings.attemptStretch, step.stretch);
    EXPECT_EQ(dialogUi.Enabled(kDialogOverlaysEverywhere), step.overlaysLive);
  }
  // The flag set by the one click on the overlays box survives the switch to primary, where the
  // box was disabled.
  EXPECT_EQ(gSettings.overlaysOnEveryMonitor, 1);
  // A confirm refuses an invalid date, so a valid one is entered to let the save through.
  dialogUi.texts[kDialogCountDay] = "7";
  dialogUi.texts[kDialogCountMonth] = "10";
  dialogUi.texts[kDialogCountYear] = "2003";
  dialogUi.Click(&dialog, kDialogConfirm);
  EXPECT_EQ(store.Dword("Monitor Mode"), 2u);
  EXPECT_EQ(store.Dword("Overlays On Every Monitor"), 1u);
  EXPECT_EQ(store.Dword("Attempt Stretch"), 0u);
}

// 2D mode disables forward speed whatever the forward motion flag says. On the way back to 3D the
// speed must follow that flag again, so the round trip is made once with it on and once with it
// off.
TEST_F(ConfigDialogTest, TwoDModeRoundTripReenablesForwardSpeedOnlyWithForwardMotion) {
  Open();
  for (bool forward : {true, false}) {
    SCOPED_TRACE(forward);
    // Clicks only when the flag is not yet as wanted, because a click inverts it and cannot set
    // it. Each round ends in 3D mode, so the box is enabled when it is clicked here.
    if ((gSettings.forwardMotion != 0) != forward) dialogUi.Click(&dialog, kDialogForwardMotion);
    dialogUi.Click(&dialog, kDialog2DMode);
    EXPECT_EQ(gSettings.twoDMode, 1);
    for (int id : {kDialogForwardMotion, kDialogForwardSpeed, kDialogSidewaysMotion,
                   kDialogCodeRotation, kDialog3DPics, kDialogMouseControl}) {
      EXPECT_FALSE(dialogUi.Enabled(id)) << id;
    }
    dialogUi.Click(&dialog, kDialog3DMode);
    EXPECT_EQ(gSettings.twoDMode, 0);
    EXPECT_EQ(dialogUi.Enabled(kDialogForwardSpeed), forward);
    for (int id : {kDialogForwardMotion, kDialogSidewaysMotion, kDialogCodeRotation, kDialog3DPics,
                   kDialogMouseControl}) {
      EXPECT_TRUE(dialogUi.Enabled(id)) << id;
    }
  }
}

// Shows that a line is 1 and a page is 10, and that the result stays within the bar's ends: 25 and
// a page right is 35, while 35 and a page right would be 45 and gives 40. Only ThumbPosition uses
// the position argument. Codes that do not move the value still clamp it, so 0 comes back as 10.
TEST(StepScrollValueTest, LinePageAndEndSteps) {
  struct Case {
    int32_t value;
    ScrollCode code;
    int32_t position;
    int32_t expected;
  };
  // The glyph-size bar, 10..40.
  const Case cases[] = {
      {20, ScrollCode::LineLeft, 0, 19},
      {20, ScrollCode::LineRight, 0, 21},
      {10, ScrollCode::LineLeft, 0, 10},
      {40, ScrollCode::LineRight, 0, 40},
      {20, ScrollCode::PageLeft, 0, 10},
      {15, ScrollCode::PageLeft, 0, 10},
      {25, ScrollCode::PageRight, 0, 35},
      {35, ScrollCode::PageRight, 0, 40},
      {20, ScrollCode::LeftEnd, 0, 10},
      {20, ScrollCode::RightEnd, 0, 40},
      {20, ScrollCode::ThumbPosition, 27, 27},
      {20, ScrollCode::ThumbPosition, 99, 40},
      {20, ScrollCode::ThumbTrack, 33, 20},
      {20, ScrollCode::EndScroll, 0, 20},
      {20, ScrollCode::Other, 0, 20},
      {0, ScrollCode::Other, 0, 10},
      {INT32_MAX, ScrollCode::LineRight, 0, 40},  // a hand-edited value cannot overflow
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StepScrollValue(c.value, 10, 40, c.code, c.position), c.expected)
        << c.value << " code " << static_cast<int>(c.code);
  }
}

// Stored numbers are 32-bit patterns, and those with the top bit set must count as large, not as
// negative. 0xFFFFFFF6 is 4294967286 and so shows the maximum of 150 for the fall speed. Read as
// -10 it would end up at the other end of the bar.
TEST_F(ConfigDialogTest, ScrollBarsShowTheValueTheSaverUses) {
  struct Case {
    const char* name;
    uint32_t stored;
    int id;
    int32_t shown;  // what ValueInRange gives the saver
  };
  const Case cases[] = {
      {"NumLines", 700, kDialogNumLines, 700},
      {"NumLines", 0x80000000u, kDialogNumLines, 1500},  // 2^31: a DWORD above the range
      {"NumLines", 0xFFFFFFFFu, kDialogNumLines, 1500},
      {"NumLines", 5, kDialogNumLines, 100},
      {"GlyphSize", 0x80000000u, kDialogGlyphSize, 40},
      {"FallSpeed", 0xFFFFFFF6u, kDialogFallSpeed, 150},  // "-10" in the file: the same bits
      {"PicDelay", 0x80000000u, kDialogPicDelay, 120},
      {"MaxFPS", 0, kDialogMaxFps, 0},
      {"MaxFPS", 1000, kDialogMaxFps, 240},
      {"MaxFPS", 0xFFFFFFFFu, kDialogMaxFps, 240},  // "-1" in the file is no "no limit"
  };
  for (const Case& c : cases) {
    store.SetDword(c.name, c.stored);
    Open();
    EXPECT_EQ(dialogUi.scrolls[c.id].position, c.shown) << c.name << " " << c.stored;
    const DialogControl* control = FindDialogControl(c.id);
    ASSERT_NE(control, nullptr);
    // The bar and the saver must agree, so the value that the saver would use is checked next to
    // the one shown.
    EXPECT_EQ(ValueInRange(gSettings, control->number), c.shown) << c.name << " " << c.stored;
  }
  EXPECT_EQ(dialogUi.texts[kDialogMaxFpsValue], "240 a second");
  // A step starts from what is shown, not from the stored bits read as negative.
  store.SetDword("NumLines", 0x80000000u);
  // The stored bits show as 1500, so one line to the left must give 1499. The step also puts the
  // clamped number into the record, in place of the bits that were loaded.
  Open();
  EXPECT_TRUE(StepScrollSetting(&dialog, kDialogNumLines, ScrollCode::LineLeft, 0));
  EXPECT_EQ(dialogUi.scrolls[kDialogNumLines].position, 1499);
  EXPECT_EQ(gSettings.numLines, 1499);
}

// Each step must reach both the record and the bar. The bars used here have different ranges, so a
// step that used another bar's limits would be noticed.
TEST_F(ConfigDialogTest, ScrollBarsStoreAndShowTheirClampedValue) {
  Open();
  // Written into the record and not to the bar, because a step starts from the record. From 35 a
  // page right would reach 45, which is cut to the bar's end at 40.
  gSettings.glyphSize = 35;
  EXPECT_TRUE(StepScrollSetting(&dialog, kDialogGlyphSize, ScrollCode::PageRight, 0));
  EXPECT_EQ(gSettings.glyphSize, 40);
  EXPECT_EQ(dialogUi.scrolls[kDialogGlyphSize].position, 40);
  EXPECT_TRUE(StepScrollSetting(&dialog, kDialogGlyphSize, ScrollCode::LeftEnd, 0));
  EXPECT_EQ(gSettings.glyphSize, 10);
  EXPECT_TRUE(StepScrollSetting(&dialog, kDialogNumLines, ScrollCode::PageLeft, 0));
  EXPECT_EQ(gSettings.numLines, 490);
  // Dragging moves nothing until the thumb is released.
  EXPECT_TRUE(StepScrollSetting(&dialog, kDialogFallSpeed, ScrollCode::ThumbTrack, 120));
  EXPECT_EQ(gSettings.fallSpeed, 40);
  EXPECT_EQ(dialogUi.scrolls[kDialogFallSpeed].position, 40);
  EXPECT_TRUE(StepScrollSetting(&dialog, kDialogFallSpeed, ScrollCode::ThumbPosition, 120));
  EXPECT_EQ(gSettings.fallSpeed, 120);
  EXPECT_TRUE(StepScrollSetting(&dialog, kDialogPicDelay, ScrollCode::RightEnd, 0));
  EXPECT_EQ(gSettings.picDelay, 120);
  EXPECT_TRUE(StepScrollSetting(&dialog, kDialogForwardSpeed, ScrollCode::LeftEnd, 0));
  EXPECT_EQ(gSettings.forwardSpeed, 10);
  EXPECT_TRUE(StepScrollSetting(&dialog, kDialogPictureScale, ScrollCode::RightEnd, 0));
  EXPECT_EQ(gSettings.pictureScale, 300);
  const SaverSettings before = gSettings;
  // A control that is not a scroll bar and an id that no control has are both refused with false,
  // and the record keeps its value.
  EXPECT_FALSE(StepScrollSetting(&dialog, kDialogCountMessage, ScrollCode::LineLeft, 0));
  EXPECT_FALSE(StepScrollSetting(&dialog, 4242, ScrollCode::RightEnd, 0));
  EXPECT_EQ(gSettings.glyphSize, before.glyphSize);
}

// One step of a frame-rate bar: the scroll code and thumb position, the rate stored after it and
// what the bar's read-out says.
struct RateStep {
  ScrollCode code;
  int32_t position;
  int32_t fps;
  const char* text;
};

// For this bar 0 is a setting of its own, "No limit", at the left end below 1. The read-out has to
// change together with the number, and it marks the default of 40.
TEST_F(ConfigDialogTest, FrameRateLimitReadsOutNoLimitAndTheDefault) {
  Open();
  const RateStep steps[] = {
      {ScrollCode::LineRight, 0, 41, "41 a second"},
      {ScrollCode::LineLeft, 0, 40, "40 a second (default)"},
      {ScrollCode::PageLeft, 0, 30, "30 a second"},
      {ScrollCode::LeftEnd, 0, 0, "No limit"},
      {ScrollCode::LineLeft, 0, 0, "No limit"},
      {ScrollCode::LineRight, 0, 1, "1 a second"},
      {ScrollCode::ThumbTrack, 200, 1, "1 a second"},  // dragging: nothing until released
      {ScrollCode::ThumbPosition, 200, 200, "200 a second"},
      {ScrollCode::PageRight, 0, 210, "210 a second"},
      {ScrollCode::RightEnd, 0, 240, "240 a second"},
      {ScrollCode::ThumbPosition, 400, 240, "240 a second"},
  };
  // Each step starts from the result of the one before: 40, 41, 40, 30, then 0 at the left end,
  // where another step left stays at 0. One step right leads from no limit to 1. Thumb position
  // 400 is beyond the range and gives 240.
  for (const RateStep& step : steps) {
    SCOPED_TRACE(step.text);
    EXPECT_TRUE(StepScrollSetting(&dialog, kDialogMaxFps, step.code, step.position));
    EXPECT_EQ(gSettings.maxFps, step.fps);
    EXPECT_EQ(dialogUi.scrolls[kDialogMaxFps].position, step.fps);
    EXPECT_EQ(dialogUi.texts[kDialogMaxFpsValue], step.text);
  }
  // Another bar's step leaves the read-out alone; the limit is stored as set.
  dialogUi.texts[kDialogMaxFpsValue] = "untouched";
  // The marker text above would be overwritten if a step on the glyph size refreshed this read-out
  // as well.
  StepScrollSetting(&dialog, kDialogGlyphSize, ScrollCode::LineRight, 0);
  EXPECT_EQ(dialogUi.texts[kDialogMaxFpsValue], "untouched");
  // Left at 0 before the confirm to show that no limit is stored as 0 and is not replaced by the
  // default or by 1.
  StepScrollSetting(&dialog, kDialogMaxFps, ScrollCode::LeftEnd, 0);
  DialogCommand(&dialog, kDialogConfirm);
  EXPECT_EQ(store.Dword("MaxFPS"), 0u);
}

// The battery's bar reads out its own words: 0 is no limit of its own, and it is stored as set.
TEST_F(ConfigDialogTest, TheBatteryLimitReadsOutAsOnMainsAndItsDefault) {
  store.SetDword("Battery FPS", 9999);  // hand-edited above the range: the 240 the saver uses
  Open();
  EXPECT_EQ(dialogUi.scrolls[kDialogBatteryFps].minimum, 0);
  EXPECT_EQ(dialogUi.scrolls[kDialogBatteryFps].maximum, 240);
  EXPECT_EQ(dialogUi.scrolls[kDialogBatteryFps].position, 240);
  EXPECT_EQ(dialogUi.texts[kDialogBatteryFpsValue], "240 a second on battery");
  EXPECT_EQ(dialogUi.texts[kDialogMaxFpsValue], "40 a second (default)");
  const RateStep steps[] = {
      {ScrollCode::ThumbPosition, 20, 20, "20 a second on battery (default)"},
      {ScrollCode::LineRight, 0, 21, "21 a second on battery"},
      {ScrollCode::LeftEnd, 0, 0, "As on mains"},
      {ScrollCode::LineLeft, 0, 0, "As on mains"},
      {ScrollCode::PageRight, 0, 10, "10 a second on battery"},
  };
  // The steps continue from the 240 shown at opening: the thumb sets 20, a line right gives 21,
  // the left end gives 0, and a page right from there gives 10. That last value is the one the
  // confirm below stores.
  for (const RateStep& step : steps) {
    SCOPED_TRACE(step.text);
    EXPECT_TRUE(StepScrollSetting(&dialog, kDialogBatteryFps, step.code, step.position));
    EXPECT_EQ(gSettings.batteryFps, step.fps);
    EXPECT_EQ(dialogUi.scrolls[kDialogBatteryFps].position, step.fps);
    EXPECT_EQ(dialogUi.texts[kDialogBatteryFpsValue], step.text);
    EXPECT_EQ(dialogUi.texts[kDialogMaxFpsValue], "40 a second (default)");  // its own only
  }
  DialogCommand(&dialog, kDialogConfirm);
  EXPECT_EQ(store.Dword("Battery FPS"), 10u);
  // Restoring must refresh this read-out along with the number. The record held 10 until now, so
  // the text can only show the default of 20 if both were updated.
  dialogUi.Click(&dialog, kDialogRestoreSettings);
  EXPECT_EQ(dialogUi.texts[kDialogBatteryFpsValue], "20 a second on battery (default)");
}

// The minutes before black: shown as the saver uses them, refused with a message unless a number
// of 0..1440, and saved with the power check box so that a load reads them back.
TEST_F(ConfigDialogTest, TheMinutesBeforeBlackAreANumberUpTo1440) {
  const std::string refusal =
      std::string(kInvalidBlankAfterCaption) + ": " + kInvalidBlankAfterText;
  struct Case {
    const char* entered;
    int64_t stored;  // -1: refused, nothing saved
  };
  const Case cases[] = {{"30", 30}, {" 0 ", 0}, {"1440", 1440},     {"1441", -1},
                        {"", -1},   {"9x", -1}, {"99999999999", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entered);
    store.values.clear();
    store.SetDword("Blank After Minutes", 5000);
    dialogUi = FakeDialogUi{};
    Open();
    EXPECT_EQ(dialogUi.texts[kDialogBlankAfter], "1440");
    EXPECT_TRUE(dialogUi.checks[kDialogSoftwareSavings]);  // on by default
    // On is the default, so the box is switched off to make sure that the 0 read back at the end
    // was really saved.
    dialogUi.Click(&dialog, kDialogSoftwareSavings);
    dialogUi.texts[kDialogBlankAfter] = c.entered;
    // The store is emptied after opening, so whatever it holds after the confirm was written by
    // that confirm. For a refused entry it must still be empty.
    store.values.clear();
    DialogCommand(&dialog, kDialogConfirm);
    if (c.stored < 0) {
      EXPECT_EQ(dialogUi.messages, std::vector<std::string>{refusal});
      EXPECT_FALSE(dialog.ended);
      EXPECT_TRUE(store.values.empty());
      continue;
    }
    EXPECT_TRUE(dialogUi.messages.empty());
    ASSERT_TRUE(dialog.ended);
    // The record still holds the edits. Resetting it to the defaults first means that the values
    // checked below can only have come from the store.
    gSettings = DefaultSettings();
    LoadSettings();
    EXPECT_EQ(gSettings.blankAfterMinutes, c.stored);
    EXPECT_EQ(gSettings.softwareSavings, 0);
  }
}

// Walks through every way in which a date can be refused. Text that is not a number that fits 32
// bits gets the general date message; after that the year, the month and the day are checked in
// this order, and the first failure is the only one shown. Thus 0/0/1899 reports the year and
// 0/0/2003 the month. Years from 1900 to 9999 are accepted, and February ends at 28 in every year.
TEST_F(ConfigDialogTest, EachConfirmFailureShowsItsTextAndSavesNothing) {
  struct Case {
    const char* day;
    const char* month;
    const char* year;
    const char* message;  // null: the dialog saves and closes
  };
  // These four strings must live as long as the table below, which only holds pointers into them.
  const std::string date = std::string("Error: ") + kInvalidDateText;
  const std::string year = std::string("Error: ") + kInvalidYearText;
  const std::string month = std::string("Error: ") + kInvalidMonthText;
  const std::string day = std::string("Error: ") + kInvalidDayText;
  const Case cases[] = {
      {"7", "11", "", date.c_str()},      {"7", "11", "20x3", date.c_str()},
      {"7", "11", "-2003", date.c_str()}, {"7", "11", "99999999999", date.c_str()},
      {"7", "11", "1899", year.c_str()},  {"7", "11", "10000", year.c_str()},
      {"7", "", "2003", date.c_str()},    {"7", "0", "2003", month.c_str()},
      {"7", "13", "2003", month.c_str()}, {"", "11", "2003", date.c_str()},
      {"0", "11", "2003", day.c_str()},   {"31", "4", "2003", day.c_str()},
      {"29", "2", "2024", day.c_str()},   {"29", "2", "2023", day.c_str()},  // leap or not
      {"32", "1", "2003", day.c_str()},  // the year is checked before the month and day:
      {"0", "0", "1899", year.c_str()},   {"0", "0", "2003", month.c_str()},
      {"28", "2", "2023", nullptr},       {"31", "12", "9999", nullptr},
      {" 1 ", "1", "1900", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.day) + "/" + c.month + "/" + c.year);
    store.values.clear();
    store.keyExists = false;
    // A fresh front end for each case, so that messages and end results from the case before are
    // gone.
    dialogUi = FakeDialogUi{};
    Open();
    SetDate(c.day, c.month, c.year);
    DialogCommand(&dialog, kDialogConfirm);
    if (c.message == nullptr) {
      EXPECT_TRUE(dialogUi.messages.empty());
      // The 1 is kDialogClosed, the same result that a plain cancel gives.
      EXPECT_EQ(dialogUi.endResults, std::vector<int>{1});
      uint32_t entered = 0;
      // Parses the typed month the way the dialog does, so that an entry with spaces such as " 1 "
      // can be compared with the number in the store. The store holds the month counted from 0,
      // hence entered - 1.
      ASSERT_TRUE(ParseDialogNumber(c.month, &entered));
      EXPECT_EQ(store.Dword("CountToMonth"), entered - 1);
      ASSERT_TRUE(ParseDialogNumber(c.year, &entered));
      EXPECT_EQ(store.Dword("CountToYear"), entered);
    } else {
      // Exactly one box, and the dialog stays open with nothing written, so the user can correct
      // the field and confirm again.
      EXPECT_EQ(dialogUi.messages, std::vector<std::string>{c.message});
      EXPECT_TRUE(dialogUi.endResults.empty());
      EXPECT_FALSE(dialog.ended);
      EXPECT_TRUE(store.values.empty());
      EXPECT_EQ(dialogUi.texts[kDialogCountDay], c.day);  // the user's text stays
    }
  }
}

// A new choice of the list is stored and enables the text for the custom set only.
TEST_F(ConfigDialogTest, TheGlyphSetChoiceEnablesTheTextForTheCustomSetOnly) {
  Open();
  EXPECT_FALSE(dialogUi.Enabled(kDialogGlyphText));
  for (int choice : {kGlyphSetCustom, kGlyphSetDna, kGlyphSetCustom, kGlyphSetCode}) {
    // The toolkit would change the list's choice first and then report the command, so the fake's
    // choice is set before the command is sent; the dialog reads it back through GetChoice.
    dialogUi.choices[kDialogGlyphSet] = choice;
    DialogCommand(&dialog, kDialogGlyphSet);
    EXPECT_EQ(gSettings.glyphSet, choice);
    EXPECT_EQ(dialogUi.Enabled(kDialogGlyphText), choice == kGlyphSetCustom) << choice;
  }
}

// The custom set's text is saved only when every character is printable ASCII, and then cut to
// 79; otherwise the message and nothing saved. For another set the text is not the user's to
// edit (the field is disabled): a stored one is kept as it is, whatever it holds.
TEST_F(ConfigDialogTest, TheCustomGlyphsAreRefusedUnlessPrintableAscii) {
  const std::string refusal = std::string(kInvalidGlyphTextCaption) + ": " + kInvalidGlyphText;
  struct Case {
    int32_t set;
    std::string entered;
    bool refused;
    std::string stored;  // when saved
  };
  const Case cases[] = {
      {kGlyphSetCustom, "Caf\xC3\xA9", true, ""},  // UTF-8, as GTK gives it
      {kGlyphSetCustom, "Caf\xE9", true, ""},      // the ANSI code page, as Windows gives it
      {kGlyphSetCustom, "tab\there", true, ""},
      {kGlyphSetCustom, "del\x7F", true, ""},
      {kGlyphSetCustom, " ~Cafe 42!", false, " ~Cafe 42!"},
      {kGlyphSetCustom, "", false, ""},
      {kGlyphSetCustom, std::string(100, '1'), false, std::string(79, '1')},
      {kGlyphSetHex, "Caf\xE9", false, "Caf\xE9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entered);
    store.values.clear();
    // The front end is kept from case to case here, so the two lists that the checks below rely on
    // are emptied by hand.
    dialogUi.messages.clear();
    dialogUi.endResults.clear();
    Open();
    // Set in the record after opening, because opening loads the set from the store and would
    // replace it.
    gSettings.glyphSet = c.set;
    dialogUi.texts[kDialogGlyphText] = c.entered;
    DialogCommand(&dialog, kDialogConfirm);
    if (c.refused) {
      EXPECT_EQ(dialogUi.messages, std::vector<std::string>{refusal});
      EXPECT_TRUE(dialogUi.endResults.empty());
      EXPECT_TRUE(store.values.empty());
      continue;
    }
    EXPECT_TRUE(dialogUi.messages.empty());
    ASSERT_EQ(dialogUi.endResults, std::vector<int>{kDialogClosed});
    gSettings = DefaultSettings();
    LoadSettings();
    EXPECT_EQ(gSettings.glyphSet, c.set);
    // With the hexadecimal set the typed text is not taken over at all: the confirm succeeds in
    // spite of its last byte, and the load gives back the empty text that the record had.
    EXPECT_EQ(gSettings.glyphText, c.set == kGlyphSetCustom ? c.stored : "");
  }
}

// A confirm copies the fields into the record before it judges them, so a refused date leaves its
// numbers there. That does no harm to the stored values, since nothing is written, and the next
// confirm reads the fields again.
TEST_F(ConfigDialogTest, AFailedFieldStaysInTheRecordUntilEnteredAgain) {
  Open();
  SetDate("7", "13", "2010");
  DialogCommand(&dialog, kDialogConfirm);
  EXPECT_EQ(gSettings.countToYear, 2010);
  // The typed 13 becomes 12 when counted from 0, one more than the highest valid month.
  EXPECT_EQ(gSettings.countToMonth, 12);  // held 0-based, out of range, never stored
  SetDate("7", "12", "2010");
  DialogCommand(&dialog, kDialogConfirm);
  EXPECT_EQ(store.Dword("CountToMonth"), 11u);
  EXPECT_EQ(store.Dword("CountToYear"), 2010u);
}

// The folder is looked at again when the user confirms, not only when the dialog opens. Without
// pictures the user is warned and "My pictures" is switched off, but the save goes on. The warning
// does not replace the other checks: with a bad year as well, both boxes appear.
TEST_F(ConfigDialogTest, PictureFolderWarningAtConfirm) {
  struct Case {
    const char* what;
    std::vector<std::string> files;
    const char* year;
    bool warned;
    bool saved;
  };
  const Case cases[] = {
      {"only BMP files", {"a.bmp", "notes.txt"}, "2003", false, true},
      {"no pictures", {"notes.txt"}, "2003", true, true},
      {"no pictures and a bad year", {}, "1800", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    store.values.clear();
    dialogUi = FakeDialogUi{};
    // At opening the folder holds a picture, so "My pictures" comes up switched on and the two
    // ASSERT lines can rely on it.
    files.folders[Folder("/pics")] = {"first.jpg"};
    store.SetString("Picture Path", Folder("/pics"));
    store.SetDword("Show My Pics", 1);
    Open();
    ASSERT_EQ(gSettings.showMyPics, 1);
    ASSERT_TRUE(dialogUi.checks[kDialogShowMyPics]);
    files.folders[Folder("/pics")] = c.files;  // the folder changed while the dialog was open
    store.values.clear();
    dialogUi.texts[kDialogCountYear] = c.year;
    DialogCommand(&dialog, kDialogConfirm);
    // The order counts in the comparison: the folder warning comes first, then the error about the
    // year.
    std::vector<std::string> expected;
    if (c.warned) expected.push_back(std::string(kNoPicturesCaption) + ": " + kNoPicturesText);
    if (!c.saved) expected.push_back(std::string("Error: ") + kInvalidYearText);
    EXPECT_EQ(dialogUi.messages, expected);
    // After a warning the setting is off in the record even if the bad year then stopped the save.
    EXPECT_EQ(gSettings.showMyPics, c.warned ? 0 : 1);
    // The mark is cleared with the setting, and the folder's controls follow it.
    EXPECT_EQ(dialogUi.checks[kDialogShowMyPics], !c.warned);
    EXPECT_EQ(dialogUi.Enabled(kDialogPictureFolder), !c.warned);
    EXPECT_EQ(dialog.ended, c.saved);
    if (c.saved) {
      EXPECT_EQ(store.Dword("Show My Pics"), c.warned ? 0u : 1u);
    } else {
      EXPECT_TRUE(store.values.empty());
    }
  }
}

// A stored folder that is missing or empty when the dialog opens (an unplugged drive) is shown
// and kept, with a note; a save warns as for any folder without pictures, and stores the path as
// it was. Only a folder the user chooses replaces it.
TEST_F(ConfigDialogTest, AFolderMissingOrEmptyAtOpenIsKeptNotedAndWarnedAtSave) {
  struct Case {
    const char* what;
    bool folderExists;
    int showMyPics;
    const char* note;
  };
  const Case cases[] = {
      {"missing folder", false, 1, kFolderMissingNote},
      {"empty folder", true, 1, kFolderEmptyNote},
      {"missing folder, pictures off", false, 0, ""},
  };
  const std::string pics = Folder("/media/usb/pics");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    store.values.clear();
    dialogUi = FakeDialogUi{};
    // The fake file system outlives the loop, so the folder is removed before each case and put
    // back only where the case wants it. A folder that holds only notes.txt counts as empty, since
    // none of its files is a picture.
    files.folders.erase(pics);
    if (c.folderExists) files.folders[pics] = {"notes.txt"};
    store.SetString("Picture Path", pics);
    store.SetDword("Show My Pics", c.showMyPics);
    Open();
    EXPECT_EQ(gSettings.picturePath, pics);
    EXPECT_EQ(gSettings.showMyPics, c.showMyPics);
    EXPECT_EQ(dialogUi.checks[kDialogShowMyPics], c.showMyPics != 0);
    EXPECT_EQ(dialogUi.texts[kDialogPictureFolder], pics);
    EXPECT_EQ(dialogUi.folderNote, c.note);
    DialogCommand(&dialog, kDialogConfirm);
    std::vector<std::string> expected;
    if (c.showMyPics) expected.push_back(std::string(kNoPicturesCaption) + ": " + kNoPicturesText);
    EXPECT_EQ(dialogUi.messages, expected);
    EXPECT_TRUE(dialog.ended);
    // Strings are stored with their terminating zero byte, which the expected bytes have to
    // include.
    EXPECT_EQ(store.values["Picture Path"].bytes, pics + '\0');
    EXPECT_EQ(store.Dword("Show My Pics"), 0u);  // off as the warning says (or as it was)
  }

  // The note follows "My pictures"; choosing a folder replaces the stored one, and the note goes
  // with the folder it was about.
  dialogUi = FakeDialogUi{};
  // The store still has the last case's path, with its folder missing and "My pictures" off, so no
  // note is due at first. The click that switches the setting on brings it up.
  Open();
  EXPECT_EQ(dialogUi.folderNote, "");
  dialogUi.Click(&dialog, kDialogShowMyPics);
  EXPECT_EQ(dialogUi.folderNote, kFolderMissingNote);
  files.folders[Folder("/srv/pics")] = {"a.jpg"};
  dialogUi.folderAnswer = Folder("/srv/pics");
  dialogUi.Click(&dialog, kDialogPictureFolder);
  EXPECT_EQ(dialogUi.folderNote, "");
  EXPECT_EQ(gSettings.picturePath, Folder("/srv/pics"));
}

// The limit is 78 bytes, and in UTF-8 text the cut may not split a character. After 77 letters the
// two bytes of the accented one would end at 79, so it is left out and 77 remain. Text that is not
// valid UTF-8 is cut at 78 exactly, which keeps one of its three last bytes.
TEST_F(ConfigDialogTest, MessageIsStoredCutTo78Characters) {
  struct Case {
    std::string entered;
    std::string stored;
  };
  const std::string e9 = "\xC3\xA9";  // "é" in UTF-8
  const Case cases[] = {
      {std::string(100, 'x'), std::string(78, 'x')},
      {std::string(78, 'y'), std::string(78, 'y')},
      {"", ""},
      // A two-byte character across the cut is dropped whole.
      {std::string(77, 'z') + e9 + "tail", std::string(77, 'z')},
      // Not UTF-8 (a Windows code page): bytes are characters.
      {std::string(77, 'w') + "\xE9\xE9\xE9", std::string(77, 'w') + "\xE9"},
  };
  for (const Case& c : cases) {
    store.values.clear();
    dialogUi = FakeDialogUi{};
    Open();
    dialogUi.texts[kDialogCountMessage] = c.entered;
    DialogCommand(&dialog, kDialogConfirm);
    EXPECT_EQ(store.values["CountMessage"].bytes, c.stored + '\0') << c.entered;
    EXPECT_EQ(gSettings.countMessage, c.stored);
  }
}

// Makes one edit of nearly every sort, restores the defaults on top and then cancels. All of that
// changes only the record and the controls, so the store must be the same afterwards.
TEST_F(ConfigDialogTest, CancelStoresNothing) {
  store.SetDword("NumLines", 900);
  store.SetString("CountMessage", "Stored");
  std::map<std::string, std::string> storedBefore;
  // Names and bytes are copied before opening, so that a write at any later moment, even during
  // the opening, would be seen.
  for (const auto& [name, value] : store.values) storedBefore[name] = value.bytes;
  Open();
  dialogUi.Click(&dialog, kDialogShowClock);
  dialogUi.Click(&dialog, kDialog2DMode);
  StepScrollSetting(&dialog, kDialogNumLines, ScrollCode::RightEnd, 0);
  dialogUi.colourAnswer = Rgb{1, 2, 3};
  dialogUi.Click(&dialog, kDialogNormalColour);
  dialogUi.texts[kDialogCountMessage] = "Changed";
  dialogUi.Click(&dialog, kDialogRestoreSettings);
  dialogUi.Click(&dialog, kDialogCancel);
  // A cancel with no failed save before it gives the same result as a successful save; only the
  // store shows the difference.
  EXPECT_EQ(dialogUi.endResults, std::vector<int>{1});
  EXPECT_TRUE(dialog.ended);
  std::map<std::string, std::string> storedAfter;
  for (const auto& [name, value] : store.values) storedAfter[name] = value.bytes;
  EXPECT_EQ(storedAfter, storedBefore);
  EXPECT_TRUE(dialogUi.messages.empty());
}

// A save that fails keeps the dialog open with the edits; only a cancel after it, with no save
// that worked since, ends the dialog as unsaved.
TEST_F(ConfigDialogTest, AFailedSaveKeepsTheDialogOpenUntilARetryOrACancel) {
  struct Step {
    int command;     // kDialogConfirm or kDialogCancel
    bool canCreate;  // whether the store can be written at that moment
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;  // after a first confirm that fails
    int endResult;
    int exitStatus;
  };
  const Case cases[] = {
      {"retry that works", {{kDialogConfirm, true}}, kDialogClosed, 0},
      {"cancel", {{kDialogCancel, true}}, kDialogClosedUnsaved, 1},
      {"failing again, then cancel",
       {{kDialogConfirm, false}, {kDialogCancel, false}},
       kDialogClosedUnsaved,
       1},
      {"failing again, then a retry that works",
       {{kDialogConfirm, false}, {kDialogConfirm, true}},
       kDialogClosed,
       0},
  };
  // The whole text is spelled out: the store's own name for its place, the reason for the failure,
  // and the advice after an empty line.
  const std::string box = std::string("Sorvane 3D: The settings could not be saved to ") +
                          "HKEY_CURRENT_USER\\Software\\Fake: Access is denied.\n\n" +
                          kSaveFailedAdvice;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    store.values.clear();
    store.keyExists = false;
    // Makes the store refuse to be written, so the first confirm passes all its checks and fails
    // only at the save.
    store.canCreate = false;
    dialogUi = FakeDialogUi{};
    Open();
    StepScrollSetting(&dialog, kDialogNumLines, ScrollCode::RightEnd, 0);
    dialogUi.texts[kDialogCountMessage] = "Edited";
    DialogCommand(&dialog, kDialogConfirm);

    EXPECT_EQ(dialogUi.messages, std::vector<std::string>{box});
    EXPECT_TRUE(ui.messages.empty());  // one box, the dialog's own
    EXPECT_FALSE(dialog.ended);
    EXPECT_TRUE(dialogUi.endResults.empty());
    EXPECT_TRUE(store.values.empty());
    EXPECT_EQ(gSettings.numLines, 1500);  // the edits are kept for the retry
    EXPECT_EQ(gSettings.countMessage, "Edited");
    EXPECT_EQ(dialogUi.texts[kDialogCountMessage], "Edited");

    for (const Step& step : c.steps) {
      // Set for each step, because a retry works only if the store can be written at that moment.
      // In the plain cancel case it could be written, yet nothing is stored: a cancel does not try
      // the save again.
      store.canCreate = step.canCreate;
      dialogUi.Click(&dialog, step.command);
    }
    // One result only, so a retry that fails must not have ended the dialog on the way.
    EXPECT_EQ(dialogUi.endResults, std::vector<int>{c.endResult});
    EXPECT_TRUE(dialog.ended);
    EXPECT_EQ(ConfigDialogExitStatus(dialog.result), c.exitStatus);
    if (c.endResult == kDialogClosed) {
      EXPECT_EQ(store.Dword("NumLines"), 1500u);
      // The length 7 takes in the zero byte after the six letters, since stored strings include
      // it.
      EXPECT_EQ(store.values["CountMessage"].bytes, std::string("Edited", 7));
    } else {
      EXPECT_TRUE(store.values.empty());
    }
  }
}

TEST(ConfigDialogExitStatusTest, OnlyACancelAfterAFailedSaveIsNonZero) {
  EXPECT_EQ(ConfigDialogExitStatus(kDialogClosed), 0);
  EXPECT_EQ(ConfigDialogExitStatus(-1), 0);  // a dialog that could not be shown, as before
  EXPECT_NE(ConfigDialogExitStatus(kDialogClosedUnsaved), 0);
}

TEST_F(ConfigDialogTest, RestoreSetsEveryDefaultButLeavesThePathAlone) {
  files.folders[Folder("/pics")] = {"a.gif"};
  store.SetString("Picture Path", Folder("/pics"));
  store.SetDword("Show My Pics", 1);
  store.SetDword("NumLines", 1200);
  store.SetDword("Col2G", 7);
  store.SetDword("BGCB", 99);
  store.SetDword("2DMode", 1);
  store.SetString("CountMessage", "Soon");
  store.SetDword("MaxFPS", 0);
  Open();
  ASSERT_EQ(dialogUi.texts[kDialogMaxFpsValue], "No limit");
  dialogUi.Click(&dialog, kDialogRestoreSettings);
  // The expected record is the defaults with one exception, the picture path, which a restore must
  // keep.
  SaverSettings expected = DefaultSettings();
  expected.picturePath = Folder("/pics");
  // Goes through the option table, so an option added there is checked without a change here. Each
  // entry refers to its setting through one of three member pointers: a number, a flag, or else a
  // text.
  for (int i = 0; i < kOptionCount; ++i) {
    const OptionInfo& o = kOptions[i];
    SCOPED_TRACE(o.name);
    if (o.number) {
      EXPECT_EQ(gSettings.*o.number, expected.*o.number);
    } else if (o.byte) {
      EXPECT_EQ(gSettings.*o.byte, expected.*o.byte);
    } else {
      EXPECT_EQ(gSettings.*o.text, expected.*o.text);
    }
  }
  EXPECT_EQ(dialogUi.texts[kDialogPictureFolder], Folder("/pics"));
  EXPECT_EQ(dialogUi.texts[kDialogCountMessage], "The battle concludes in...");
  EXPECT_EQ(dialogUi.scrolls[kDialogNumLines].position, 500);
  EXPECT_EQ(dialogUi.scrolls[kDialogMaxFps].position, 40);
  EXPECT_EQ(dialogUi.texts[kDialogMaxFpsValue], "40 a second (default)");
  EXPECT_TRUE(dialogUi.checks[kDialog3DMode]);
  EXPECT_FALSE(dialogUi.checks[kDialogShowMyPics]);
  // The path is kept but "My pictures" is off by default, so the folder's control is shown with
  // its path and disabled.
  EXPECT_FALSE(dialogUi.Enabled(kDialogPictureFolder));
  EXPECT_GE(dialogUi.repaints, 1);
  EXPECT_TRUE(store.values.count("NumLines") && store.Dword("NumLines") == 1200u);  // not saved
}

// Each swatch is clicked twice, first with the chooser cancelled and then with a colour confirmed.
// Only the second click may change the colour, and it must cause exactly one repaint.
TEST_F(ConfigDialogTest, ColourChooserGetsItsCustomColoursAndOnlyAConfirmedChoiceCounts) {
  Open();
  struct Case {
    int swatch;
    uint8_t customBlue;
  };
  for (const Case& c : {Case{kDialogNormalColour, 0}, Case{kDialogHighlightColour, 178},
                        Case{kDialogBackgroundColour, 178}}) {
    SCOPED_TRACE(c.swatch);
    const Rgb before = SwatchColour(gSettings, c.swatch);
    dialogUi.confirmColour = false;
    dialogUi.Click(&dialog, c.swatch);
    ASSERT_FALSE(dialogUi.choosers.empty());
    // Refers to an element of the choosers list. The next click on a swatch adds another and may
    // move the list in memory, so this reference must not be used after that click.
    const ColourChooserRecord& record = dialogUi.choosers.back();
    EXPECT_EQ(record.initial, before);
    for (int i = 0; i < 16; ++i) {
      // The sixteen custom colours are shades that fall by 10 in green, from 255 for the first to
      // 255 - 150 = 105 for the last. Red is 0, and blue depends on the swatch.
      EXPECT_EQ(record.custom[i], (Rgb{0, static_cast<uint8_t>(255 - 10 * i), c.customBlue}));
    }
    EXPECT_EQ(SwatchColour(gSettings, c.swatch), before);  // cancelled
    dialogUi.confirmColour = true;
    dialogUi.colourAnswer = Rgb{12, 34, 56};
    const int repaints = dialogUi.repaints;
    dialogUi.Click(&dialog, c.swatch);
    EXPECT_EQ(SwatchColour(gSettings, c.swatch), (Rgb{12, 34, 56}));
    EXPECT_EQ(dialogUi.repaints, repaints + 1);
  }
  // The record holds colour channels as fractions of 255, so the chosen 56 is stored as about
  // 0.22.
  EXPECT_FLOAT_EQ(gSettings.backgroundColor.b, 56 / 255.0f);
  dialogUi.Click(&dialog, kDialogDefaultColours);
  EXPECT_EQ(SwatchColour(gSettings, kDialogNormalColour), (Rgb{0, 178, 0}));
  EXPECT_EQ(SwatchColour(gSettings, kDialogHighlightColour), (Rgb{0, 255, 178}));
  EXPECT_EQ(SwatchColour(gSettings, kDialogBackgroundColour), (Rgb{0, 0, 0}));
}

TEST_F(ConfigDialogTest, FolderBrowseSetsThePathWithItsSeparator) {
  Open();
  const std::string before = gSettings.picturePath;
  // No answer has been set yet, and the fake takes the empty one as a cancel.
  dialogUi.Click(&dialog, kDialogPictureFolder);  // cancelled
  EXPECT_EQ(gSettings.picturePath, before);
  dialogUi.folderAnswer = "/media/photos";
  dialogUi.Click(&dialog, kDialogPictureFolder);
  EXPECT_EQ(gSettings.picturePath, Folder("/media/photos"));
  EXPECT_EQ(dialogUi.texts[kDialogPictureFolder], Folder("/media/photos"));
  // This answer already ends in the separator, which must not be added a second time.
  dialogUi.folderAnswer = Folder("/srv");
  dialogUi.Click(&dialog, kDialogPictureFolder);
  EXPECT_EQ(gSettings.picturePath, Folder("/srv"));
}

// DialogCommand returns true for ids that do nothing as well, so its result does not tell whether
// anything happened. The checks after the loop show that the dialog is still open and that no box
// appeared.
TEST_F(ConfigDialogTest, ReadMeOpensAndCommandsWithoutActionDoNothing) {
  Open();
  const SaverSettings before = gSettings;
  EXPECT_TRUE(DialogCommand(&dialog, kDialogReadMe));
  EXPECT_EQ(dialogUi.readMeOpened, 1);
  // All elements of such a list must have one type, which the int{...} around the named ids makes
  // sure of.
  for (int id : {1034, int{kDialogCountMessage}, int{kDialogBackground}, 0, 9999}) {
    EXPECT_TRUE(DialogCommand(&dialog, id));
  }
  EXPECT_EQ(gSettings.numLines, before.numLines);
  EXPECT_FALSE(dialog.ended);
  EXPECT_TRUE(dialogUi.messages.empty());
}

// Spaces are accepted around the digits but not between them, and signs are refused, even a plus.
// The largest 32-bit value, 4294967295, is the last one accepted; one more is refused and does not
// wrap round to 0.
TEST(ParseDialogNumberTest, DigitsOnly) {
  struct Case {
    const char* text;
    bool ok;
    uint32_t value;
  };
  const Case cases[] = {{"0", true, 0},           {"2003", true, 2003},
                        {"  12 ", true, 12},      {"4294967295", true, UINT32_MAX},
                        {"4294967296", false, 0}, {"", false, 0},
                        {"  ", false, 0},         {"1 2", false, 0},
                        {"+5", false, 0},         {"-5", false, 0},
                        {"12a", false, 0}};
  for (const Case& c : cases) {
    uint32_t value = 77;
    EXPECT_EQ(ParseDialogNumber(c.text, &value), c.ok) << c.text;
    // The value counts only when the parse succeeds, so what a failed parse leaves in it is not
    // checked.
    if (c.ok) { EXPECT_EQ(value, c.value) << c.text; }
  }
}

}  // namespace
