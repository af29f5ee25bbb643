#include "host/saver_records.h"

#include "camera/camera_rig.h"
#include "camera/mouse_rotation.h"
#include "common/drawing_area.h"
#include "common/font_glyphs.h"
#include "common/frame_times.h"
#include "host/frame_clock.h"
#include "host/frame_driver.h"
#include "overlay/decoding_message.h"
#include "overlay/overlays.h"
#include "pictures/picture_cycle.h"
#include "pictures/picture_source.h"
#include "rain/frustum.h"
#include "rain/strand_field.h"
#include "rain/textures.h"
#include "settings/run_options.h"
#include "settings/saver_settings.h"

void ResetSaverRecords() {
  gSettings = DefaultSettings();
  StartRunOptions(gSettings);
  gSaverWindow = SaverWindow{};
  gFrameDriver = FrameDriver{};
  gFrameTimes = FrameTimes{};
  gFrameClock = FrameClock{};
  gCamera = CameraRig{};
  gMouseRotation = MouseRotation{};
  gFrustum = ViewFrustum{};
  gField = StrandField{};
  gTextures = GlyphTextures{};
  gFontGlyphs = FontGlyphs{};
  gPictureCycle = PictureCycle{};
  gPictureGrid = PictureGrid{};
  gPictureSource = PictureSource{};
  gDecodingMessage = DecodingMessage{};
  gCountdown = CountdownOverlay{};
  gClock = ClockOverlay{};
  gFrameRate = FrameRateOverlay{};
}
