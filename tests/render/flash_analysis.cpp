/*
 * Turns a sequence of RGBA frames into counts of opposing light and red transitions. Each frame
 * moves two swing states per pixel forward, one for luminance and one for red, and the pixels that
 * complete a transition are marked in four masks, one for each kind and direction. A mask that is
 * dense enough somewhere in the picture becomes a frame-level event, and the report slides a
 * one-second window over those events. The swings carry over from frame to frame, so frames must
 * be added in display order, and a new sequence needs a new object.
 */
#include "render/flash_analysis.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kLuminanceChange = 0.1f;
constexpr float kDarkerBelow = 0.8f;
constexpr float kRedChange = 20.0f;
constexpr float kSaturatedRed = 0.8f;

// The 10 degree field of a 1024 x 768 screen; a quarter of it is 341 x 256.
constexpr double kFieldWidthShare = 682.0 / 1024.0;
constexpr double kFieldHeightShare = 512.0 / 768.0;

// Holds the linear value of each of the 256 channel bytes, so that the per-pixel loop needs no
// std::pow.
struct LinearTable {
  float value[256];
  LinearTable() {
    for (int i = 0; i < 256; ++i) {
      const double c = i / 255.0;
      value[i] = static_cast<float>(c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
    }
  }
};

const LinearTable& Linear() {
  static const LinearTable table;
  return table;
}

// The swing a new value makes: +1 or -1 when it completes a transition, else 0. A swing turns
// only once the value has gone back by the threshold, so noise below it neither ends nor starts
// one.
template <typename Qualifies>
int StepSwing(FlashAnalysis::Swing* s, float value, bool red, float change, bool strictly,
              Qualifies qualifies) {
  // Red must exceed its threshold, while luminance may just reach it.
  const auto enough = [&](float a, float b) {
    const float d = std::fabs(a - b);
    return strictly ? d > change : d >= change;
  };
  // Both ends were seeded with the first frame's value and can only move apart here. Values 0.50,
  // 0.45, 0.56 give start 0.45 and extreme 0.56, a rise of 0.11.
  if (s->direction == 0) {
    // Before the first swing start is the lowest value so far and extreme the highest.
    if (value <= s->start) {
      s->start = value;
      s->startRed = red;
    }
    if (value >= s->extreme) {
      s->extreme = value;
      s->extremeRed = red;
    }
    if (!enough(s->extreme, s->start)) return 0;
    if (value == s->extreme) {
      s->direction = 1;
    } else {
      // The new value is the low end, so the swing is a fall and must start from the high end.
      std::swap(s->start, s->extreme);
      std::swap(s->startRed, s->extremeRed);
      s->direction = -1;
    }
  } else if ((s->direction > 0 && value >= s->extreme) ||
             (s->direction < 0 && value <= s->extreme)) {
    s->extreme = value;
    s->extremeRed = red;
  } else if (enough(s->extreme, value)) {
    // The old extreme is the turning point. A rise from 0.2 to 0.6 followed by 0.45 becomes a fall
    // from 0.6 to 0.45, free to count once more.
    s->start = s->extreme;
    s->startRed = s->extremeRed;
    s->extreme = value;
    s->extremeRed = red;
    s->direction = static_cast<int8_t>(-s->direction);
    s->counted = false;
  } else {
    return 0;
  }
  // A swing large enough may qualify only later. A fall from 0.95 to 0.84 stays above 0.8 and
  // returns 0; when it reaches 0.78 it counts, once.
  if (s->counted || !enough(s->extreme, s->start) ||
      !qualifies(s->start, s->extreme, s->startRed, s->extremeRed))
    return 0;
  s->counted = true;
  return s->direction;
}

}  // namespace

FlashAnalysis::FlashAnalysis(int width, int height, double framesPerSecond)
    : width_(width),
      height_(height),
      framesPerSecond_(framesPerSecond),
      fieldWidth_(std::max(1, static_cast<int>(std::lround(width * kFieldWidthShare)))),
      fieldHeight_(std::max(1, static_cast<int>(std::lround(height * kFieldHeightShare)))),
      luminance_(static_cast<size_t>(width) * height),
      red_(static_cast<size_t>(width) * height),
      sums_(static_cast<size_t>(width + 1) * (height + 1)) {
  for (std::vector<uint8_t>& mask : masks_) mask.assign(static_cast<size_t>(width) * height, 0);
}

void FlashAnalysis::AddFrame(const uint8_t* rgba) {
  const LinearTable& linear = Linear();
  // The pixel loop only sets marks, so those of the previous frame must go first.
  for (std::vector<uint8_t>& mask : masks_) std::fill(mask.begin(), mask.end(), 0);
  const size_t count = static_cast<size_t>(width_) * height_;
  const auto generalQualifies = [](float a, float b, bool, bool) {
    return std::min(a, b) < kDarkerBelow;
  };
  const auto redQualifies = [](float, float, bool a, bool b) { return a || b; };
  for (size_t i = 0; i < count; ++i) {
    const float r = linear.value[rgba[i * 4]];
    const float g = linear.value[rgba[i * 4 + 1]];
    const float b = linear.value[rgba[i * 4 + 2]];
    const float y = 0.2126f * r + 0.7152f * g + 0.0722f * b;
    const float sum = r + g + b;
    // The test of the sum keeps a black pixel from dividing by zero.
    const bool saturated = sum > 0.0f && r / sum >= kSaturatedRed;
    const float redValue = std::max(0.0f, r - g - b) * 320.0f;

    Swing& l = luminance_[i];
    Swing& s = red_[i];
    // The first frame has nothing to be compared with, so it only seeds the swings.
    if (frames_ == 0) {
      l.start = l.extreme = y;
      s.start = s.extreme = redValue;
      s.startRed = s.extremeRed = saturated;
      continue;
    }
    const int lum = StepSwing(&l, y, false, kLuminanceChange, false, generalQualifies);
    if (lum > 0) masks_[0][i] = 1;
    if (lum < 0) masks_[1][i] = 1;
    const int red = StepSwing(&s, redValue, saturated, kRedChange, true, redQualifies);
    if (red > 0) masks_[2][i] = 1;
    if (red < 0) masks_[3][i] = 1;
  }
  if (frames_ > 0) {
    // frames_ is still the zero-based index of this frame, as it is raised only afterwards.
    Note(&general_, frames_, CoversField(masks_[0]), CoversField(masks_[1]));
    Note(&redEvents_, frames_, CoversField(masks_[2]), CoversField(masks_[3]));
  }
  ++frames_;
}

bool FlashAnalysis::CoversField(const std::vector<uint8_t>& mask) {
  const int stride = width_ + 1;
  int32_t total = 0;
  for (uint8_t m : mask) total += m;
  const double needed = 0.25 * fieldWidth_ * fieldHeight_;
  // If the whole frame has too few marks, no window can have enough, and the table need not be
  // built. At 1024 x 768 the need is 0.25 x 682 x 512 = 87296 pixels.
  if (total < needed) return false;
  for (int y = 0; y < height_; ++y) {
    int32_t row = 0;
    for (int x = 0; x < width_; ++x) {
      row += mask[static_cast<size_t>(y) * width_ + x];
      // Each entry sums the marks above and to the left. Row 0 and column 0 are never written and
      // keep their initial zeros, so windows at the edge need no special case.
      sums_[(y + 1) * stride + x + 1] = sums_[y * stride + x + 1] + row;
    }
  }
  const int w = std::min(fieldWidth_, width_);
  const int h = std::min(fieldHeight_, height_);
  for (int y = 0; y + h <= height_; ++y) {
    for (int x = 0; x + w <= width_; ++x) {
      const int32_t inside = sums_[(y + h) * stride + x + w] - sums_[y * stride + x + w] -
                             sums_[(y + h) * stride + x] + sums_[y * stride + x];
      if (inside >= needed) return true;
    }
  }
  return false;
}

void FlashAnalysis::Note(std::vector<Event>* events, int frame, bool up, bool down) {
  // Both ways in one frame (parts of the field in opposite phases) are two transitions, the one
  // opposing the last first.
  const int last = events->empty() ? 0 : events->back().direction;
  // After a rise, a frame with both directions adds a fall and then a rise; the other order would
  // drop the rise as a repeat.
  const int first = last > 0 ? -1 : 1;
  for (int direction : {first, -first}) {
    const bool happened = direction > 0 ? up : down;
    // Read again on each pass, since the first may have added an event.
    const int previous = events->empty() ? 0 : events->back().direction;
    if (happened && direction != previous) events->push_back(Event{frame, direction});
  }
}

int FlashAnalysis::MostInSecond(const std::vector<Event>& events, double framesPerSecond,
                                int* bestFrame) {
  int most = 0;
  size_t first = 0;
  // At 30 frames a second, events at frames 0 and 29 share a window, but 0 and 30 do not. The
  // small tolerance absorbs rounding in a fractional rate.
  for (size_t last = 0; last < events.size(); ++last) {
    // Frames f and g lie in one second when g - f is less than a second of frames.
    while (events[last].frame - events[first].frame >= framesPerSecond - 1e-9) ++first;
    const int inside = static_cast<int>(last - first + 1);
    // Strictly more, so the earliest of equal windows is kept.
    if (inside > most) {
      most = inside;
      *bestFrame = events[first].frame;
    }
  }
  return most;
}

FlashReport FlashAnalysis::Report() const {
  FlashReport report;
  report.frames = frames_;
  report.transitions = static_cast<int>(general_.size());
  report.redTransitions = static_cast<int>(redEvents_.size());
  // Stays 0 when there are no events, which puts the worst second at the start.
  int worst = 0;
  report.mostTransitionsInSecond = MostInSecond(general_, framesPerSecond_, &worst);
  report.worstSecondStart = worst / framesPerSecond_;
  int unused = 0;
  report.mostRedTransitionsInSecond = MostInSecond(redEvents_, framesPerSecond_, &unused);
  return report;
}
