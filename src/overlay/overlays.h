// The overlay pass: the decoding message, the countdown banner and the clock, drawn over the
// rain in the overlay screen, a 1024 x 768 virtual screen (x right, y up) stretched over the
// whole drawing area whatever its aspect. All text is in the highlight colour.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/color.h"
#include "common/drawing_area.h"

// The two-line banner at the top: "CountMessage" over the time left until the countdown date.
// Its lines sit at y = 758 - bannerOffset and 743 - bannerOffset; offset 5 is fully in view,
// -35 fully out of view above the top edge. The cycle (frameElapsed seconds of overlay passes):
// in view until slideTimer, which the scene set-up makes 10, runs out; then a 1 s slide out,
// 20 s out of view, a 1 s slide in, 35 s in view, and so on.
struct CountdownOverlay {
  float slideTimer = 0.0f;  // seconds; a slide runs while it goes from 0 to -1
  bool bannerHidden = false;
  float bannerOffset = 5.0f;  // overlay-screen units
};

// The large clock at the centre, "hh:mm:ss". Its opacity rises 0.3 a second of frameStep from
// -2 (visible after about 6.7 s, full 0.9 after about 9.7 s) and falls at the same rate while a
// picture is shown.
struct ClockOverlay {
  float clockAlpha = -2.0f;  // below 0 the clock is not drawn; never reset
  // Fields as shown at the last pass past the first 300 ms of a second; -1 before the first.
  // In 12-hour mode the hour is remembered as shown (1..12).
  int32_t shownHour = -1;
  int32_t shownMinute = -1;
  int32_t shownSecond = -1;
};

// The frame-rate read-out in the lower left corner (xscreensaver's common --fps): frames a
// second of real time (frameElapsed) over each whole half second, shown as "FPS: 29.9".
struct FrameRateOverlay {
  bool shown = false;    // switched on by the host at the start (SaverStart::showFrameRate)
  double counted = 0.0;  // seconds of frames counted towards the next reading
  int frames = 0;
  float rate = -1.0f;  // frames a second; below 0 until the first half second has passed
};

extern CountdownOverlay& gCountdown;  // the running scene's (a member of gScene, host/scene.h)
extern ClockOverlay& gClock;          // the running scene's (a member of gScene, host/scene.h)
extern FrameRateOverlay& gFrameRate;  // the running scene's (a member of gScene, host/scene.h)

// Buffers for the two texts: the countdown is at most 51 characters, the clock always 8.
constexpr size_t kOverlayTextCapacity = 64;

// The countdown text for the current local time (gPlatform.calendar), NUL-terminated, cut to
// capacity - 1 characters. The target is 00:00:00 local time of "CountToYear", "CountToMonth",
// "CountToDay" (as used: 1900..9999, 0..11, 1..that month's length in MonthLengths). The time
// left reads as the pieces "%d Year(s),", "%d Day(s),", "%d Hour(s),", "%d Minute(s),",
// "%d Second(s)." with zero pieces left out, so the target instant itself gives "". Whole years
// count from anniversary to anniversary of the target date and days are real calendar days, so
// 29 February counts where it falls and a count across it or across a year end is right in
// every year (a day can thus read up to 365). After the target instant: "The wait is over! Or
// has it just begun?". From 700 ms of a second on, every character is a random one.
void BuildCountdownText(char* text, size_t capacity);

// Appends the clock text for the current local time to the NUL-terminated text (cut to
// capacity - 1 characters in all): hour, minute and second, two digits each ("12Hr Clock": 1..12,
// hour 0 shown as 12, no mark of morning or afternoon), colons that are spaces from 800 ms of a
// second on. A field that differs from the one remembered in gClock shows as two random
// characters during the first 300 ms of a second (300 included); past 300 ms the fields are
// remembered.
void BuildClockText(char* text, size_t capacity);

// Moves the banner's slide by elapsed seconds (any value, including a stall of minutes: a slide
// always ends exactly fully in or fully out of view).
void AdvanceCountdownSlide(double elapsed);

// Moves clockAlpha by step seconds (frameStep) and says whether the clock is drawn this frame.
// While a picture is shown a clock below 0 is set to 0 (drawn, invisible).
bool UpdateClockAlpha(double step, bool pictureShowing);

// Counts one frame of elapsed seconds; every half second or more of frames gives a new rate.
void CountFrameRate(double elapsed);

// "FPS: " and the rate with one decimal, NUL-terminated, cut to capacity - 1; "" before the first
// reading.
void BuildFrameRateText(char* text, size_t capacity);

// What a frame of the overlays reads.
struct OverlayStep {
  double elapsed = 0.0;         // frameElapsed: the slide, the message and the frame rate
  double step = 0.0;            // frameStep: the clock's opacity
  bool pictureShowing = false;  // the clock fades out while a picture is shown
  DrawingArea area;             // the drawing area (its width and height)
  DrawingArea overlayArea;      // the overlay screen is stretched over it; width 0: over area
  bool clockAndBanner = true;  // the countdown, the clock and the frame rate; else the message only
  ColorF textColor;            // the highlight colour
};

// The overlay pass, once per full frame outside the preview, with 2D texturing enabled: the
// slide advances (always), then the orthographic overlay screen replaces the projection and the
// model-view, and the decoding message, the banner ("Show Countdown"), the clock ("Show
// Clock") and the frame rate (when shown) are drawn, in that order; without clockAndBanner, the
// decoding message alone. With "Burn-In Guard" the banner and the clock are moved by the guard
// (overlay/burn_in_guard.h), which moves nothing in the first minute. Returns with the depth test
// enabled.
void DrawOverlays(const OverlayStep& frame);
