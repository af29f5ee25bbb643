// The core's records in two groups: the running scene's (gScene, host/scene.h) and the
// process-wide ones (gProcess), so that one process can start the saver afresh again and again
// (render tests, the rain benchmark) and no record is left out of a reset. gPlatform, which the
// host fills, is in neither.
#pragma once

#include "common/font_glyphs.h"
#include "host/frame_clock.h"
#include "host/frame_pacing.h"
#include "host/reduced_rain.h"
#include "rain/textures.h"
#include "settings/run_options.h"
#include "settings/saver_settings.h"

struct ProcessRecords {
  SaverSettings settings = DefaultSettings();  // gSettings
  RunOptions runOptions;                       // gRunOptions
  FrameClock frameClock;                       // gFrameClock
  FramePacer framePacer;                       // gFramePacer
  RatePolicy ratePolicy;                       // gRatePolicy
  GlyphTextures textures;                      // gTextures
  FontGlyphs fontGlyphs;                       // gFontGlyphs
  ReducedRainTexture reducedRain;              // host/reduced_rain.h
};

extern ProcessRecords gProcess;

// Both groups back to their state at program start, the run options made from the default
// settings. Call it only when the saver has been stopped or never started: the blocks and GL
// names the records held are forgotten, not released.
void ResetSaverRecords();
