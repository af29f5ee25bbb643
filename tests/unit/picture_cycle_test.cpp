// The picture cycle driven frame by frame over the fakes: when shows start and end, where the
// pictures come from, how the grid is sized and filled, captions and failures.
#include "pictures/picture_cycle.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include "common/frame_times.h"
#include "overlay/decoding_message.h"
#include "pictures/picture_catalogue.h"
#include "pictures/picture_loader.h"
#include "pictures/picture_source.h"
#include "settings/run_options.h"
#include "unit/fakes.h"
#include "unit/rain_fixture.h"

namespace {

// Captions and picture errors are drawn in the colour the cycle is given.
constexpr ColorF kTextColor{0.25f, 0.5f, 0.75f, 1.0f};

std::string MessageText() { return std::string(gDecodingMessage.text, gDecodingMessage.length); }

struct ShowStart {
  double time;
  bool fromFolder;
  int catalogueIndex;
  std::string caption;  // the decoding message started with it, "" for none
};

class PictureCycleTest : public RainTest {
 protected:
  void SetUp() override {
    RainTest::SetUp();
    for (int id = kFirstPictureId; id <= kLastPictureId; ++id) {
      if (id != kMissingPictureId) resources.pictures[id] = pictures.Add(300, 200, 0x10000u * id);
    }
    gPlatform.resources = &resources;
    gSettings.picturePath = std::string("/pictures/");
    files.folders[gSettings.picturePath] = {"holiday.jpg"};
    files.contents[gSettings.picturePath + "holiday.jpg"] = pictures.AddPattern(
        400, 250, [](int32_t x, int32_t y) { return static_cast<uint32_t>((x << 12) | y); });
    gFrameTimes.sceneTime = 0.0;
    starts.clear();
    lastShowing = -1000.0;
    strandsAlive = false;
    drain = 0.0;
    mouseFrom = mouseTo = -1.0;
  }
  void TearDown() override {
    ReleasePictureGrid();
    ReleasePicture();
    RainTest::TearDown();
  }

  // What SetUpRain does for pictures: the first one chosen and sampled at once.
  void StartCycle() {
    ChooseNextPicture(kTextColor);
    SamplePicture(true);
  }

  // One frame as UpdateField runs the cycle. Picture strands are alive while a show runs and
  // for `drain` seconds after it; the mouse turns the scene from mouseFrom to mouseTo.
  void Frame(double dt) {
    gFrameTimes.frameStep = dt;
    gFrameTimes.sceneTime += dt;
    const double t = gFrameTimes.sceneTime;
    const bool wasShowing = gPictureCycle.showing;
    gDecodingMessage.active = false;
    StepPictureCycle(PictureStep{dt, t, t >= mouseFrom && t < mouseTo, strandsAlive, kTextColor});
    if (gPictureCycle.showing && !wasShowing) {
      starts.push_back({t, gPictureCycle.fromFolder, gPictureCycle.catalogueIndex,
                        gDecodingMessage.active ? MessageText() : ""});
    }
    if (gPictureCycle.showing) lastShowing = t;
    strandsAlive = gPictureCycle.showing || t - lastShowing < drain;
    SamplePicture(dt >= 0.095);
  }
  void RunUntil(double seconds, double dt) {
    while (gFrameTimes.sceneTime < seconds) Frame(dt);
  }

  FakeResources resources;  // every built-in picture: 300 x 200, one colour each
  std::vector<ShowStart> starts;
  double lastShowing = -1000.0;
  bool strandsAlive = false;  // after the strand updates of the frame before
  double drain = 0.0;
  double mouseFrom = -1.0;
  double mouseTo = -1.0;
};

TEST_F(PictureCycleTest, WhenShowsStartFromOneTable) {
  constexpr double kFps30 = 1.0 / 30.0;
  constexpr double kFill = 200.0 / 30.0;  // 200 rows, one a frame
  struct Case {
    const char* name;
    int picDelay;
    double dt;
    double mouseFrom, mouseTo;
    double drain;
    bool showMyPics, showOnlyMyPics;
    double firstShow, secondShow;  // seconds of frame time, within three frames
    bool fromFolder;               // both shows
  };
  const Case cases[] = {
      {"the first show comes at 20 s, later ones PicDelay after the grid", 60, kFps30, -1, -1, 0,
       false, false, 20.0, 20.0 + 30 + kFill + 60, false},
      {"PicDelay 0: the next show on the frame after the grid is complete", 0, kFps30, -1, -1, 0,
       false, false, 20.0, 20.0 + 30 + kFill, false},
      {"a due show waits for the mouse to let go", 10, kFps30, 15, 27.5, 0, false, false, 27.5,
       27.5 + 30 + kFill + 10, false},
      {"the next picture waits for the picture strands to drain", 10, kFps30, -1, -1, 8, false,
       false, 20.0, 20.0 + 30 + 8 + kFill + 10, false},
      {"a slow frame fills the grid at once", 10, 0.1, -1, -1, 0, false, false, 20.0,
       20.0 + 30 + 10, false},
      {"Show Only My Pics: every picture from the folder", 10, kFps30, -1, -1, 0, true, true, 20.0,
       20.0 + 30 + 187.0 / 30 + 10, true},
      {"Show Only My Pics without Show My Pics: every picture built in", 10, kFps30, -1, -1, 0,
       false, true, 20.0, 20.0 + 30 + kFill + 10, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    gSettings.picDelay = c.picDelay;
    gRunOptions.showMyPics = c.showMyPics;
    gSettings.showOnlyMyPics = c.showOnlyMyPics;
    mouseFrom = c.mouseFrom;
    mouseTo = c.mouseTo;
    drain = c.drain;
    StartCycle();
    ASSERT_TRUE(gPictureGrid.complete);
    RunUntil(c.secondShow + 1.0, c.dt);
    ASSERT_EQ(starts.size(), 2u);
    const double slack = 3 * c.dt;
    EXPECT_NEAR(starts[0].time, c.firstShow, slack);
    EXPECT_NEAR(starts[1].time, c.secondShow, slack);
    for (const ShowStart& s : starts) EXPECT_EQ(s.fromFolder, c.fromFolder);
  }
}

TEST_F(PictureCycleTest, AShowLasts30SecondsAndItsTrueColoursComeInAfter5) {
  gSettings.picDelay = 10;
  StartCycle();
  RunUntil(20.0, 0.1);
  ASSERT_TRUE(gPictureCycle.showing);
  RunUntil(24.5, 0.1);
  EXPECT_EQ(gPictureCycle.fade, 0.0f);  // the first 5 s show brightness only
  RunUntil(49.9, 0.1);
  EXPECT_TRUE(gPictureCycle.showing);
  EXPECT_GT(gPictureCycle.fade, 0.99f);
  RunUntil(50.2, 0.1);
  EXPECT_FALSE(gPictureCycle.showing);
  drain = 1000.0;  // strands stay: the fade still falls back
  RunUntil(54.3, 0.1);
  EXPECT_EQ(gPictureCycle.fade, 0.0f);
  EXPECT_FALSE(gPictureCycle.showing);
}

TEST_F(PictureCycleTest, TheWobbleSwingsAboutThePictureMiddle) {
  StartCycle();
  RunUntil(20.0, 0.1);
  double minColumn = 1e9, maxColumn = -1e9, minRow = 1e9, maxRow = -1e9;
  while (gFrameTimes.sceneTime < 45.0) {
    Frame(0.1);
    minColumn = std::min<double>(minColumn, gPictureCycle.wobble[0]);
    maxColumn = std::max<double>(maxColumn, gPictureCycle.wobble[0]);
    minRow = std::min<double>(minRow, gPictureCycle.wobble[1]);
    maxRow = std::max<double>(maxRow, gPictureCycle.wobble[1]);
  }
  EXPECT_GE(gPictureCycle.wobblePeriod[0], 3.0f);
  EXPECT_LT(gPictureCycle.wobblePeriod[0], 13.0f);
  EXPECT_GE(gPictureCycle.wobblePeriod[1], 5.0f);
  EXPECT_LT(gPictureCycle.wobblePeriod[1], 15.0f);
  // 300 columns: 150 +- 75; 200 rows: -(100 -+ 80).
  EXPECT_NEAR(minColumn, 75.0, 1.0);
  EXPECT_NEAR(maxColumn, 225.0, 1.0);
  EXPECT_NEAR(minRow, -180.0, 1.0);
  EXPECT_NEAR(maxRow, -20.0, 1.0);
}

TEST_F(PictureCycleTest, GridSizeFollowsPictureScale) {
  struct Case {
    int pictureScale;
    bool fromFolder;
    int32_t columns, rows;
  };
  const Case cases[] = {
      {100, false, 300, 200},  // the built-in 300 x 200 at its natural size
      {150, false, 200, 133},
      {300, false, 100, 66},
      {100, true, 300, 187},  // the folder's 400 x 250 fitted to 300
  };
  for (const Case& c : cases) {
    ReleasePictureGrid();
    gSettings.pictureScale = c.pictureScale;
    gRunOptions.showMyPics = c.fromFolder;
    gSettings.showOnlyMyPics = c.fromFolder;
    ChooseNextPicture(kTextColor);
    EXPECT_EQ(gPictureGrid.columns, c.columns) << c.pictureScale;
    EXPECT_EQ(gPictureGrid.rows, c.rows) << c.pictureScale;
    EXPECT_FLOAT_EQ(gPictureGrid.sampleStep, c.pictureScale / 100.0f);
    EXPECT_FALSE(gPictureGrid.complete);
    SamplePicture(true);
    EXPECT_TRUE(gPictureGrid.complete);
  }
}

// Pictures of extreme shape keep at least one pixel and one cell on their short side, so they
// show as a strip instead of failing as broken or giving an empty grid.
TEST_F(PictureCycleTest, ExtremeShapesKeepOnePixelAndOneCellAcross) {
  struct Case {
    int32_t width, height;
    bool fromFolder;
    int pictureScale;
    int32_t fittedWidth, fittedHeight, columns, rows;
  };
  const Case cases[] = {
      {600, 1, true, 100, 300, 1, 300, 1},
      {600, 1, true, 300, 300, 1, 100, 1},
      {32768, 8, true, 100, 300, 1, 300, 1},
      {4, 1026, true, 300, 1, 300, 1, 100},
      {1, 1, true, 300, 300, 300, 100, 100},
      {1, 600, false, 300, 1, 600, 1, 200},  // a built-in picture keeps its natural size
      {2, 2, false, 300, 2, 2, 1, 1},
  };
  for (const Case& c : cases) {
    const std::string what = std::to_string(c.width) + " x " + std::to_string(c.height) +
                             (c.fromFolder ? " from the folder at " : " built in at ") +
                             std::to_string(c.pictureScale);
    ReleasePictureGrid();
    files.contents[gSettings.picturePath + "holiday.jpg"] = pictures.Add(c.width, c.height, 0xFF);
    for (int id = kFirstPictureId; id <= kLastPictureId; ++id) {
      if (id != kMissingPictureId) resources.pictures[id] = pictures.Add(c.width, c.height, 0xFF);
    }
    gSettings.pictureScale = c.pictureScale;
    gRunOptions.showMyPics = c.fromFolder;
    gSettings.showOnlyMyPics = c.fromFolder;
    ChooseNextPicture(kTextColor);
    EXPECT_TRUE(gRunOptions.wantPics) << what;
    EXPECT_EQ(gRunOptions.showMyPics, c.fromFolder) << what;
    EXPECT_EQ(gPictureSource.pixelWidth, c.fittedWidth) << what;
    EXPECT_EQ(gPictureSource.pixelHeight, c.fittedHeight) << what;
    EXPECT_EQ(gPictureGrid.columns, c.columns) << what;
    EXPECT_EQ(gPictureGrid.rows, c.rows) << what;
    SamplePicture(true);
    ASSERT_TRUE(gPictureGrid.complete) << what;
    EXPECT_FLOAT_EQ(gPictureGrid.cells[0].b, 1.0f) << what;  // the picture's blue, sampled
  }
}

TEST_F(PictureCycleTest, SamplingTakesOneRowAFrameFromTheTopAndThenReleasesThePicture) {
  gRunOptions.showMyPics = 1;
  gSettings.showOnlyMyPics = 1;
  gSettings.pictureScale = 150;
  ChooseNextPicture(kTextColor);
  ASSERT_EQ(gPictureGrid.rows, 124);  // 187 / 1.5
  for (int frame = 1; frame < 124; ++frame) {
    SamplePicture(false);
    ASSERT_FALSE(gPictureGrid.complete) << frame;
    ASSERT_EQ(gPictureGrid.nextRow, frame);
    ASSERT_NE(gPictureSource.picture, nullptr);
  }
  EXPECT_EQ(gPictureCycle.timer, 20.0f);  // a frame's step does not run the timer meanwhile
  SamplePicture(false);
  EXPECT_TRUE(gPictureGrid.complete);
  EXPECT_EQ(gPictureSource.picture, nullptr);
  EXPECT_EQ(gPictureSource.pixels, nullptr);
  // Cell (c, r) holds the rendering's pixel (trunc(1.5 c), trunc(1.5 r)): the fake's pattern
  // names the 400 x 250 picture's own pixel, top row first.
  for (int r : {0, 1, 77, 123}) {
    for (int c : {0, 3, 199}) {
      const PictureCell& cell = gPictureGrid.cells[r * gPictureGrid.columns + c];
      const int px = static_cast<int>(1.5f * c) * 400 / 300;
      const int py = static_cast<int>(1.5f * r) * 250 / 187;
      const uint32_t want = static_cast<uint32_t>((px << 12) | py);
      EXPECT_FLOAT_EQ(cell.r, ((want >> 16) & 0xFF) / 255.0f) << c << ", " << r;
      EXPECT_FLOAT_EQ(cell.g, ((want >> 8) & 0xFF) / 255.0f) << c << ", " << r;
      EXPECT_FLOAT_EQ(cell.b, (want & 0xFF) / 255.0f) << c << ", " << r;
      EXPECT_FLOAT_EQ(cell.brightness, (cell.r + cell.g + cell.b) / 3.0f);
    }
  }
  SamplePicture(false);  // complete: nothing more
  EXPECT_TRUE(gPictureGrid.complete);
}

TEST_F(PictureCycleTest, NothingHappensWithPicturesOff) {
  gRunOptions.wantPics = 0;
  ChooseNextPicture(kTextColor);
  EXPECT_EQ(gPictureGrid.cells, nullptr);
  EXPECT_EQ(pictures.decodes, 0);
  gRunOptions.wantPics = 1;
  ChooseNextPicture(kTextColor);
  gRunOptions.wantPics = 0;
  SamplePicture(true);
  EXPECT_FALSE(gPictureGrid.complete);
  ChooseNextPicture(kTextColor);  // and none while a grid is still being filled
  EXPECT_EQ(pictures.decodes, 1);
}

TEST_F(PictureCycleTest, TheSameCatalogueEntryNeverComesTwiceInARow) {
  std::set<int> seen;
  int previous = -1;
  for (int i = 0; i < 400; ++i) {
    ChooseNextPicture(kTextColor);
    SamplePicture(true);
    ASSERT_NE(gPictureCycle.catalogueIndex, previous);
    EXPECT_EQ(gPictureCycle.previousIndex, previous);
    previous = gPictureCycle.catalogueIndex;
    seen.insert(previous);
  }
  EXPECT_EQ(seen.size(), 50u);
}

TEST_F(PictureCycleTest, CaptionsBuiltInAlwaysAndFileNamesOnlyWhenAskedFor) {
  struct Case {
    bool fromFolder;
    bool filenameCaptions;
    bool captionShown;
  };
  const Case cases[] = {
      {false, false, true}, {false, true, true}, {true, true, true}, {true, false, false}};
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    gRunOptions.showMyPics = c.fromFolder;
    gSettings.showOnlyMyPics = 1;
    gSettings.filenameCaptions = c.filenameCaptions;
    StartCycle();
    RunUntil(20.2, 0.1);
    ASSERT_EQ(starts.size(), 1u);
    const std::string want = !c.captionShown ? ""
                             : c.fromFolder  ? "holiday"
                                             : PictureCatalogue[starts[0].catalogueIndex].caption;
    EXPECT_EQ(starts[0].caption, want) << c.fromFolder << c.filenameCaptions;
    if (c.captionShown) {
      EXPECT_EQ(gDecodingMessage.holdTime, 30.0f);
      EXPECT_EQ(gDecodingMessage.glyphSize, 32.0f);
      EXPECT_EQ(gDecodingMessage.color.x, kTextColor.r);
      EXPECT_EQ(gDecodingMessage.color.z, kTextColor.b);
    }
  }
}

TEST_F(PictureCycleTest, AFolderPictureThatFailsSwitchesOwnPicturesOffAndTheShowGoesOn) {
  gSettings.showMyPics = 1;
  gRunOptions.showMyPics = 1;
  gSettings.showOnlyMyPics = 1;
  gSettings.picDelay = 5;
  files.contents[gSettings.picturePath + "holiday.jpg"] = std::vector<uint8_t>{'b', 'a', 'd'};
  StartCycle();
  EXPECT_EQ(MessageText(), "Error loading picture file!");
  EXPECT_EQ(gDecodingMessage.holdTime, 30.0f);
  EXPECT_FALSE(gRunOptions.showMyPics);
  EXPECT_EQ(gSettings.showMyPics, 1);  // only the run's switch: a save would keep it on
  EXPECT_TRUE(gRunOptions.wantPics);
  EXPECT_TRUE(gPictureGrid.complete);
  EXPECT_EQ(gPictureGrid.cells, nullptr);
  EXPECT_EQ(gPictureGrid.columns, 0);
  // The show still comes, with no picture colours and the name as it was, extension and all.
  RunUntil(20.2, 0.1);
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_TRUE(starts[0].fromFolder);
  EXPECT_EQ(starts[0].caption, "holiday.jpg");
  EXPECT_EQ(gPictureGrid.cells, nullptr);
  // The next one comes from the catalogue.
  RunUntil(57.0, 0.1);
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_FALSE(starts[1].fromFolder);
  EXPECT_NE(gPictureGrid.cells, nullptr);
}

TEST_F(PictureCycleTest, AnEmptyFolderFailsTheSameWay) {
  gRunOptions.showMyPics = 1;
  gSettings.showOnlyMyPics = 1;
  files.folders[gSettings.picturePath] = {};
  StartCycle();
  EXPECT_EQ(MessageText(), "Error loading picture file!");
  EXPECT_FALSE(gRunOptions.showMyPics);
}

TEST_F(PictureCycleTest, ABuiltInPictureThatFailsSwitchesPicturesOff) {
  resources.pictures.clear();
  StartCycle();
  EXPECT_EQ(MessageText(), "Error loading picture!");
  EXPECT_FALSE(gRunOptions.wantPics);
  EXPECT_EQ(gSettings.wantPics, 1);
  EXPECT_TRUE(gPictureGrid.complete);
  EXPECT_EQ(gPictureGrid.cells, nullptr);
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(PictureCycleTest, APictureThatCannotBeRenderedFailsAsALoadWould) {
  pictures.renderFails = true;
  StartCycle();
  EXPECT_EQ(MessageText(), "Error loading picture!");
  EXPECT_FALSE(gRunOptions.wantPics);
  EXPECT_EQ(gPictureSource.picture, nullptr);
}

// A folder whose reads wait until the test opens the gate, as a hung network share would.
class GatedFiles : public FakeFiles {
 public:
  bool ReadFileBytes(const std::string& path, size_t maxBytes, std::vector<uint8_t>* out) override {
    std::unique_lock<std::mutex> lock(mutex_);
    ++reads_;
    entered_.notify_all();
    opened_.wait(lock, [this] { return open_; });
    lock.unlock();
    return FakeFiles::ReadFileBytes(path, maxBytes, out);
  }
  void Open() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    opened_.notify_all();
  }
  int Reads() {
    std::lock_guard<std::mutex> lock(mutex_);
    return reads_;
  }
  // Real time, not frames, until the loader's thread waits in its read.
  bool WaitForReads(int n) {
    std::unique_lock<std::mutex> lock(mutex_);
    return entered_.wait_for(lock, std::chrono::seconds(5), [&] { return reads_ >= n; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  std::condition_variable entered_;
  bool open_ = false;
  int reads_ = 0;
};

// The cycle with folder pictures loaded on the loader's thread, over a gated folder. Every load
// a frame saw is waited out before the fakes go.
class OffThreadPictureTest : public PictureCycleTest {
 protected:
  void SetUp() override {
    PictureCycleTest::SetUp();
    gated.folders = files.folders;
    gated.contents = files.contents;
    gPlatform.files = &gated;
    gPictureCycle.loadOffThread = true;
    gRunOptions.showMyPics = 1;
    gSettings.showOnlyMyPics = 1;
    gSettings.picDelay = 5;
  }
  void TearDown() override {
    gated.Open();
    for (const auto& load : loads) EXPECT_TRUE(WaitUntilFinished(*load));
    loads.clear();
    PictureCycleTest::TearDown();
  }
  void Step(double dt) {
    if (gPictureCycle.load != nullptr) loads.insert(gPictureCycle.load);
    Frame(dt);
    if (gPictureCycle.load != nullptr) loads.insert(gPictureCycle.load);
  }
  void StepUntil(double seconds, double dt) {
    while (gFrameTimes.sceneTime < seconds) Step(dt);
  }
  // Real time, not frames: the loader's thread is not scripted.
  static bool WaitUntilFinished(FolderPictureLoad& load) {
    for (int i = 0; i < 500 && !load.Finished(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return load.Finished();
  }
  void OpenAndWait() {
    gated.Open();
    ASSERT_NE(gPictureCycle.load, nullptr);
    ASSERT_TRUE(WaitUntilFinished(*gPictureCycle.load));
  }

  GatedFiles gated;
  std::set<std::shared_ptr<FolderPictureLoad>> loads;
};

TEST_F(OffThreadPictureTest, AFolderPictureIsTakenUpByAFrameAndADueShowWaitsForIt) {
  gSettings.picDelay = 0;
  StartCycle();
  Step(0.1);
  ASSERT_NE(gPictureCycle.load, nullptr);  // asked for, not there: frames go on
  EXPECT_TRUE(gPictureGrid.complete);
  EXPECT_EQ(gPictureGrid.cells, nullptr);
  // Past the first show's 20 s the show is due but waits with the timer held at 0.
  gPictureCycle.timer = 0.05f;
  for (int i = 0; i < 15; ++i) Step(0.1);
  EXPECT_TRUE(starts.empty());
  EXPECT_EQ(gPictureCycle.timer, 0.0f);
  OpenAndWait();
  Step(0.1);  // taken up: the grid of the folder's 400 x 250 fitted to 300 x 187
  EXPECT_EQ(gPictureCycle.load, nullptr);
  EXPECT_EQ(gPictureGrid.columns, 300);
  EXPECT_EQ(gPictureGrid.rows, 187);
  EXPECT_EQ(gPictureCycle.fileName, "holiday");
  StepUntil(gFrameTimes.sceneTime + 0.5, 0.1);
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_TRUE(starts[0].fromFolder);
  EXPECT_TRUE(gRunOptions.showMyPics);
}

TEST_F(OffThreadPictureTest, AMissedDeadlineServesABuiltInPictureAndTheLateOneIsDropped) {
  StartCycle();
  ASSERT_TRUE(gated.WaitForReads(1));
  StepUntil(kFolderPictureDeadline - 0.15, 0.1);
  ASSERT_NE(gPictureCycle.load, nullptr);
  EXPECT_EQ(gPictureGrid.cells, nullptr);
  Step(0.1);
  Step(0.1);
  // Given up without an error: a built-in picture is sampled for this turn, the folder stays on.
  EXPECT_NE(gPictureGrid.cells, nullptr);
  EXPECT_FALSE(gDecodingMessage.active);
  EXPECT_TRUE(gRunOptions.showMyPics);
  const int decodes = pictures.decodes;
  const std::shared_ptr<FolderPictureLoad> late = gPictureCycle.load;
  ASSERT_NE(late, nullptr);
  // While that thread still waits, the next turn is built in too, and no second one starts.
  StepUntil(20.0 + 30 + 8, 0.1);
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_FALSE(starts[0].fromFolder);
  EXPECT_FALSE(starts[1].fromFolder);
  EXPECT_EQ(gated.Reads(), 1);
  EXPECT_EQ(gPictureCycle.load, late);
  // The late read comes back: nothing of it is decoded or shown.
  OpenAndWait();
  FolderPicture leftOver;
  EXPECT_TRUE(late->Take(&leftOver));
  EXPECT_EQ(leftOver.picture, nullptr);
  Step(0.1);
  EXPECT_EQ(gPictureCycle.load, nullptr);
  EXPECT_FALSE(gPictureCycle.fromFolder);
  EXPECT_EQ(pictures.decodes, decodes + 1);  // the second built-in one only
  // The turn after asks the folder again, and this time it answers.
  while (gPictureCycle.load == nullptr && gFrameTimes.sceneTime < 100.0) Step(0.1);
  ASSERT_NE(gPictureCycle.load, nullptr);
  ASSERT_TRUE(WaitUntilFinished(*gPictureCycle.load));
  StepUntil(gFrameTimes.sceneTime + 6.0, 0.1);
  ASSERT_EQ(starts.size(), 3u);
  EXPECT_TRUE(starts[2].fromFolder);
  EXPECT_EQ(gated.Reads(), 2);
}

TEST_F(OffThreadPictureTest, AFolderPictureThatFailsOnTheThreadFailsAsItWouldAtOnce) {
  struct Case {
    const char* name;
    std::vector<std::string> folder;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"a file that is no picture", {"holiday.jpg"}, {'b', 'a', 'd'}},
      {"an unreadable file", {"holiday.jpg"}, {}},
      {"an empty folder", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    gated.folders[gSettings.picturePath] = c.folder;
    gated.contents[gSettings.picturePath + "holiday.jpg"] = c.bytes;
    StartCycle();
    if (!c.folder.empty()) OpenAndWait();
    ASSERT_NE(gPictureCycle.load, nullptr);
    ASSERT_TRUE(WaitUntilFinished(*gPictureCycle.load));
    Step(0.1);
    EXPECT_EQ(MessageText(), "Error loading picture file!");
    EXPECT_FALSE(gRunOptions.showMyPics);
    EXPECT_EQ(gPictureGrid.cells, nullptr);
  }
}

TEST_F(OffThreadPictureTest, AnAbandonedLoadKeepsNothingAndNeverDecodes) {
  StartCycle();
  const std::shared_ptr<FolderPictureLoad> load = gPictureCycle.load;
  ASSERT_NE(load, nullptr);
  ASSERT_TRUE(gated.WaitForReads(1));
  AbandonFolderPicture();  // as StopSaver does, with the read still waiting
  EXPECT_EQ(gPictureCycle.load, nullptr);
  gated.Open();
  ASSERT_TRUE(WaitUntilFinished(*load));
  FolderPicture result;
  EXPECT_TRUE(load->Take(&result));
  EXPECT_EQ(result.picture, nullptr);
  EXPECT_EQ(pictures.decodes, 0);
}

}  // namespace
