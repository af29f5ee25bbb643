// Each pass of a frame sets all the GL state it draws in: frames drawn with the state scrambled
// before every pass are the frames of a clean run, pixel for pixel.
#include <gtest/gtest.h>

#include <vector>

#include "common/gl.h"
#include "common/vec3.h"
#include "host/frame_clock.h"
#include "host/frame_driver.h"
#include "host/saver_core.h"
#include "host/saver_records.h"
#include "overlay/decoding_message.h"
#include "render/render_fixture.h"
#include "settings/run_options.h"
#include "settings/saver_settings.h"

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 120;
constexpr int kFrames = 100;  // 0.1 s each: the clock is in view from about 7 s of full frames

// State a careless pass, or a host, could leave behind.
void ScrambleGlState() {
  for (GLenum capability :
       {GL_LIGHTING, GL_DEPTH_TEST, GL_BLEND, GL_CULL_FACE, GL_ALPHA_TEST, GL_FOG, GL_SCISSOR_TEST,
        GL_TEXTURE_GEN_S, GL_POLYGON_STIPPLE, GL_COLOR_LOGIC_OP}) {
    glEnable(capability);
  }
  glDisable(GL_TEXTURE_2D);
  glCullFace(GL_FRONT_AND_BACK);
  glAlphaFunc(GL_NEVER, 1.0f);
  glDepthFunc(GL_NEVER);
  glDepthMask(GL_FALSE);
  glColorMask(GL_FALSE, GL_TRUE, GL_FALSE, GL_FALSE);
  glScissor(0, 0, 3, 3);
  glBlendFunc(GL_ONE, GL_ONE);
  glLogicOp(GL_XOR);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_ADD);
  glShadeModel(GL_FLAT);
  glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
  glColor4f(1.0f, 0.0f, 0.0f, 0.25f);
  glViewport(5, 5, 20, 10);
  glMatrixMode(GL_TEXTURE);
  glScalef(3.0f, 0.5f, 1.0f);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-1.0, 2.0, -3.0, 4.0, -5.0, 6.0);
  glMatrixMode(GL_MODELVIEW);
  glRotatef(33.0f, 0.0f, 0.0f, 1.0f);
  glMatrixMode(GL_PROJECTION);  // and the wrong matrix current
  glEnableClientState(GL_NORMAL_ARRAY);
  static const GLfloat normals[3] = {0.0f, 0.0f, 1.0f};
  glNormalPointer(GL_FLOAT, 0, normals);
}

class PassStateTest : public RenderFixture, public ::testing::WithParamInterface<bool> {
 protected:
  void Configure() {
    gSettings.twoDMode = GetParam() ? 1 : 0;
    gSettings.showClock = 1;
    gSettings.numLines = 200;
    gSettings.wantPics = 0;
    calendar.now.year = 2025;
    calendar.now.hour = 10;
  }
  // kFrames frames; scrambled: the frame driver's two passes by hand, the GL state scrambled
  // before each of them (the start-up frames are left alone: they only load and clear).
  std::vector<uint8_t> Run(bool scrambled) {
    Configure();
    if (!Start(kWidth, kHeight)) return {};
    StartDecodingMessage("PASS STATE", Vec3{0.0f, 1.0f, 0.7f}, 30.0f, 32.0f);
    for (int f = 0; f < kFrames; ++f) {
      if (!scrambled || !gFrameDriver.startupFinished) {
        Paint(1);
        continue;
      }
      ticks.counter += static_cast<int64_t>(step * static_cast<double>(ticks.frequency) + 0.5);
      AdvanceFrameTimes(ReadFrameClock());
      ScrambleGlState();
      DrawRainPass();
      ScrambleGlState();
      DrawOverlayPass();
    }
    glFinish();
    return Pixels();
  }
};

TEST_P(PassStateTest, ScrambledStateBeforeEachPassChangesNoPixel) {
  const std::vector<uint8_t> clean = Run(false);
  ASSERT_FALSE(clean.empty());
  Restart();
  const std::vector<uint8_t> scrambled = Run(true);
  ASSERT_EQ(scrambled.size(), clean.size());
  SavePng(GetParam() ? "pass-state-2d" : "pass-state-3d", scrambled);
  EXPECT_GT(LitPixels(clean, 40), 500) << "the clean run drew too little to compare";
  int differing = 0;
  for (size_t i = 0; i < clean.size(); ++i) differing += clean[i] != scrambled[i];
  EXPECT_EQ(differing, 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, PassStateTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Flat" : "ThreeD";
                         });

}  // namespace
