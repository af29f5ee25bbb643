#include "overlay/burn_in_guard.h"

#include <algorithm>
#include <cmath>

#include "common/math_constants.h"

namespace {

constexpr double kScreenWidth = 1024.0;
constexpr double kScreenHeight = 768.0;
constexpr double kShiftEvery = 60.0;  // seconds
constexpr int32_t kNewBaseEvery = 5;  // shifts
constexpr double kGlideSeconds = 2.0;
constexpr double kShiftRadiusShare = 0.0075;  // of the height: two shifts apart at most 1.5 %
constexpr double kBannerDropShare = 0.04;     // of the height
constexpr double kEdgeMargin = 10.0;          // pixels
constexpr int kBaseTries = 8;

struct Range {
  double low;
  double high;
};

// The offsets that keep a box 10 px inside every edge, or at least no nearer one it already
// lies within 10 px of. Always holds 0.
struct Room {
  Range x;
  Range y;
  double boxWidth;
  double boxHeight;
};

Room RoomOf(const OverlayBox& box, double width, double height) {
  const double left = box.left * width / kScreenWidth;
  const double right = box.right * width / kScreenWidth;
  const double bottom = box.bottom * height / kScreenHeight;
  const double top = box.top * height / kScreenHeight;
  Room room;
  room.x = Range{std::min(0.0, kEdgeMargin - left), std::max(0.0, width - kEdgeMargin - right)};
  room.y = Range{std::min(0.0, kEdgeMargin - bottom), std::max(0.0, height - kEdgeMargin - top)};
  room.boxWidth = right - left;
  room.boxHeight = top - bottom;
  return room;
}

double Clamp(double value, Range range) {
  return value < range.low ? range.low : (value > range.high ? range.high : value);
}

GuardOffset ClampInto(GuardOffset offset, const Room& room) {
  return GuardOffset{Clamp(offset.x, room.x), Clamp(offset.y, room.y)};
}

// The guard's own sequence, 0..1.
double NextDraw(BurnInGuard& guard) {
  guard.draws = guard.draws * 1664525u + 1013904223u;
  return (guard.draws >> 8) / 16777216.0;
}

double Between(BurnInGuard& guard, Range range) {
  return range.low + (range.high - range.low) * NextDraw(guard);
}

// A new base in the room, clear of the last one's box (grown by the shifts about it) where a
// few draws find such a place; else the clearest of them.
GuardOffset NewBase(BurnInGuard& guard, const GuardOffset& last, const Room& room, double radius) {
  GuardOffset best = last;
  double bestClearance = -1.0;
  for (int i = 0; i < kBaseTries; ++i) {
    GuardOffset candidate;
    candidate.x = Between(guard, room.x);
    candidate.y = Between(guard, room.y);
    const double clearance =
        std::max(std::fabs(candidate.x - last.x) / (room.boxWidth + 2.0 * radius),
                 std::fabs(candidate.y - last.y) / (room.boxHeight + 2.0 * radius));
    if (clearance > bestClearance) {
      best = candidate;
      bestClearance = clearance;
    }
    if (clearance >= 1.0) break;
  }
  return best;
}

GuardOffset ShiftAbout(BurnInGuard& guard, const GuardOffset& base, const Room& room,
                       double radius) {
  const double angle = 2.0 * kPi * NextDraw(guard);
  return ClampInto(
      GuardOffset{base.x + radius * std::cos(angle), base.y + radius * std::sin(angle)}, room);
}

// How far the glide under way has come, eased: 0 at its start, 1 from 2 s on.
double GlideShare(const BurnInGuard& guard) {
  double u = (guard.time - guard.glideStart) / kGlideSeconds;
  if (!(u > 0.0)) return 0.0;
  if (u >= 1.0) return 1.0;
  return 0.5 - 0.5 * std::cos(u * kPi);
}

GuardOffset Along(const GuardedOverlay& overlay, double share) {
  return GuardOffset{overlay.from.x + (overlay.to.x - overlay.from.x) * share,
                     overlay.from.y + (overlay.to.y - overlay.from.y) * share};
}

}  // namespace

OverlayBox ClockBox() {
  // "hh:mm:ss" from x = 512 - 22.5 x 10: each glyph 45 units on, 60 units square, about y 384.
  return OverlayBox{512.0 - 225.0 + 45.0, 354.0, 512.0 - 225.0 + 45.0 * 8 + 60.0, 414.0};
}

OverlayBox BannerBox(int messageLength) {
  // Lines of 16-unit glyphs 12 units apart from x = 512 - 6n, centred on y 753 and 738.
  const int n = std::max(messageLength, 51);
  return OverlayBox{512.0 - 6.0 * n + 12.0, 730.0, 512.0 + 6.0 * n + 16.0, 761.0};
}

GuardShift StepBurnInGuard(double elapsed, int width, int height, const OverlayBox& clock,
                           const OverlayBox& banner) {
  BurnInGuard& g = gBurnInGuard;
  if (elapsed > 0.0) g.time += elapsed;
  const double w = width > 1 ? width : 1;
  const double h = height > 1 ? height : 1;
  const double radius = kShiftRadiusShare * h;
  const Room clockRoom = RoomOf(clock, w, h);
  Room bannerRoom = RoomOf(banner, w, h);
  bannerRoom.y.low = std::max(bannerRoom.y.low, std::min(0.0, -kBannerDropShare * h));

  const double minutes = std::floor(g.time / kShiftEvery);
  const int32_t minute = minutes < 2e9 ? static_cast<int32_t>(minutes) : 2000000000;
  if (minute > g.minute) {
    const double share = GlideShare(g);
    g.clock.from = Along(g.clock, share);
    g.banner.from = Along(g.banner, share);
    if (minute / kNewBaseEvery > g.minute / kNewBaseEvery) {
      g.clock.base = NewBase(g, g.clock.base, clockRoom, radius);
      g.banner.base = NewBase(g, g.banner.base, bannerRoom, radius);
    }
    g.clock.to = ShiftAbout(g, g.clock.base, clockRoom, radius);
    g.banner.to = ShiftAbout(g, g.banner.base, bannerRoom, radius);
    g.glideStart = minute * kShiftEvery;
    g.minute = minute;
  }

  // Clamped again every frame: the area may have shrunk since the places were drawn.
  const double share = GlideShare(g);
  const GuardOffset c = ClampInto(Along(g.clock, share), clockRoom);
  const GuardOffset b = ClampInto(Along(g.banner, share), bannerRoom);
  GuardShift shift;
  shift.clockX = c.x * kScreenWidth / w;
  shift.clockY = c.y * kScreenHeight / h;
  shift.bannerX = b.x * kScreenWidth / w;
  shift.bannerY = b.y * kScreenHeight / h;
  return shift;
}
