// The times of the frame being drawn, which the rain, the camera and the overlays read. Set once a
// frame by the frame driver before anything is drawn.
//
// Seconds. frameElapsed is the real time since the previous frame (the first frame: since the
// saver started); frameStep is the same but never more than kMaxFrameStep and drives every
// animation; sceneTime sums frameStep and restarts at 0 when the start-up finishes.
#pragma once

constexpr double kMaxFrameStep = 0.1;

struct FrameTimes {
  double frameElapsed = 0.0;
  double frameStep = 0.0;
  double sceneTime = 0.0;
};

extern FrameTimes& gFrameTimes;  // the running scene's (a member of gScene, host/scene.h)
