#include "pictures/picture_cycle.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

#include "common/math_constants.h"
#include "common/random.h"
#include "common/report_error.h"
#include "overlay/decoding_message.h"
#include "pictures/picture_catalogue.h"
#include "pictures/picture_loader.h"
#include "pictures/picture_source.h"
#include "settings/run_options.h"
#include "settings/saver_settings.h"

namespace {

constexpr float kShowLength = 30.0f;  // seconds of timer a show lasts
constexpr float kTrueColoursAt = -5.0f;
constexpr float kMessageHold = 30.0f;
constexpr float kMessageGlyphSize = 32.0f;

// Captions and picture errors, in the highlight colour.
void ShowPictureMessage(const char* text, const ColorF& c) {
  StartDecodingMessage(text, Vec3{c.r, c.g, c.b}, kMessageHold, kMessageGlyphSize);
}

void StartShow(const ColorF& textColor) {
  PictureCycle& c = gPictureCycle;
  c.showing = true;
  c.wobblePeriod[0] = static_cast<float>((Random() % 100 - 50) / 10.0 + 8.0);
  c.wobblePeriod[1] = static_cast<float>((Random() % 100 - 50) / 10.0 + 10.0);
  if (c.fromFolder) {
    if (gSettings.filenameCaptions) ShowPictureMessage(c.fileName.c_str(), textColor);
  } else if (c.catalogueIndex >= 0 && c.catalogueIndex < kPictureCatalogueSize) {
    ShowPictureMessage(PictureCatalogue[c.catalogueIndex].caption, textColor);
  }
}

// A source that fails says so and is switched off for the rest of the run: the folder leaves
// the catalogue, the catalogue leaves no pictures.
void SwitchSourceOff(bool fromFolder, const ColorF& textColor) {
  if (fromFolder) {
    ShowPictureMessage("Error loading picture file!", textColor);
    SwitchOffForRun(&RunOptions::showMyPics);
  } else {
    ShowPictureMessage("Error loading picture!", textColor);
    SwitchOffForRun(&RunOptions::wantPics);
  }
}

// A folder picture, loaded here or on the loader's thread, becomes the held one, fitted.
bool TakeUpFolderPicture(FolderPicture loaded) {
  PictureCycle& c = gPictureCycle;
  c.fromFolder = true;
  c.fileName = std::move(loaded.fileName);
  ReleasePicture();
  if (loaded.picture == nullptr) return false;
  gPictureSource.picture = loaded.picture.release();
  c.fileName.resize(c.fileName.size() >= 4 ? c.fileName.size() - 4 : 0);
  MeasurePicture();
  FitPicture(kFolderPictureSide);
  return true;
}

// The folder's next picture, loaded and fitted. With no file to pick, fileName keeps what it
// held and the load decides.
bool LoadFolderPicture() {
  FolderPictureRequest request;
  request.folder = gSettings.picturePath;
  request.previousName = gPictureCycle.fileName;
  return TakeUpFolderPicture(LoadFolderPictureNow(request));
}

// Asks the loader's thread for the folder's next picture. False when an earlier one that missed
// its deadline still runs or no thread starts: this turn is then a built-in one.
bool StartFolderPictureLoad() {
  PictureCycle& c = gPictureCycle;
  if (c.load != nullptr) {
    if (!c.load->Finished()) return false;
    c.load.reset();
  }
  FolderPictureRequest request;
  request.folder = gSettings.picturePath;
  request.previousName = c.fileName;
  request.draw = Random();
  c.load = FolderPictureLoad::Start(std::move(request));
  c.loadGivenUp = false;
  c.loadWaited = 0.0;
  return c.load != nullptr;
}

bool FolderPictureOnItsWay() {
  const PictureCycle& c = gPictureCycle;
  return c.load != nullptr && !c.loadGivenUp;
}

bool LoadBuiltInPicture() {
  PictureCycle& c = gPictureCycle;
  c.fromFolder = false;
  c.previousIndex = c.catalogueIndex;
  do {
    c.catalogueIndex = Random() % kPictureCatalogueSize;
  } while (c.catalogueIndex == c.previousIndex);
  if (!LoadPictureResource(PictureCatalogue[c.catalogueIndex].resourceId)) return false;
  MeasurePicture();
  return true;
}

void SampleCell(int32_t column, int32_t row) {
  PictureGrid& g = gPictureGrid;
  const PictureSource& p = gPictureSource;
  int32_t px = static_cast<int32_t>(g.sampleStep * column);
  int32_t py = static_cast<int32_t>(g.sampleStep * row);
  // The grid is never wider than the rendering; the clamp only guards the rounding.
  if (px >= p.pixelWidth) px = p.pixelWidth - 1;
  if (py >= p.pixelHeight) py = p.pixelHeight - 1;
  const uint8_t* bgrx = p.pixels + (static_cast<size_t>(py) * p.pixelWidth + px) * 4;
  PictureCell& cell = g.cells[row * g.columns + column];
  cell.r = static_cast<float>(bgrx[2] / 255.0);
  cell.g = static_cast<float>(bgrx[1] / 255.0);
  cell.b = static_cast<float>(bgrx[0] / 255.0);
  cell.brightness = (cell.r + cell.g + cell.b) / 3.0f;
}

void FinishSampling() {
  FreePictureBitmap();
  ReleasePicture();
  gPictureGrid.complete = true;
}

// The chosen picture (loaded or not) rendered, and its grid made ready to be sampled.
void PrepareChosenPicture(bool fromFolder, bool loaded, const ColorF& textColor) {
  PictureGrid& g = gPictureGrid;
  if (!loaded) {
    SwitchSourceOff(fromFolder, textColor);
    return;
  }
  g.sampleStep = static_cast<float>(ValueInRange(gSettings, &SaverSettings::pictureScale) / 100.0);
  if (!RenderPicture()) {
    // A picture that decodes but cannot be rendered fails as a load would.
    ReleasePicture();
    SwitchSourceOff(fromFolder, textColor);
    return;
  }
  const PictureSource& p = gPictureSource;
  // A strip narrower than a cell still gets one column (or row) of cells, as it has pixels.
  const int32_t columns = std::max<int32_t>(1, static_cast<int32_t>(p.pixelWidth / g.sampleStep));
  const int32_t rows = std::max<int32_t>(1, static_cast<int32_t>(p.pixelHeight / g.sampleStep));
  g.cells = new (std::nothrow) PictureCell[static_cast<size_t>(columns + 1) * (rows + 1)];
  if (g.cells == nullptr) {
    ReleasePicture();
    ReportError("Error allocating memory!");
    return;
  }
  g.columns = columns;
  g.rows = rows;
  g.nextColumn = 0;
  g.nextRow = 0;
  g.complete = false;
}

// A frame's look at the folder picture on its way: taken up when it is there, given up at the
// deadline (a built-in one serves instead), forgotten once a given-up load has ended.
void ReceiveFolderPicture(const PictureStep& step) {
  PictureCycle& c = gPictureCycle;
  if (c.load == nullptr) return;
  if (c.loadGivenUp) {
    if (c.load->Finished()) c.load.reset();
    return;
  }
  FolderPicture loaded;
  if (c.load->Take(&loaded)) {
    c.load.reset();
    if (!gRunOptions.wantPics || !gPictureGrid.complete) return;
    const bool ok = TakeUpFolderPicture(std::move(loaded));
    PrepareChosenPicture(true, ok, step.textColor);
    return;
  }
  c.loadWaited += step.dt;
  if (c.loadWaited < kFolderPictureDeadline) return;
  c.load->Abandon();
  c.loadGivenUp = true;
  if (!gRunOptions.wantPics || !gPictureGrid.complete) return;
  PrepareChosenPicture(false, LoadBuiltInPicture(), step.textColor);
}

}  // namespace

void StepPictureCycle(const PictureStep& step) {
  PictureCycle& c = gPictureCycle;
  const PictureGrid& g = gPictureGrid;
  const double dt = step.dt;
  const double t = step.sceneTime;

  ReceiveFolderPicture(step);
  if (g.complete) c.timer = static_cast<float>(c.timer - dt);
  if (step.strandsAlive && c.wobblePeriod[0] != 0.0f && c.wobblePeriod[1] != 0.0f) {
    c.wobble[0] = static_cast<float>(std::sin(t * kPi / c.wobblePeriod[0]) * g.columns * 0.25 +
                                     g.columns / 2.0);
    c.wobble[1] =
        static_cast<float>(-(g.rows / 2.0 - std::cos(t * kPi / c.wobblePeriod[1]) * g.rows * 0.4));
  }

  bool showGoesOn = false;
  if (c.showing) {
    if (c.timer < kTrueColoursAt) c.fade = static_cast<float>(c.fade + (1.0 - c.fade) * dt * 0.25);
    if (c.timer >= -kShowLength) {
      showGoesOn = true;
    } else {
      c.showing = false;
    }
  }
  if (!showGoesOn) {
    if (c.fade > 0.0f) {
      c.fade = static_cast<float>(c.fade - dt * 0.25);
      if (c.fade <= 0.0f) c.fade = 0.0f;
    }
    if (!step.strandsAlive && c.timer < -kShowLength) {
      ChooseNextPicture(step.textColor);
      c.timer = static_cast<float>(ValueInRange(gSettings, &SaverSettings::picDelay));
    }
  }

  if (c.timer < 0.0f && !c.showing && !step.strandsAlive) {
    if (step.mouseActive || FolderPictureOnItsWay()) {
      c.timer = 0.0f;  // the show waits for the mouse to let go, or for its picture
    } else {
      StartShow(step.textColor);
    }
  }
}

void ChooseNextPicture(const ColorF& textColor) {
  const RunOptions& run = gRunOptions;
  PictureGrid& g = gPictureGrid;
  if (!run.wantPics || !g.complete || FolderPictureOnItsWay()) return;
  ReleasePictureGrid();

  bool fromFolder = run.showMyPics && (gSettings.showOnlyMyPics || Random() % 2 == 0);
  if (fromFolder && gPictureCycle.loadOffThread) {
    if (StartFolderPictureLoad()) return;  // taken up by a later frame
    fromFolder = false;
  }
  PrepareChosenPicture(fromFolder, fromFolder ? LoadFolderPicture() : LoadBuiltInPicture(),
                       textColor);
}

void SamplePicture(bool allRows) {
  PictureGrid& g = gPictureGrid;
  if (!gRunOptions.wantPics || g.complete) return;
  if (g.cells == nullptr || gPictureSource.pixels == nullptr) {
    FinishSampling();
    return;
  }
  g.nextColumn = 0;
  if (allRows) {
    for (int32_t c = 0; c < g.columns; ++c) {
      g.nextRow = 0;
      for (int32_t r = 0; r < g.rows; ++r) SampleCell(c, r);
    }
    FinishSampling();
    return;
  }
  if (g.nextRow < g.rows) {
    for (int32_t c = 0; c < g.columns; ++c) SampleCell(c, g.nextRow);
  }
  ++g.nextRow;
  if (g.nextRow >= g.rows) FinishSampling();
}

void ReleasePictureGrid() {
  PictureGrid& g = gPictureGrid;
  delete[] g.cells;
  g.cells = nullptr;
  g.columns = 0;
  g.rows = 0;
  g.complete = true;
}

void AbandonFolderPicture() {
  PictureCycle& c = gPictureCycle;
  if (c.load != nullptr) c.load->Abandon();
  c.load.reset();
  c.loadGivenUp = false;
}

float CalmPictureReveal(float timer) {
  if (!(timer < 0.0f)) return 0.0f;
  return -timer >= kCalmPictureFadeIn ? 1.0f : -timer / kCalmPictureFadeIn;
}
