/*
 * Holds the running scene and the references through which other code reads its members. They are
 * bound to storage inside gScene, so swapping or assigning gScene changes what they show without
 * rebinding them.
 */
#include "host/scene.h"

#include <utility>

Scene gScene;

// The records' names, bound once to the running scene's members.
SaverWindow& gSaverWindow = gScene.window;
FrameDriver& gFrameDriver = gScene.driver;
FrameTimes& gFrameTimes = gScene.times;
RandomGenerator& gRandom = gScene.random;
ViewFrustum& gFrustum = gScene.frustum;
StrandField& gField = gScene.field;
CameraRig& gCamera = gScene.camera;
MouseRotation& gMouseRotation = gScene.mouse;
PictureCycle& gPictureCycle = gScene.pictureCycle;
PictureGrid& gPictureGrid = gScene.pictureGrid;
PictureSource& gPictureSource = gScene.pictureSource;
DecodingMessage& gDecodingMessage = gScene.message;
CountdownOverlay& gCountdown = gScene.countdown;
ClockOverlay& gClock = gScene.clock;
FrameRateOverlay& gFrameRate = gScene.frameRate;
BurnInGuard& gBurnInGuard = gScene.burnInGuard;

// A pointer to a member of gScene therefore sees the other scene's record afterwards.
void SwapScene(Scene& other) { std::swap(gScene, other); }
