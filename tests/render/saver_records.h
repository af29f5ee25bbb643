// Every process-wide record the frame driver reaches, back to its state at program start, so that
// one process can start the saver afresh again and again (render tests, the rain benchmark).
// gPlatform is not touched. Call it only when the scene has been torn down or never set up: the
// blocks and GL names the records held are forgotten, not released.
#pragma once

#include "camera/camera_rig.h"
#include "camera/mouse_rotation.h"
#include "host/frame_clock.h"
#include "host/frame_driver.h"
#include "host/saver_window.h"
#include "overlay/decoding_message.h"
#include "overlay/overlays.h"
#include "pictures/picture_cycle.h"
#include "rain/frustum.h"
#include "rain/strand_field.h"
#include "rain/textures.h"
#include "settings/saver_settings.h"

inline void ResetSaverRecords() {
  gSettings = SaverSettings{};
  gSaverWindow = SaverWindow{};
  gFrameDriver = FrameDriver{};
  gFrameClock = FrameClock{};
  gCamera = CameraRig{};
  gMouseRotation = MouseRotation{};
  gFrustum = ViewFrustum{};
  gField = StrandField{};
  gTextures = GlyphTextures{};
  gPictureCycle = PictureCycle{};
  gPictureGrid = PictureGrid{};
  gDecodingMessage = DecodingMessage{};
  gCountdown = CountdownOverlay{};
  gClock = ClockOverlay{};
}
