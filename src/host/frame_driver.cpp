#include "host/frame_driver.h"

#include "camera/camera_rig.h"
#include "camera/mouse_rotation.h"
#include "common/drawing_area.h"
#include "common/gl.h"
#include "common/pixel_projection.h"
#include "common/resource_ids.h"
#include "host/gl_state.h"
#include "host/reduced_rain.h"
#include "host/saver_core.h"
#include "overlay/decoding_message.h"
#include "overlay/overlays.h"
#include "pictures/picture_cycle.h"
#include "rain/frustum.h"
#include "rain/strand_drawing.h"
#include "rain/strand_field.h"
#include "rain/textures.h"
#include "settings/run_options.h"
#include "settings/saver_settings.h"

namespace {

void StartMouse() {
  if (gSettings.twoDMode || gSaverWindow.previewMode) {
    SwitchOffForRun(&RunOptions::mouseControl);
    return;
  }
  if (!gRunOptions.mouseControl || !gSaverWindow.steersWithMouse) return;
  if (!InitMouse()) {
    SwitchOffForRun(&RunOptions::mouseControl);
    const ColorF& highlight = gField.highlightColor;  // made by SetUpRain, the stage before
    StartDecodingMessage("Error initializing mouse! Mouse disabled!",
                         Vec3{highlight.r, highlight.g, highlight.b}, 20.0f, 32.0f);
  }
}

}  // namespace

void AdvanceFrameTimes(double now) {
  FrameDriver& d = gFrameDriver;
  FrameTimes& t = gFrameTimes;
  t.frameElapsed = now - d.lastFrameTime;
  d.lastFrameTime = now;
  t.frameStep = t.frameElapsed > kMaxFrameStep ? kMaxFrameStep : t.frameElapsed;
  t.sceneTime += t.frameStep;
}

void SetUpFlatView(int width, int height) {
  SetPixelProjection(width, height);
  glTranslated(width * 0.5, height * 0.5, 0.0);
  const float g = static_cast<float>(ValueInRange(gSettings, &SaverSettings::glyphSize) / 100.0);
  const int n = StrandColumnCount(g);
  const float s = static_cast<float>(width / (2.0 * n * g));
  glScalef(s, s, 1.0f);
}

void ComposeFrame() {
  if (SaverBlanked()) {
    DrawBlankFrame();
    return;
  }
  if (!gFrameDriver.startupFinished) {
    BeginRainPass();
    StepLoading();
    return;
  }
  DrawRainPass();
  DrawOverlayPass();
}

void DrawRainPass() {
  const bool reduced = BeginReducedRainPass();
  if (!reduced) BeginRainPass();
  UpdateCamera(gPictureCycle.showing);
  if (gSettings.twoDMode) {
    SetUpFlatView(gSaverWindow.drawingArea.width, gSaverWindow.drawingArea.height);
  }
  ExtractFrustum();
  UpdateField();
  DrawRain();
  if (reduced) FinishReducedRainPass();
}

void DrawOverlayPass() {
  if (gSaverWindow.previewMode) return;
  BeginOverlayPass();
  OverlayStep frame;
  frame.elapsed = gFrameTimes.frameElapsed;
  frame.step = gFrameTimes.frameStep;
  frame.pictureShowing = gPictureCycle.showing;
  frame.area = gSaverWindow.drawingArea;
  frame.overlayArea = gSaverWindow.overlayArea;
  frame.clockAndBanner = gSaverWindow.drawsOverlays;
  frame.textColor = gField.highlightColor;
  DrawOverlays(frame);
}

void StepLoading() {
  FrameDriver& d = gFrameDriver;
  switch (d.loadingStage) {
    case 0:
      break;
    case 1:
      LoadImageTexture(kCrossBitmap, 1, ColorKey);
      LoadImageTexture(kTitleBitmap, 2, ColorKey);
      break;
    case 2:
      LoadFontGlyphs();
      break;
    case 3:
      SetUpRain();
      break;
    case 4:
      StartMouse();
      break;
    default:
      d.startupFinished = true;
      gFrameTimes.sceneTime = 0.0;
      return;  // stays at the last stage
  }
  ++d.loadingStage;
}
