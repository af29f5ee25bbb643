/*
 * Checks the text script that stands in for a mouse, first as parsed data and then played through
 * the real mouse code. The parser yields movements by frame range, a step that should fail and a
 * frame at which the mouse is lost. The scripted device looks up the current frame through a
 * pointer, so the test steers it by changing one variable.
 */
#include "camera/scripted_mouse.h"

#include <gtest/gtest.h>

#include "camera/mouse_rotation.h"
#include "unit/fakes.h"

namespace {

TEST(MouseScriptTest, ReadsMovementsFailuresAndLossesAndNamesTheBadLine) {
  struct Case {
    const char* text;
    bool ok;
    const char* error;
  };
  // A movement is a frame or a range, x, y, then an optional wheel and button mask. The refused
  // rows show the limits: frames start at 1, a range may not run backwards, 8 is too large for a
  // mask of three buttons, and trailing letters spoil a number.
  const Case cases[] = {
      {"", true, ""},
      {"# a comment\n\n10 200 -30   # right and up\n", true, ""},
      {"10-20 5 0 120 3\nfail acquire\nlose 40\n", true, ""},
      {"10 5\n", false, "line 1: cannot read \"10 5\""},
      {"1 1 1\n0 1 1\n", false, "line 2: cannot read \"0 1 1\""},
      {"20-10 1 1\n", false, "line 1: cannot read \"20-10 1 1\""},
      {"5 1 1 0 8\n", false, "line 1: cannot read \"5 1 1 0 8\""},
      {"5 1x 1\n", false, "line 1: cannot read \"5 1x 1\""},
      {"5 2000000 0\n", false, "line 1: cannot read \"5 2000000 0\""},
      {"fail somewhere\n", false, "line 1: cannot read \"fail somewhere\""},
      {"lose\n", false, "line 1: cannot read \"lose\""},
  };
  for (const Case& c : cases) {
    MouseScript script;
    std::string error;
    EXPECT_EQ(ParseMouseScript(c.text, &script, &error), c.ok) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
  MouseScript script;
  std::string error;
  ASSERT_TRUE(ParseMouseScript("10-20 5 -6 120 3\nfail acquire\nlose 40\n", &script, &error));
  ASSERT_EQ(script.lines.size(), 1u);
  EXPECT_EQ(script.lines[0].first, 10);
  EXPECT_EQ(script.lines[0].last, 20);
  EXPECT_EQ(script.lines[0].reading.y, -6);
  EXPECT_EQ(script.lines[0].reading.wheel, 120);
  // The mask 3 has bits 0 and 1 set, so the first two buttons read as pressed and the third does
  // not.
  EXPECT_EQ(script.lines[0].reading.buttons[0], 0x80);
  EXPECT_EQ(script.lines[0].reading.buttons[1], 0x80);
  EXPECT_EQ(script.lines[0].reading.buttons[2], 0);
  EXPECT_EQ(script.failingStep, "acquire");
  EXPECT_EQ(script.lostFrame, 40);
}

class ScriptedMouseTest : public CoreTest {};

TEST_F(ScriptedMouseTest, PlaysTheReadingsOfEachFrameAndItsFailures) {
  MouseScript script;
  std::string error;
  ASSERT_TRUE(ParseMouseScript("3-4 10 0\n4 5 -2 0 1\n6 0 0 -120\nlose 8\n", &script, &error));
  int64_t frame = 2;
  ScriptedMouse scripted(script, &frame);
  // The device must be in place before InitMouse, which goes through gPlatform.
  gPlatform.mouse = &scripted;
  gMouseRotation = MouseRotation{};
  gRunOptions.mouseControl = true;
  ASSERT_TRUE(InitMouse());
  // Frame 4 is covered by both movement lines, so they add up: 10 + 5 = 15. Frame 5 has no line
  // and must read 0, not the previous movement.
  const int expectedX[] = {10, 15, 0, 0};
  const int expectedY[] = {0, -2, 0, 0};
  const int expectedWheel[] = {0, 0, 0, -120};
  const bool primary[] = {false, true, false, false};
  for (int i = 0; i < 4; ++i) {
    frame = 3 + i;
    ReadMouse();
    EXPECT_EQ(gMouseRotation.deltaX, expectedX[i]) << frame;
    EXPECT_EQ(gMouseRotation.deltaY, expectedY[i]) << frame;
    EXPECT_EQ(gMouseRotation.deltaWheel, expectedWheel[i]) << frame;
    EXPECT_EQ(gMouseRotation.state.buttons[0] != 0, primary[i]) << frame;
  }
  // The loss is reported once, and the message count also proves that the earlier frames raised
  // none.
  frame = 8;
  ReadMouse();
  EXPECT_TRUE(gMouseRotation.lost);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "Lost the mouse and couldn't get it back!");

  ASSERT_TRUE(ParseMouseScript("fail read\n", &script, &error));
  ScriptedMouse failing(script, &frame);
  gPlatform.mouse = &failing;
  // A failing read makes the start itself fail, with a message of its own.
  EXPECT_FALSE(InitMouse());
  EXPECT_EQ(ui.messages.back().text, "Failed to get the mouse state");
}

}  // namespace
