// The overlay pass: decoding message, countdown banner, clock.
#pragma once

struct CountdownOverlay {
  float slideTimer = 0.0f;  // seconds
  bool bannerHidden = false;
  float bannerOffset = 5.0f;
};

extern CountdownOverlay gCountdown;

void DrawOverlays();
