// One frame of the saver. The first six frames run one start-up stage each and show only the
// background; from the seventh on a frame is camera, optional flat view, frustum, rain update,
// rain, overlays. The hosts reach it through the core's lifecycle (host/saver_core.h).
#pragma once

#include <cstdint>

#include "common/frame_times.h"

struct FrameDriver {
  double lastFrameTime = 0.0;  // the frame clock's reading at the previous frame
  int32_t loadingStage = 0;
  bool startupFinished = false;
  bool started = false;  // between StartSaver and StopSaver
};

extern FrameDriver& gFrameDriver;  // the running scene's (a member of gScene, host/scene.h)

// The frame times (gFrameTimes) of a frame at clock reading `now`: updates lastFrameTime,
// frameElapsed, frameStep and sceneTime.
void AdvanceFrameTimes(double now);

// Draws the frame for the current gFrameTimes into the back buffer (no swap): a start-up frame
// is the cleared background and one StepLoading, a full frame the rain pass and the overlay pass.
void ComposeFrame();
void StepLoading();
// The passes of a full frame, each from its own GL state (host/gl_state.h). The rain pass clears
// and draws camera, flat view, frustum, field update and rain; the overlay pass draws the overlays,
// except in the preview, which has none.
void DrawRainPass();
void DrawOverlayPass();

// The flat view of "2DMode" for a drawing area of this size (projection and modelview): its
// width spans the strand field's columns (StrandColumnCount).
void SetUpFlatView(int width, int height);
