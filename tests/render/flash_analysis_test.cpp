// The flash analysis on made-up sequences whose flashes are known.
#include "render/flash_analysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr int kWidth = 64;  // a 10 degree field of 43 x 32 pixels; 344 of them count
constexpr int kHeight = 48;
constexpr double kRate = 120.0;

struct Colour {
  uint8_t r, g, b;
};

// The grey whose relative luminance is y.
Colour Grey(double y) {
  const double c = y <= 0.0031308 ? y * 12.92 : 1.055 * std::pow(y, 1.0 / 2.4) - 0.055;
  const uint8_t v = static_cast<uint8_t>(std::lround(c * 255.0));
  return Colour{v, v, v};
}

struct Box {
  int x, y, width, height;
};

constexpr Box kWholeFrame{0, 0, kWidth, kHeight};

std::vector<uint8_t> Frame(Colour ground, const std::vector<Box>& boxes, Colour inside) {
  std::vector<uint8_t> rgba(static_cast<size_t>(kWidth) * kHeight * 4, 255);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      Colour c = ground;
      for (const Box& b : boxes) {
        if (x >= b.x && x < b.x + b.width && y >= b.y && y < b.y + b.height) c = inside;
      }
      uint8_t* p = &rgba[(static_cast<size_t>(y) * kWidth + x) * 4];
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
    }
  }
  return rgba;
}

// 3 s of boxes switching between two colours `switches` times a second over a ground of `a`.
FlashReport Alternate(Colour a, Colour b, const std::vector<Box>& boxes, int switches) {
  FlashAnalysis analysis(kWidth, kHeight, kRate);
  const std::vector<uint8_t> first = Frame(a, boxes, a);
  const std::vector<uint8_t> second = Frame(a, boxes, b);
  const int every = static_cast<int>(kRate) / switches;
  for (int f = 0; f < 3 * static_cast<int>(kRate); ++f) {
    analysis.AddFrame((f / every) % 2 == 0 ? first : second);
  }
  return analysis.Report();
}

TEST(FlashAnalysisTest, TheFieldIsScaledFromA1024By768Screen) {
  const FlashAnalysis small(kWidth, kHeight, kRate);
  EXPECT_EQ(small.FieldWidth(), 43);
  EXPECT_EQ(small.FieldHeight(), 32);
  const FlashAnalysis full(1024, 768, kRate);
  EXPECT_EQ(full.FieldWidth() * full.FieldHeight() / 4, 341 * 256);
}

TEST(FlashAnalysisTest, CountsTheTransitionsTheGuidelinesCount) {
  const Colour black{0, 0, 0};
  const Colour white{255, 255, 255};
  struct Case {
    const char* name;
    Colour a, b;
    std::vector<Box> boxes;
    int switches;     // a second
    int transitions;  // the most in a second
    int redFlashes;
  };
  const Case cases[] = {
      {"3 flashes a second, the limit", black, white, {kWholeFrame}, 6, 6, 0},
      {"4 flashes a second", black, white, {kWholeFrame}, 8, 8, 0},
      {"a change of 0.08", Grey(0.02), Grey(0.10), {kWholeFrame}, 10, 0, 0},
      {"a change of 0.12", Grey(0.02), Grey(0.14), {kWholeFrame}, 10, 10, 0},
      {"both states at 0.8 or above", Grey(0.82), white, {kWholeFrame}, 10, 0, 0},
      {"the darker state just below 0.8", Grey(0.76), white, {kWholeFrame}, 10, 10, 0},
      // 340 and 344 pixels of the 344 that a quarter of the field needs.
      {"just under a quarter of the field", black, white, {{5, 5, 20, 17}}, 10, 0, 0},
      {"a quarter of the field", black, white, {{5, 5, 43, 8}}, 10, 10, 0},
      // Enough pixels in all, but no field holds both halves.
      {"halves too far apart", black, white, {{0, 0, 43, 4}, {21, 44, 43, 4}}, 10, 0, 0},
      {"halves within one field", black, white, {{0, 0, 43, 4}, {0, 28, 43, 4}}, 10, 10, 0},
      {"saturated red, once a second", black, Colour{255, 0, 0}, {kWholeFrame}, 2, 2, 1},
      {"green, once a second", black, Colour{0, 255, 0}, {kWholeFrame}, 2, 2, 0},
      {"a dark red, too faint to count", black, Colour{40, 0, 0}, {kWholeFrame}, 2, 0, 0},
      {"an orange, not saturated", black, Colour{255, 140, 0}, {kWholeFrame}, 2, 2, 0},
  };
  for (const Case& c : cases) {
    const FlashReport report = Alternate(c.a, c.b, c.boxes, c.switches);
    EXPECT_EQ(report.mostTransitionsInSecond, c.transitions) << c.name;
    EXPECT_EQ(report.RedFlashes(), c.redFlashes) << c.name;
    EXPECT_EQ(report.WithinLimits(), c.transitions <= 6 && c.redFlashes == 0) << c.name;
  }
}

TEST(FlashAnalysisTest, AFadeIsOneTransitionWhateverItsDips) {
  // Black to white over 2 s, dipping by 0.05 every fifth frame on the way, then held; then back.
  FlashAnalysis analysis(kWidth, kHeight, kRate);
  const int ramp = 2 * static_cast<int>(kRate);
  for (int f = 0; f <= ramp; ++f) {
    double y = static_cast<double>(f) / ramp;
    if (f % 5 == 4) y = std::max(0.0, y - 0.05);
    analysis.AddFrame(Frame(Grey(y), {}, Grey(y)));
  }
  EXPECT_EQ(analysis.Report().transitions, 1);
  for (int f = 0; f < 60; ++f) analysis.AddFrame(Frame(Grey(1.0), {}, Grey(1.0)));
  for (int f = ramp; f >= 0; --f) analysis.AddFrame(Frame(Grey(f / 240.0), {}, Grey(f / 240.0)));
  const FlashReport report = analysis.Report();
  EXPECT_EQ(report.transitions, 2);
  EXPECT_EQ(report.mostTransitionsInSecond, 1);
}

TEST(FlashAnalysisTest, FieldsInOppositePhasesAreTwoTransitionsAFrame) {
  // The left and right halves swap black and white 2 times a second: each swap is a rise and a
  // fall together.
  FlashAnalysis analysis(kWidth, kHeight, kRate);
  const Colour black{0, 0, 0};
  const Colour white{255, 255, 255};
  const std::vector<Box> left{{0, 0, kWidth / 2, kHeight}};
  const std::vector<uint8_t> a = Frame(black, left, white);
  const std::vector<uint8_t> b = Frame(white, left, black);
  for (int f = 0; f < 3 * static_cast<int>(kRate); ++f) analysis.AddFrame((f / 60) % 2 ? b : a);
  EXPECT_EQ(analysis.Report().mostTransitionsInSecond, 4);
}

TEST(FlashAnalysisTest, ASpreadingRiseIsOneTransition) {
  // Twelve columns light up a frame, each frame's enough for a flash, until the frame is lit.
  FlashAnalysis analysis(kWidth, kHeight, kRate);
  const Colour black{0, 0, 0};
  for (int lit = 0; lit <= kWidth; lit += 12) {
    analysis.AddFrame(Frame(black, {{0, 0, lit, kHeight}}, Colour{255, 255, 255}));
  }
  EXPECT_EQ(analysis.Report().transitions, 1);
}

}  // namespace
