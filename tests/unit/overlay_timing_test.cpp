// How the decoding message, the countdown banner's slide and the clock's opacity move in time,
// and how text outside the font is read.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/random.h"
#include "overlay/decoding_message.h"
#include "overlay/glyph_text.h"
#include "overlay/overlays.h"
#include "unit/fakes.h"

namespace {

class OverlayTimingTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    SeedRandom(11);
  }

  // One frame; returns the characters shown.
  std::string Frame(double elapsed) {
    char shown[kDecodingTextCapacity] = {};
    const int length = gDecodingMessage.length;
    AdvanceDecodingMessage(elapsed, shown);
    return std::string(shown, length);
  }

  bool AnyVisible() const {
    for (int i = 0; i < gDecodingMessage.length; ++i) {
      if (gDecodingMessage.alpha[i] > 0.0f) return true;
    }
    return false;
  }

  std::string Kept() const { return std::string(gDecodingMessage.text, gDecodingMessage.length); }
};

const Vec3 kGreen{0.0f, 1.0f, 0.7f};
constexpr double kPi = 3.14159265358979323846;

TEST_F(OverlayTimingTest, ShownCharactersOfTextOutsideTheFont) {
  struct Case {
    const char* text;
    const char* shown;
  } cases[] = {
      {"Plain ASCII ~", "Plain ASCII ~"},
      {"DEL\x7f.", "DEL?."},         // a control, though below 128
      {"Caf\xc3\xa9", "Caf?"},       // two-byte sequence
      {"\xe2\x82\xac 5", "? 5"},     // three bytes
      {"\xf0\x9f\x98\x80!", "?!"},   // four bytes
      {"\xe9t\xe9", "?t?"},          // 8-bit code page, no continuation
      {"\xe2\x82x", "?x"},           // cut short: x is read again
      {"\x80\xbf", "??"},            // stray continuation bytes
      {"\xff\xfe\x80", "???"},       // never a lead
      {"tab\there\n", "tab?here?"},  // controls
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const char* p = c.text; *p != '\0';) shown += NextShownCharacter(&p);
    EXPECT_EQ(shown, c.shown) << c.text;
    EXPECT_EQ(ShownLength(c.text), static_cast<int>(shown.size())) << c.text;
  }
  EXPECT_EQ(ShownLength(nullptr), 0);
}

TEST_F(OverlayTimingTest, StartKeepsAtMost55ShownCharactersWithRandomOpacities) {
  const std::string longText(56, 'A');
  SeedRandom(5);
  StartDecodingMessage((longText.substr(0, 50) + "BCDEFG").c_str(), kGreen, 30.0f, 32.0f);
  EXPECT_TRUE(gDecodingMessage.active);
  EXPECT_EQ(gDecodingMessage.length, 55);
  EXPECT_EQ(Kept(), longText.substr(0, 50) + "BCDEF");
  EXPECT_EQ(gDecodingMessage.holdTime, 30.0f);
  EXPECT_EQ(gDecodingMessage.glyphSize, 32.0f);
  EXPECT_EQ(gDecodingMessage.color.z, 0.7f);
  // Seed 5 draws 54, 28693, 12255, 24449, 27660, 31430: remainders by 200 of 54, 93, 55, 49,
  // 60 and 30 hundredths below -2.5.
  const float firstSix[] = {-3.04f, -3.43f, -3.05f, -2.99f, -3.1f, -2.8f};
  for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(gDecodingMessage.alpha[i], firstSix[i]) << i;
  for (int i = 0; i < 55; ++i) {
    const float a = gDecodingMessage.alpha[i];
    EXPECT_LE(a, -2.5f) << i;
    EXPECT_GE(a, -4.4901f) << i;
    EXPECT_NEAR((a + 2.5f) * 100, std::round((a + 2.5f) * 100), 1e-3) << i;  // 0.01 steps
  }

  // The limit counts shown characters, so a sequence is never cut in half.
  std::string accents;
  for (int i = 0; i < 60; ++i) accents += "\xc3\xa9";
  StartDecodingMessage(accents.c_str(), kGreen, 30.0f, 32.0f);
  EXPECT_EQ(Kept(), std::string(55, '?'));

  StartDecodingMessage(nullptr, kGreen, 30.0f, 32.0f);
  EXPECT_EQ(gDecodingMessage.length, 0);
}

TEST_F(OverlayTimingTest, EmptyTextEndsOnTheFirstFrame) {
  StartDecodingMessage("", kGreen, 30.0f, 32.0f);
  EXPECT_TRUE(gDecodingMessage.active);
  Frame(0.03);
  EXPECT_FALSE(gDecodingMessage.active);
}

TEST_F(OverlayTimingTest, MessageResolvesHoldsAndDissolves) {
  const char kText[] = "Error loading picture!";
  StartDecodingMessage(kText, kGreen, 30.0f, 32.0f);
  // Quarter seconds are exact in binary, so the phase boundaries fall on known frames.
  double t = 0.0;
  while (t < 32.0) {
    const std::string shown = Frame(0.25);
    t += 0.25;
    for (int i = 0; i < gDecodingMessage.length; ++i) {
      if (gDecodingMessage.alpha[i] >= 1.0f) {
        EXPECT_EQ(shown[i], kText[i]) << "a resolved character shows itself, t=" << t;
      }
      EXPECT_GE(shown[i], 32);
    }
    if (t <= 5.0) { EXPECT_FALSE(AnyVisible()) << t; }
    if (t >= 11.0 && t <= 30.0) { EXPECT_EQ(shown, kText) << t; }
    if (t >= 9.0 && t <= 30.0) {  // even from -4.49
      EXPECT_TRUE(AnyVisible()) << t;
    }
    if (t == 30.0) {
      for (int i = 0; i < gDecodingMessage.length; ++i) EXPECT_EQ(gDecodingMessage.alpha[i], 1.0f);
    }
    if (t <= 31.75) { EXPECT_TRUE(gDecodingMessage.active) << t; }
  }
  // Two seconds after the hold every opacity reaches 0 and the message ends.
  EXPECT_FALSE(gDecodingMessage.active);
  EXPECT_FALSE(AnyVisible());
  const DecodingMessage before = gDecodingMessage;
  char shown[kDecodingTextCapacity] = {};
  AdvanceDecodingMessage(1.0, shown);
  EXPECT_EQ(gDecodingMessage.holdTime, before.holdTime);  // inactive: nothing moves
}

TEST_F(OverlayTimingTest, HoldTooShortShowsNothing) {
  struct Case {
    float hold;
    int framesActive;  // quarter-second frames after which it is still active
  } cases[] = {{0.0f, 0}, {3.0f, 12}};
  for (const Case& c : cases) {
    StartDecodingMessage("ABC", kGreen, c.hold, 32.0f);
    for (int frame = 1; frame <= c.framesActive; ++frame) {
      Frame(0.25);
      EXPECT_TRUE(gDecodingMessage.active) << c.hold << " frame " << frame;
      EXPECT_FALSE(AnyVisible());
    }
    Frame(0.25);  // the first dissolving frame
    EXPECT_FALSE(gDecodingMessage.active) << c.hold;
    EXPECT_FALSE(AnyVisible());
  }
}

TEST_F(OverlayTimingTest, NewMessageReplacesTheShowingOne) {
  StartDecodingMessage("OLD TEXT", kGreen, 30.0f, 32.0f);
  for (int i = 0; i < 48; ++i) Frame(0.25);
  ASSERT_EQ(Frame(0.25), "OLD TEXT");

  StartDecodingMessage("NEW", kGreen, 20.0f, 32.0f);
  EXPECT_EQ(gDecodingMessage.length, 3);
  EXPECT_EQ(Kept(), "NEW");
  EXPECT_EQ(gDecodingMessage.holdTime, 20.0f);
  for (int i = 0; i < 3; ++i) EXPECT_LE(gDecodingMessage.alpha[i], -2.5f);
  Frame(0.25);
  EXPECT_FALSE(AnyVisible());
}

TEST_F(OverlayTimingTest, BannerSlideCycle) {
  gCountdown.slideTimer = 10.0f;  // as the scene set-up leaves it
  struct Sample {
    double t;
    bool hidden;
    float offset;
  } samples[] = {
      {5.0, false, 5.0f},
      {10.0, false, 5.0f},
      {10.5, false, static_cast<float>(5 - 40 * std::sin(kPi / 4))},
      {11.0, true, -35.0f},
      {31.0, true, -35.0f},
      {31.5, true, static_cast<float>(5 - 40 * (1 - std::sin(kPi / 4)))},
      {32.0, false, 5.0f},
      {67.0, false, 5.0f},
      {67.5, false, static_cast<float>(5 - 40 * std::sin(kPi / 4))},
      {68.0, true, -35.0f},
  };
  double t = 0.0;
  for (const Sample& s : samples) {
    while (t < s.t) {
      AdvanceCountdownSlide(0.25);
      t += 0.25;
    }
    EXPECT_EQ(gCountdown.bannerHidden, s.hidden) << s.t;
    EXPECT_NEAR(gCountdown.bannerOffset, s.offset, 1e-4) << s.t;
  }
}

TEST_F(OverlayTimingTest, LongStallEndsASlideInPlace) {
  struct Case {
    bool hidden;
    double stall;
    float offset;
    float timer;
  } cases[] = {
      {false, 12.0, -35.0f, 20.0f},    // 2 s past the start of a slide out
      {false, 3600.0, -35.0f, 20.0f},  // a suspended machine
      {true, 13.0, 5.0f, 35.0f},
  };
  for (const Case& c : cases) {
    gCountdown = CountdownOverlay{10.0f, c.hidden, c.hidden ? -35.0f : 5.0f};
    AdvanceCountdownSlide(c.stall);
    EXPECT_EQ(gCountdown.bannerHidden, !c.hidden);
    EXPECT_EQ(gCountdown.bannerOffset, c.offset);
    EXPECT_EQ(gCountdown.slideTimer, c.timer);
  }
}

TEST_F(OverlayTimingTest, ClockFadesInFromMinusTwo) {
  double t = 0.0;
  double firstDrawn = -1.0;
  while (t < 12.0) {
    const bool drawn = UpdateClockAlpha(0.1, false);
    t += 0.1;
    if (drawn && firstDrawn < 0.0) firstDrawn = t;
    if (firstDrawn >= 0.0) { EXPECT_TRUE(drawn) << t; }
  }
  EXPECT_NEAR(firstDrawn, 6.7, 0.05);
  EXPECT_EQ(gClock.clockAlpha, 0.9f);
}

TEST_F(OverlayTimingTest, PictureHidesTheClockAndItReturns) {
  // A picture already showing at the first frames: drawn at 0, that is invisibly.
  for (int i = 0; i < 50; ++i) {
    EXPECT_TRUE(UpdateClockAlpha(0.1, true));
    EXPECT_EQ(gClock.clockAlpha, 0.0f);
  }
  for (int i = 0; i < 40; ++i) UpdateClockAlpha(0.1, false);  // back in 3 s
  EXPECT_EQ(gClock.clockAlpha, 0.9f);

  int drawnFrames = 0;
  for (int i = 0; i < 29; ++i) drawnFrames += UpdateClockAlpha(0.1, true) ? 1 : 0;
  EXPECT_EQ(drawnFrames, 29);
  EXPECT_GT(gClock.clockAlpha, 0.0f);
  EXPECT_LT(gClock.clockAlpha, 0.031f);
  for (int i = 0; i < 3; ++i) UpdateClockAlpha(0.1, true);  // below 0 once, then held at 0
  EXPECT_EQ(gClock.clockAlpha, 0.0f);
}

}  // namespace
