// A scene: everything one drawing area's saver keeps from frame to frame (its rain, camera,
// mouse rotation, pictures, overlays' timers, random generator, drawing area and projection, its
// start-up stage and frame times). What is shared by every scene stays process-wide
// (host/saver_records.h): settings, run options, textures and font glyphs, the frame clock and
// pacing, gPlatform.
//
// The records the code reads (gField, gCamera, gRandom, ...) are the members of gScene, the
// running scene; a program with one drawing area never sees another. A further scene is a Scene
// value of its own, made the running one with SwapScene, which trades it with gScene whole:
//
//   SwapScene(second);   // second's records are now gField, gCamera, ...
//   StartSaver(...) / RunSaverFrame() / ...
//   SwapScene(second);   // the first scene runs again; second holds its own state
//
// Each scene needs a projection list of its own when they share a GL context
// (SaverWindow::projectionList). A scene's start-up loads the process-wide textures as the first
// one's did, and a scene's stop releases them: start and stop them together.
#pragma once

#include "camera/camera_rig.h"
#include "camera/mouse_rotation.h"
#include "common/drawing_area.h"
#include "common/frame_times.h"
#include "common/random.h"
#include "host/frame_driver.h"
#include "overlay/burn_in_guard.h"
#include "overlay/decoding_message.h"
#include "overlay/overlays.h"
#include "pictures/picture_cycle.h"
#include "pictures/picture_source.h"
#include "rain/frustum.h"
#include "rain/strand_field.h"

struct Scene {
  SaverWindow window;           // gSaverWindow
  FrameDriver driver;           // gFrameDriver
  FrameTimes times;             // gFrameTimes
  RandomGenerator random;       // gRandom
  ViewFrustum frustum;          // gFrustum
  StrandField field;            // gField
  CameraRig camera;             // gCamera
  MouseRotation mouse;          // gMouseRotation
  PictureCycle pictureCycle;    // gPictureCycle
  PictureGrid pictureGrid;      // gPictureGrid
  PictureSource pictureSource;  // gPictureSource
  DecodingMessage message;      // gDecodingMessage
  CountdownOverlay countdown;   // gCountdown
  ClockOverlay clock;           // gClock
  FrameRateOverlay frameRate;   // gFrameRate
  BurnInGuard burnInGuard;      // gBurnInGuard
};

// The running scene; at program start a fresh one, with the generator every run is seeded in.
extern Scene gScene;

// Makes `other` the running scene and parks the one that ran in `other`.
void SwapScene(Scene& other);
