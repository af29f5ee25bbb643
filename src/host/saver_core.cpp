#include "host/saver_core.h"

#include "camera/mouse_rotation.h"
#include "common/frame_times.h"
#include "common/platform.h"
#include "common/random.h"
#include "common/resource_ids.h"
#include "host/frame_clock.h"
#include "host/frame_driver.h"
#include "host/frame_pacing.h"
#include "host/frame_rate.h"
#include "host/gl_state.h"
#include "host/reduced_rain.h"
#include "overlay/overlays.h"
#include "pictures/picture_cycle.h"
#include "rain/strand_field.h"
#include "rain/textures.h"
#include "settings/run_options.h"
#include "settings/saver_settings.h"
#include "settings/settings_store.h"

namespace {

// The first scene's start: the run's part of the frame-rate choice, the pacing from now on.
void StartRatePolicy(bool previewMode) {
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  if (!IsSoftwareRenderer(renderer)) {
    SwitchOffForRun(&RunOptions::softwareSavings);
    SwitchOffForRun(&RunOptions::reducedRain);
  }
  FrameRateInputs& in = gRatePolicy.inputs;
  in.maxFps = ValueInRange(gSettings, &SaverSettings::maxFps);
  in.batteryFps = ValueInRange(gSettings, &SaverSettings::batteryFps);
  in.preview = previewMode;
  in.softwareRenderer = gRunOptions.softwareSavings;
  in.blanked = false;
  const double now = ReadFrameClock();
  const int minutes = ValueInRange(gSettings, &SaverSettings::blankAfterMinutes);
  // The preview is a thumbnail the user is looking at: it never blanks.
  gRatePolicy.blankAt = minutes > 0 && !previewMode ? now + minutes * 60.0 : 0.0;
  StartFramePacing(in.maxFps, now);
  SetFramePacingRate(ChooseFrameRate(in), now);
}

// The rate for clock reading `now`, set on the pacing when it changed.
void FollowRatePolicy(double now) {
  RatePolicy& policy = gRatePolicy;
  policy.inputs.blanked = policy.blankAt > 0.0 && now >= policy.blankAt;
  SetFramePacingRate(ChooseFrameRate(policy.inputs), now);
}

void SetUpScene() {
  LoadImageTexture(kDotBitmap, 0, ColorKey);
  gCountdown.slideTimer = 10.0f;
  RecordProjectionList(gSaverWindow.drawingArea.width, gSaverWindow.drawingArea.height);
}

}  // namespace

bool LoadSaverSettings() {
  LoadSettings();
  StartRunOptions(gSettings);
  return true;
}

bool StartSaver(const SaverStart& start) {
  if (gPlatform.ticks == nullptr || gPlatform.surface == nullptr) return false;
  gFrameDriver = FrameDriver{};
  gFrameTimes = FrameTimes{};
  gFrameRate = FrameRateOverlay{};
  gFrameRate.shown = start.showFrameRate;
  if (start.mouseBelongsToOthers) SwitchOffForRun(&RunOptions::mouseControl);
  if (start.systemAsksLessMotion) CalmForRun();
  gSaverWindow.previewMode = start.previewMode;
  gPictureCycle.loadOffThread = start.loadPicturesOffThread;
  gSaverWindow.drawingArea = start.drawingArea;
  gSaverWindow.overlayArea = start.overlayArea;
  gSaverWindow.drawsOverlays = start.drawsOverlays;
  gSaverWindow.viewportX = start.viewportX;
  gSaverWindow.viewportY = start.viewportY;
  gSaverWindow.steersWithMouse = !start.furtherScene;
  SeedRandom(start.seed);
  InitGlState();
  SetUpScene();
  SetProjection(start.drawingArea.width, start.drawingArea.height);
  if (start.furtherScene) {
    // Its first frame's step is measured from now on the clock the first scene started.
    gFrameDriver.lastFrameTime = ReadFrameClock();
  } else {
    StartFrameClock();
    StartRatePolicy(start.previewMode);
  }
  gFrameDriver.started = true;
  return true;
}

double SaverFrameWait() {
  if (!gFrameDriver.started) return 0.0;
  const double now = ReadFrameClock();
  FollowRatePolicy(now);
  return FrameWait(now);
}

void SetSaverPower(const SaverPower& power) {
  FrameRateInputs& in = gRatePolicy.inputs;
  in.power = power.source;
  in.displayOn = power.displayOn;
  in.refreshHz = power.refreshHz;
}

bool SaverBlanked() { return gRatePolicy.inputs.blanked; }

void RunSaverFrame() {
  // Outside StartSaver..StopSaver there is no scene to draw and nothing to swap.
  if (!gFrameDriver.started) return;
  const double now = ReadFrameClock();
  FollowRatePolicy(now);
  NoteFrameStart(now);
  AdvanceFrameTimes(now);
  ComposeFrame();
  gPlatform.surface->SwapBuffers();
}

void StartSaverFrame() {
  if (!gFrameDriver.started) return;
  // Here as well as in the wait: a run whose host paces itself (the render command) blanks too.
  const double now = ReadFrameClock();
  FollowRatePolicy(now);
  NoteFrameStart(now);
}

void ComposeSaverScene() {
  if (!gFrameDriver.started) return;
  AdvanceFrameTimes(ReadFrameClock());
  ComposeFrame();
}

void ResizeSaver(int width, int height) {
  DrawingArea& area = gSaverWindow.drawingArea;
  if (!gFrameDriver.started || width <= 0 || height <= 0) return;
  if (width == area.width && height == area.height) return;
  area = DrawingArea{0, 0, width, height};
  const DrawingArea& o = gSaverWindow.overlayArea;
  if (o.x < 0 || o.y < 0 || o.x + o.width > width || o.y + o.height > height) {
    gSaverWindow.overlayArea = DrawingArea{};
  }
  RecordProjectionList(width, height);
}

void StopSaver() {
  gFrameDriver.started = false;
  AbandonFolderPicture();
  ReleaseImageTextures();
  ReleaseFontGlyphs();
  ReleaseReducedRain();
  FreeRain();
  // A further scene never opened the device, which the first scene may still be reading.
  if (gSaverWindow.steersWithMouse) ReleaseMouse();
}
