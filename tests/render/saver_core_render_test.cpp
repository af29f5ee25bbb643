// The core's lifecycle as a host drives it: resizes of the GL window, and the run's switches kept
// apart from the stored record.
#include <gtest/gtest.h>

#include <string>

#include "common/drawing_area.h"
#include "common/gl.h"
#include "host/frame_driver.h"
#include "host/saver_core.h"
#include "overlay/decoding_message.h"
#include "render/render_fixture.h"
#include "settings/run_options.h"
#include "settings/saver_settings.h"
#include "settings/settings_store.h"

namespace {

class SaverCoreTest : public RenderFixture {
 protected:
  // Asks GL itself rather than the saver's records: x, y, width and height, so the size is in
  // elements 2 and 3.
  void Viewport(GLint out[4]) const { glGetIntegerv(GL_VIEWPORT, out); }
};

TEST_F(SaverCoreTest, AResizeMovesTheDrawingAreaAndTheProjectionOfEveryFrame) {
  ASSERT_TRUE(Start(160, 120));
  Paint(8);
  // The recorded drawing area is checked straight after the resize, the GL viewport only after the
  // next paint, as it is a frame that applies the new size.
  ResizeSaver(100, 60);
  EXPECT_EQ(gSaverWindow.drawingArea.width, 100);
  EXPECT_EQ(gSaverWindow.drawingArea.height, 60);
  Paint(1);
  GLint viewport[4];
  Viewport(viewport);
  EXPECT_EQ(viewport[2], 100);
  EXPECT_EQ(viewport[3], 60);

  // A minimised window's empty size, or a negative one, is no new size.
  const struct { int width, height; } ignored[] = {{0, 0}, {0, 50}, {50, 0}, {-5, 40}};
  for (const auto& size : ignored) {
    ResizeSaver(size.width, size.height);
    EXPECT_EQ(gSaverWindow.drawingArea.width, 100) << size.width << "x" << size.height;
    EXPECT_EQ(gSaverWindow.drawingArea.height, 60) << size.width << "x" << size.height;
  }
  // A further frame shows that none of the refused sizes was kept aside to be applied later.
  Paint(1);
  Viewport(viewport);
  EXPECT_EQ(viewport[2], 100);
  EXPECT_EQ(viewport[3], 60);

  // Once stopped, the saver follows nothing.
  StopSaver();
  ResizeSaver(30, 30);
  EXPECT_EQ(gSaverWindow.drawingArea.width, 100);
}

TEST_F(SaverCoreTest, TheFlatViewFollowsAResize) {
  gSettings.twoDMode = 1;
  ASSERT_TRUE(Start(160, 120));
  Paint(8);
  // A shape with unlike sides gives x and y different scales, so swapping width and height would
  // fail the test.
  ResizeSaver(64, 128);
  Paint(1);
  GLdouble projection[16];
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  // glOrtho(0, 64, 0, 128, -1, 1): x scale 2 / 64, y scale 2 / 128.
  EXPECT_DOUBLE_EQ(projection[0], 2.0 / 64.0);
  // GL stores matrices by column, so elements 0 and 5 are the x and y scales. Both expected
  // values, 1/32 and 1/64, are powers of two and survive single precision exactly.
  EXPECT_DOUBLE_EQ(projection[5], 2.0 / 128.0);
}

TEST_F(SaverCoreTest, TheRunsSwitchesNeverReachTheStoredRecord) {
  store.SetDword("2DMode", 1);
  store.SetDword("3D Pics", 1);
  store.SetDword("Code Rotation", 1);
  store.SetDword("Mouse Control", 1);
  ASSERT_TRUE(LoadSaverSettings());
  // Loading alone leaves the switches on even with 2D mode stored; they go off only in the start
  // and the paints that follow.
  EXPECT_TRUE(gRunOptions.threeDPics);
  EXPECT_TRUE(gRunOptions.mouseControl);
  ASSERT_TRUE(Start(64, 48));
  Paint(8);  // through the start-up: the rain and the mouse are set up
  EXPECT_FALSE(gRunOptions.threeDPics);
  EXPECT_FALSE(gRunOptions.codeRotation);
  EXPECT_FALSE(gRunOptions.mouseControl);
  EXPECT_EQ(gSettings.threeDPics, 1);
  EXPECT_EQ(gSettings.codeRotation, 1);
  EXPECT_EQ(gSettings.mouseControl, 1);
  EXPECT_TRUE(mouse.calls.empty());  // in 2D mode the mouse is not even opened

  // Empties the store first, so the values found below can only have been written by SaveSettings.
  store.values.clear();
  ASSERT_TRUE(SaveSettings());
  EXPECT_EQ(store.Dword("3D Pics"), 1u);
  EXPECT_EQ(store.Dword("Code Rotation"), 1u);
  EXPECT_EQ(store.Dword("Mouse Control"), 1u);
}

TEST_F(SaverCoreTest, TheMouseStartsInTheFourthStage) {
  store.SetDword("Mouse Control", 1);
  ASSERT_TRUE(LoadSaverSettings());
  ASSERT_TRUE(Start(64, 48));
  // Stages count from 0, so four paints run stages 0 to 3 and the fifth paint runs stage 4, where
  // the mouse is opened.
  Paint(4);
  EXPECT_TRUE(mouse.calls.empty());
  Paint(1);
  EXPECT_EQ(mouse.calls.front(), "input");
  EXPECT_TRUE(gRunOptions.mouseControl);
  EXPECT_FALSE(gDecodingMessage.active);
  // Stopping must give the mouse back, and this must be the last thing asked of it.
  StopSaver();
  EXPECT_EQ(mouse.calls.back(), "release");
}

TEST_F(SaverCoreTest, AMouseThatCannotStartIsOffForTheRunOnlyAndSaysSo) {
  store.SetDword("Mouse Control", 1);
  // Makes the fake mouse fail at its "device" step. The failure shows in two places, a message box
  // and the decoding message in the scene, while the stored setting stays on for the next run.
  mouse.failing = "device";
  ASSERT_TRUE(LoadSaverSettings());
  ASSERT_TRUE(Start(64, 48));
  Paint(8);
  EXPECT_FALSE(gRunOptions.mouseControl);
  EXPECT_EQ(gSettings.mouseControl, 1);
  // An assertion that ends the test, because the next line reads the first message.
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "Couldn't create DInput mouse object");
  ASSERT_TRUE(gDecodingMessage.active);
  // Built from the pointer and the length, so the comparison does not depend on a terminating
  // zero.
  EXPECT_EQ(std::string(gDecodingMessage.text, gDecodingMessage.length),
            "Error initializing mouse! Mouse disabled!");
}

TEST_F(SaverCoreTest, ThePreviewOpensNoMouseAndShowsNoError) {
  store.SetDword("Mouse Control", 1);
  // Has to be set before Start, which copies it into the SaverStart.
  previewMode = true;
  ASSERT_TRUE(LoadSaverSettings());
  ASSERT_TRUE(Start(64, 48));
  Paint(8);
  EXPECT_FALSE(gRunOptions.mouseControl);
  EXPECT_TRUE(mouse.calls.empty());
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_FALSE(gDecodingMessage.active);
}

TEST_F(SaverCoreTest, StartNeedsTheTicksAndTheSurface) {
  // Opens only the surface, so that StartSaver can be called directly and its refusals seen. One
  // interface is taken away at a time and put back; the final start succeeds on the same surface,
  // which shows that the missing interface was the cause.
  ASSERT_TRUE(OpenSurface(32, 32));
  SaverStart start;
  start.drawingArea = DrawingArea{0, 0, 32, 32};
  gPlatform.surface = nullptr;
  EXPECT_FALSE(StartSaver(start));
  gPlatform.surface = &swapCounter;
  gPlatform.ticks = nullptr;
  EXPECT_FALSE(StartSaver(start));
  gPlatform.ticks = &ticks;
  EXPECT_TRUE(StartSaver(start));
}

TEST_F(SaverCoreTest, ARunIsCalmWhenStoredSoOrWhenTheSystemAsks) {
  struct Case {
    uint8_t stored;
    bool systemAsks;
    bool calm;
  };
  for (const Case& c : {Case{0, false, false}, Case{1, false, true}, Case{0, true, true}}) {
    // Each case begins from default records and a new surface. The store is written anew in every
    // round, so no earlier "Calm" value carries over.
    Restart();
    ASSERT_TRUE(OpenSurface(32, 32));
    store.SetDword("Calm", c.stored);
    LoadSaverSettings();
    SaverStart start;
    start.drawingArea = DrawingArea{0, 0, 32, 32};
    // StartSaver is called directly because the fixture's Start does not pass this wish on.
    start.systemAsksLessMotion = c.systemAsks;
    ASSERT_TRUE(StartSaver(start));
    EXPECT_EQ(gRunOptions.calm, c.calm) << int(c.stored) << c.systemAsks;
    EXPECT_EQ(gSettings.calm, c.stored);  // the system's wish is the run's alone
    StopSaver();
  }
}

// A frame is drawn and swapped only between StartSaver and StopSaver, whatever came before.
TEST_F(SaverCoreTest, FramesRunOnlyWhileTheSaverIsStarted) {
  enum class Call { Start, Frame, Stop };
  struct Case {
    const char* state;
    Call call;
    int swaps;  // swaps so far
    int stage;  // the start-up stage reached, which each drawn frame moves on
  };
  // The rows are one continuous run, each starting from the state the row before left, so their
  // order matters. Swaps add up over the whole table, while a new start takes the stage back to 0:
  // "started again" still has 2 swaps but stage 0.
  const Case cases[] = {
      {"never started", Call::Frame, 0, 0},
      {"never started, stopped", Call::Stop, 0, 0},
      {"stopped without a start", Call::Frame, 0, 0},
      {"started", Call::Start, 0, 0},
      {"started: first frame", Call::Frame, 1, 1},
      {"started: second frame", Call::Frame, 2, 2},
      {"stopped", Call::Stop, 2, 2},
      {"stopped: a frame", Call::Frame, 2, 2},
      {"stopped again", Call::Stop, 2, 2},
      {"stopped twice: a frame", Call::Frame, 2, 2},
      {"started again", Call::Start, 2, 0},
      {"started again: a frame", Call::Frame, 3, 1},
  };
  ASSERT_TRUE(OpenSurface(32, 32));
  SaverStart start;
  start.drawingArea = DrawingArea{0, 0, 32, 32};
  for (const Case& c : cases) {
    switch (c.call) {
      case Call::Start:
        // A failed start ends the test, as every later row would be judged from the wrong state.
        ASSERT_TRUE(StartSaver(start)) << c.state;
        break;
      case Call::Frame:
        Paint(1);
        break;
      case Call::Stop:
        StopSaver();
        break;
    }
    // Checked after every call, not just after frames, so a start or stop that swapped buffers
    // itself would show up too.
    EXPECT_EQ(swapCounter.swaps, c.swaps) << c.state;
    EXPECT_EQ(gFrameDriver.loadingStage, c.stage) << c.state;
  }
}

}  // namespace
