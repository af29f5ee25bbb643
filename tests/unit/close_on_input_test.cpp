// The close-on-input rule of both programs, event by event.
#include "host/close_on_input.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

InputEvent Key() { return InputEvent{InputKind::Key, 0, 0, 0}; }
InputEvent Button(int b) { return InputEvent{InputKind::Button, b, 0, 0}; }
InputEvent Move(int x, int y) { return InputEvent{InputKind::Motion, 0, x, y}; }
InputEvent FocusLoss() { return InputEvent{InputKind::FocusLoss, 0, 0, 0}; }

// One run of the rule: the events go in order to a single state, so a movement is judged against
// the ones before it. endsAt counts from 0.
struct InputCase {
  const char* what;
  bool mouseControl;
  std::vector<InputEvent> events;
  int endsAt;  // index of the event that ends the saver, -1 for none
};

// The distance is the sum of the differences on both axes, and 5 is enough. From (100, 100), a
// move to (102, 98) gives 2 + 2 = 4 and the saver goes on, while (103, 98) gives 3 + 2 = 5 and
// ends it. It is measured from the previous movement, so steps of 4 can reach 12 without ending
// anything.
TEST(CloseOnInputTest, KeysButtonsMovementsFocusAndSuspend) {
  const InputCase cases[] = {
      {"key", false, {Key()}, 0},
      {"left", false, {Button(1)}, 0},
      {"middle", false, {Button(2)}, 0},
      {"right", false, {Button(3)}, 0},
      {"wheel and side buttons", false, {Button(4), Button(5), Button(8)}, -1},
      {"focus lost", false, {FocusLoss()}, 0},
      {"suspend", false, {InputEvent{InputKind::Suspend, 0, 0, 0}}, 0},
      {"first movement only records", false, {Move(500, 500)}, -1},
      {"4 pixels is not enough", false, {Move(100, 100), Move(102, 98)}, -1},
      {"5 pixels is", false, {Move(100, 100), Move(103, 98)}, 1},
      {"from the last position", false, {Move(0, 0), Move(4, 0), Move(8, 0), Move(12, 0)}, -1},
      {"a jump after small steps", false, {Move(0, 0), Move(3, 0), Move(3, 5)}, 2},
      {"mouse control keeps movement", true, {Move(0, 0), Move(300, 300)}, -1},
      {"mouse control keeps left and right", true, {Button(1), Button(3)}, -1},
      {"mouse control: middle still ends", true, {Button(1), Button(2)}, 1},
      {"mouse control: keys still end", true, {Move(0, 0), Key()}, 1},
      {"mouse control: focus loss still ends", true, {FocusLoss()}, 0},
  };
  for (const InputCase& c : cases) {
    SCOPED_TRACE(c.what);
    CloseOnInput state;
    int endedAt = -1;
    // Stops at the first event that ends the saver; -1 left in endedAt means that none did.
    for (size_t i = 0; i < c.events.size() && endedAt < 0; ++i) {
      if (InputEndsSaver(&state, c.events[i], c.mouseControl)) endedAt = static_cast<int>(i);
    }
    EXPECT_EQ(endedAt, c.endsAt);
  }
}

// StartFromPointer gives the state a position in advance, so the very first movement can end the
// saver: (500, 400) to (800, 400) is 300 pixels. Without it the first movement would only record,
// as in the test above.
TEST(CloseOnInputTest, FirstMovementFromTheStartingPosition) {
  struct StartCase {
    const char* what;
    int startX, startY;
    std::vector<InputEvent> events;
    int endsAt;
  };
  const StartCase cases[] = {
      {"a single jump ends it", 500, 400, {Move(800, 400)}, 0},
      {"a nudge does not", 500, 400, {Move(501, 401)}, -1},
      {"4 pixels is not enough", 500, 400, {Move(498, 402)}, -1},
      {"5 pixels is", 500, 400, {Move(503, 402)}, 0},
      {"then from the last position", 0, 0, {Move(3, 0), Move(6, 0), Move(6, 5)}, 2},
      {"no movement at all", 500, 400, {Move(500, 400)}, -1},
  };
  for (const StartCase& c : cases) {
    SCOPED_TRACE(c.what);
    CloseOnInput state = StartFromPointer(c.startX, c.startY);
    int endedAt = -1;
    for (size_t i = 0; i < c.events.size() && endedAt < 0; ++i) {
      if (InputEndsSaver(&state, c.events[i], false)) endedAt = static_cast<int>(i);
    }
    EXPECT_EQ(endedAt, c.endsAt);
  }
}

TEST(CloseOnInputTest, MovementsKeptByMouseControlAreNotRemembered) {
  // When mouse control switches off (the mouse failed to start), the next movement only records,
  // whether or not the saver started with the pointer's position.
  const CloseOnInput starts[] = {CloseOnInput{}, StartFromPointer(0, 0)};
  for (const CloseOnInput& start : starts) {
    SCOPED_TRACE(start.hasLastPosition ? "from the pointer" : "no starting position");
    CloseOnInput state = start;
    EXPECT_FALSE(InputEndsSaver(&state, Move(0, 0), true));
    EXPECT_FALSE(InputEndsSaver(&state, Move(900, 900), true));
    // Both earlier movements were dropped, so this one only records (900, 900), and the next, 20
    // pixels away, ends the saver. A starting position must be forgotten too: measured from (0,
    // 0), this movement would already end it.
    EXPECT_FALSE(InputEndsSaver(&state, Move(900, 900), false));
    EXPECT_TRUE(InputEndsSaver(&state, Move(920, 900), false));
  }
}

}  // namespace
