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
};

extern FrameDriver gFrameDriver;

// The frame times (gFrameTimes) of a frame at clock reading `now`: updates lastFrameTime,
// frameElapsed, frameStep and sceneTime.
void AdvanceFrameTimes(double now);

// Draws the frame for the current gFrameTimes into the back buffer (no swap).
void ComposeFrame();
void StepLoading();

// The GL state of the frame's two passes. The rain: 2D textures on, lighting and depth test off,
// flat shading when the batch's steps ask for it (a glyph has one colour). The overlays: depth
// test on, smooth shading. Neither touches blending (each drawing sets its own).
void BeginRainPass();
void BeginOverlayPass();

// The flat view of "2DMode" for a drawing area of this size (projection and modelview): its
// width spans the strand field's columns (StrandColumnCount).
void SetUpFlatView(int width, int height);
