// The burn-in guard ("Burn-In Guard"): the clock and the countdown banner, which can stay on
// screen all night, move a little now and then, so that no pixel of an OLED or plasma panel is
// lit at one place for long.
//
// Time is the overlays' own: frameElapsed seconds summed over the passes that draw them. Nothing
// moves in the first minute. At every whole minute after it each overlay glides for 2 s (eased
// in and out) to a new place within 0.75 % of the height of its base, in any direction, so a
// shift is at most 1.5 % of the height. Every 5 minutes each takes a new base: the clock anywhere
// on the screen, the banner sideways and up to 4 % of the height down from the top, each clear of
// its last base where there is room. An overlay never comes within 10 pixels of an edge, except
// one it already lies that near (the banner's top, which it also slides out over): it only moves
// away from that edge. A stall of several minutes moves once.
//
// Places are offsets from the overlay's own place, in pixels of the overlay screen's area, and
// come from the guard's own sequence: the scene's random generator is left as it is.
#pragma once

#include <cstdint>

// An overlay's extent at its own place, in overlay-screen units (1024 x 768, y up).
struct OverlayBox {
  double left = 0.0;
  double bottom = 0.0;
  double right = 0.0;
  double top = 0.0;
};

// Where the clock's "hh:mm:ss" lies, 60-unit glyphs about the screen's centre.
OverlayBox ClockBox();
// Where the banner's two lines lie when fully in view; the longer line is at most
// max(messageLength, 51) places.
OverlayBox BannerBox(int messageLength);

struct GuardOffset {
  double x = 0.0;  // pixels, right
  double y = 0.0;  // pixels, up
};

struct GuardedOverlay {
  GuardOffset base;
  GuardOffset from;  // the glide's start
  GuardOffset to;    // and end
};

struct BurnInGuard {
  double time = 0.0;        // seconds of overlay passes
  int32_t minute = 0;       // the last whole minute that moved the overlays
  double glideStart = 0.0;  // seconds, of the glide under way
  uint32_t draws = 0x5eed;  // the guard's own sequence
  GuardedOverlay clock;
  GuardedOverlay banner;
};

extern BurnInGuard& gBurnInGuard;  // the running scene's (a member of gScene, host/scene.h)

// What the overlays are moved by this frame, in overlay-screen units.
struct GuardShift {
  double clockX = 0.0, clockY = 0.0;
  double bannerX = 0.0, bannerY = 0.0;
};

// Moves the guard on by elapsed seconds and gives the shifts for an overlay screen stretched over
// width x height pixels (sizes below 1 count as 1). The boxes are the overlays' own places.
GuardShift StepBurnInGuard(double elapsed, int width, int height, const OverlayBox& clock,
                           const OverlayBox& banner);
