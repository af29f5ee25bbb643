/*
 * Draws the flat overlays on a 1024 x 768 virtual screen scaled to the drawing area. DrawOverlays
 * sets the projection, then draws the notice, countdown, clock and frame rate in turn, each inside
 * its own matrix push and pop because drawing text moves the model-view. The timers and opacities
 * live in globals that the drawing pass itself advances, so a second call in one frame would run
 * them too fast.
 */
#include "overlay/overlays.h"

#include <cmath>

#include "common/gl.h"
#include "common/math_constants.h"
#include "common/pixel_projection.h"
#include "overlay/burn_in_guard.h"
#include "overlay/decoding_message.h"
#include "overlay/glyph_text.h"
#include "settings/saver_settings.h"

namespace {

constexpr double kScreenWidth = 1024.0;
constexpr double kScreenHeight = 768.0;
constexpr double kClockAlphaPerSecond = 0.3;
constexpr float kClockFullAlpha = 0.9f;

}  // namespace

void AdvanceCountdownSlide(double elapsed) {
  CountdownOverlay& c = gCountdown;
  c.slideTimer = static_cast<float>(c.slideTimer - elapsed);
  if (c.slideTimer >= 0.0f) return;
  // The slide's progress is capped at its end, so that a long stall (a suspended machine, a
  // frame of many seconds) cannot leave the banner part-way or below its place for a whole phase.
  double progress = -c.slideTimer;
  if (progress > 1.0) progress = 1.0;
  const double rise = std::sin(progress * kPi / 2.0);
  // The offset is subtracted from the text's y: 5 puts the message line at 753 and -35 puts it at
  // 793, above the 768 top edge. A shown banner slides from the first to the second, a hidden one
  // back.
  c.bannerOffset =
      static_cast<float>(c.bannerHidden ? 5.0 - 40.0 * (1.0 - rise) : 5.0 - 40.0 * rise);
  // Progress is already 1 here, so the offset is at its end place before the flip. The timer is
  // set afresh, not added to, so a long stall flips once.
  if (c.slideTimer <= -1.0f) {
    c.bannerHidden = !c.bannerHidden;
    c.slideTimer = c.bannerHidden ? 20.0f : 35.0f;
  }
}

bool UpdateClockAlpha(double step, bool pictureShowing) {
  float& a = gClock.clockAlpha;
  if (pictureShowing) {
    if (a > 0.0f) {
      a = static_cast<float>(a - kClockAlphaPerSecond * step);
      return a >= 0.0f;
    }
    a = 0.0f;
    return true;
  }
  if (a >= kClockFullAlpha) {
    a = kClockFullAlpha;
    return true;
  }
  // From 0 to 0.9 takes 3 s. A value left below 0 by the fade-out keeps the clock undrawn until it
  // climbs back.
  a = static_cast<float>(a + kClockAlphaPerSecond * step);
  return a >= 0.0f;
}

void DrawOverlays(const OverlayStep& frame) {
  // Runs before the early return below, so the slide keeps time even on frames without the banner.
  AdvanceCountdownSlide(frame.elapsed);

  int width = frame.area.width;
  int height = frame.area.height;
  if (width <= 0) width = 1;  // a preview being resized can report an empty area
  if (height <= 0) height = 1;
  SetPixelProjection(width, height);
  if (frame.overlayArea.width > 0 && frame.overlayArea.height > 0) {
    const DrawingArea& o = frame.overlayArea;
    glTranslated(o.x, height - (o.y + o.height), 0.0);  // y up from the bottom edge
    glScaled(o.width / kScreenWidth, o.height / kScreenHeight, 1.0);
  } else {
    glScaled(width / kScreenWidth, height / kScreenHeight, 1.0);
  }
  glDisable(GL_DEPTH_TEST);

  if (gDecodingMessage.active) {
    glPushMatrix();
    glTranslated(512.0, 90.0, 0.0);
    DrawDecodingMessage(frame.elapsed);
    glPopMatrix();
  }

  if (!frame.clockAndBanner) {
    glEnable(GL_DEPTH_TEST);
    return;
  }

  const char* message = gSettings.countMessage.c_str();
  GuardShift shift;
  if (gSettings.burnInGuard) {
    // The guard works in pixels, so it needs the same size the scaling above used.
    const bool stretched = frame.overlayArea.width > 0 && frame.overlayArea.height > 0;
    shift = StepBurnInGuard(frame.elapsed, stretched ? frame.overlayArea.width : width,
                            stretched ? frame.overlayArea.height : height, ClockBox(),
                            BannerBox(ShownLength(message)));
  }

  if (gSettings.showCountdown) {
    glPushMatrix();
    glTranslated(512.0 - 6.0 * ShownLength(message) + shift.bannerX,
                 758.0 - gCountdown.bannerOffset + shift.bannerY, 0.0);
    DrawGlyphText(message, frame.textColor, 16.0f, 0.75f);
    glPopMatrix();

    char countdown[kOverlayTextCapacity];
    glPushMatrix();
    BuildCountdownText(countdown, sizeof countdown);
    glTranslated(512.0 - 6.0 * ShownLength(countdown) + shift.bannerX,
                 743.0 - gCountdown.bannerOffset + shift.bannerY, 0.0);
    DrawGlyphText(countdown, frame.textColor, 16.0f, 0.75f, GlyphString::FontCharacters);
    glPopMatrix();
  }

  // The alpha moves only while the clock is enabled, since the test stops at showClock otherwise.
  if (gSettings.showClock && UpdateClockAlpha(frame.step, frame.pictureShowing)) {
    char clock[kOverlayTextCapacity];
    glPushMatrix();
    // BuildClockText appends to what the buffer holds, so it must start empty.
    clock[0] = '\0';
    BuildClockText(clock, sizeof clock);
    // Eight characters start the pen at 287 and the first glyph at 332, the left edge ClockBox
    // gives; change both together.
    glTranslated(512.0 - 22.5 * (ShownLength(clock) + 2) + shift.clockX, 384.0 + shift.clockY, 0.0);
    DrawGlyphText(clock, frame.textColor, 60.0f, gClock.clockAlpha, GlyphString::FontCharacters);
    glPopMatrix();
  }

  if (gFrameRate.shown) {
    CountFrameRate(frame.elapsed);
    char rate[kOverlayTextCapacity];
    BuildFrameRateText(rate, sizeof rate);
    glPushMatrix();
    glTranslated(8.0, 16.0, 0.0);
    DrawGlyphText(rate, frame.textColor, 16.0f, 0.9f);
    glPopMatrix();
  }

  glEnable(GL_DEPTH_TEST);
}
