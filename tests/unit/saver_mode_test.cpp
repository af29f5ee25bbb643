/*
 * Feeds saver command lines to the parser and checks the mode, the dialog's owner and the window
 * number that come out.
 */
#include "host/saver_mode.h"

#include <gtest/gtest.h>

namespace {

TEST(SaverModeTest, CommandLineLetters) {
  struct Case {
    const char* arguments;
    SaverMode mode;
    DialogOwner owner;
    bool hasWindow;
    uint64_t window;
  };
  // Case and the rest of a word do not matter, so "/save" acts as "/s". A number after "/c:" names
  // the dialog's owner, and without one the foreground window is used. For a preview, text that is
  // not a number, or one too large for 64 bits, leaves the command without a window but still in
  // preview mode.
  const Case cases[] = {
      {"/s", SaverMode::FullScreen, DialogOwner::None, false, 0},
      {"  -S", SaverMode::FullScreen, DialogOwner::None, false, 0},
      {"/save", SaverMode::FullScreen, DialogOwner::None, false, 0},
      {"/c", SaverMode::Configure, DialogOwner::Foreground, false, 0},
      {"/c:1234", SaverMode::Configure, DialogOwner::Given, true, 1234},
      {"/C:", SaverMode::Configure, DialogOwner::Foreground, false, 0},
      {"", SaverMode::Configure, DialogOwner::None, false, 0},
      {"   ", SaverMode::Configure, DialogOwner::None, false, 0},
      {"/p 5678", SaverMode::Preview, DialogOwner::None, true, 5678},
      {"/P\t42", SaverMode::Preview, DialogOwner::None, true, 42},
      {"/l 9", SaverMode::Preview, DialogOwner::None, true, 9},
      {"/p", SaverMode::Preview, DialogOwner::None, false, 0},
      {"/p x12", SaverMode::Preview, DialogOwner::None, false, 0},
      {"/p 99999999999999999999999", SaverMode::Preview, DialogOwner::None, false, 0},
      {"/a", SaverMode::ChangePassword, DialogOwner::None, false, 0},
      {"/x", SaverMode::Invalid, DialogOwner::None, false, 0},
      {"--", SaverMode::Configure, DialogOwner::None, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const SaverCommand command = ParseSaverCommand(c.arguments);
    EXPECT_EQ(command.mode, c.mode);
    EXPECT_EQ(command.owner, c.owner);
    EXPECT_EQ(command.hasWindow, c.hasWindow);
    EXPECT_EQ(command.window, c.window);
  }
  // A null command line is accepted and behaves like an empty one.
  EXPECT_EQ(ParseSaverCommand(nullptr).mode, SaverMode::Configure);
}

}  // namespace
