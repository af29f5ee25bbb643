// One paint of the GL surface is one frame. The first six paints run one start-up stage each and
// show only the background; from the seventh on a frame is camera, optional flat view, frustum,
// rain update, rain, overlays.
//
// Times are seconds. frameElapsed is the real time since the previous paint (the first paint:
// since StartFrameClock); frameStep is the same but never more than 0.1 and drives every
// animation; sceneTime sums frameStep and restarts at 0 when the start-up finishes.
#pragma once

#include <cstdint>

struct FrameDriver {
  double lastFrameTime = 0.0;
  double frameElapsed = 0.0;
  double frameStep = 0.0;
  double sceneTime = 0.0;
  int32_t loadingStage = 0;
  bool startupFinished = false;
};

extern FrameDriver gFrameDriver;

constexpr double kMaxFrameStep = 0.1;
constexpr unsigned kProjectionList = 1;  // display list 1: viewport and 3D projection

// Durations of one paint at clock reading `now`: updates lastFrameTime, frameElapsed, frameStep
// and sceneTime.
void AdvanceFrameTimes(double now);

void PaintFrame();    // times, ComposeFrame, buffer swap
void ComposeFrame();
void StepLoading();
void SetUpScene();    // last step of InitGlState
void TearDownScene(); // first step of the window's destruction, context still current

// The flat view of "2DMode" for a drawing area of this size (projection and modelview): its
// width spans the strand field's columns (StrandColumnCount).
void SetUpFlatView(int width, int height);
