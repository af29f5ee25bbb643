// The timed picture shows and the grid the rain samples them into.
//
// The cycle, in seconds of frameStep: the grid of the next picture fills (one row a frame, the
// rest at once on a frame of 0.095 s or more); then timer runs down from "PicDelay" (20 for the
// first picture) to 0; the show runs from 0 to -30, strands spawned meanwhile being picture
// strands, the true colours coming in below -5 (fade rises by a quarter of what is left each
// second); after -30 fade falls by 0.25 a second and, once no picture strand is left, the next
// picture is chosen. While the mouse turns the scene a due show waits with timer held at 0.
// Nothing runs while "WantPics" is off.
//
// With loadOffThread a folder picture is picked, read and decoded on a thread of its own
// (pictures/picture_loader.h) and taken up by the first frame that finds it there; a due show
// waits for it. One that is not there 2 s of frames after it was asked for is given up, and a
// built-in picture serves this turn (no error: the folder may answer next time); while that
// thread is still busy, every turn is a built-in one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "common/color.h"

class FolderPictureLoad;  // pictures/picture_loader.h

struct PictureCycle {
  float timer = 20.0f;                   // > 0 waiting, 0..-30 showing, below -30 the show is over
  bool showing = false;                  // strands spawned now become picture strands
  float fade = 0.0f;                     // 0 brightness-tinted .. 1 the picture's own colours
  float wobble[2] = {0.0f, 0.0f};        // column offset, row offset among the strands
  float wobblePeriod[2] = {0.0f, 0.0f};  // half-periods of the two swings, seconds
  bool fromFolder = false;               // the current picture came from the user's folder
  int32_t catalogueIndex = -1;           // catalogue entry of the current built-in picture
  int32_t previousIndex = -1;            // and of the one before it
  std::string fileName;  // the chosen folder file; after a load, without its extension
  // Folder pictures load off the frame thread (the programs); tests and the render command load
  // them at once, so that their frames never depend on a thread's timing.
  bool loadOffThread = false;
  std::shared_ptr<FolderPictureLoad> load;  // the folder load in flight; null: none
  bool loadGivenUp = false;                 // it missed its deadline; kept until it ends
  double loadWaited = 0.0;                  // seconds of frames it has been waited for
};

// How long a folder picture on its way off the frame thread is waited for, seconds of frames.
constexpr double kFolderPictureDeadline = 2.0;

extern PictureCycle& gPictureCycle;  // the running scene's (a member of gScene, host/scene.h)

// One colour cell of the sampled picture; brightness = (r + g + b) / 3, all 0..1.
struct PictureCell {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float brightness = 0.0f;
};

// The cell of column c and row r is cells[r * columns + c]; row 0 is the picture's top row.
// No cells (null) means no picture colours.
struct PictureGrid {
  PictureCell* cells = nullptr;  // room for (columns + 1) x (rows + 1)
  int32_t columns = 0;
  int32_t rows = 0;
  float sampleStep = 1.0f;  // picture pixels a cell: "PictureScale" / 100
  int32_t nextColumn = 0;   // sampling counters
  int32_t nextRow = 0;
  bool complete = true;  // sampled, and the picture released
};

extern PictureGrid& gPictureGrid;  // the running scene's (a member of gScene, host/scene.h)

// What a frame of the cycle reads.
struct PictureStep {
  double dt = 0.0;            // frameStep, seconds
  double sceneTime = 0.0;     // seconds; the wobble's clock
  bool mouseActive = false;   // the mouse turns the scene: a due show waits
  bool strandsAlive = false;  // a picture strand was in play after the last strand updates
  ColorF textColor;           // captions and picture errors: the highlight colour
};

// One frame of the cycle (timer, wobble, fade, the end of a show and the next choice, the start
// of a show with its caption). Run by UpdateField before the strands move, only with
// "WantPics" on.
void StepPictureCycle(const PictureStep& step);

// Picks, loads, sizes and renders the next picture and prepares an empty grid; nothing unless
// "WantPics" is on and the grid is complete. Folder or catalogue as "Show My Pics" and "Show
// Only My Pics" say (a coin toss when only the first is on). A folder picture that does not
// load shows "Error loading picture file!" and switches own pictures off for the run, leaving
// an empty complete grid; a built-in one that does not load shows "Error loading picture!"
// and switches pictures off (both messages in textColor). A grid that cannot be allocated is
// reported with ReportError ("Error allocating memory!").
void ChooseNextPicture(const ColorF& textColor);

// Fills the grid from the rendered picture: every row, or the next row. After the last row the
// picture is released and the grid is complete. Nothing unless "WantPics" is on and the grid
// is incomplete.
void SamplePicture(bool allRows);

// Frees the grid's cells; the grid is then empty and complete.
void ReleasePictureGrid();

// Seconds a calm run's picture takes to come in from the plain glyphs.
constexpr float kCalmPictureFadeIn = 5.0f;

// How far a calm run shows the picture's colours, by the cycle's timer: 0 before a show, rising
// evenly to 1 over the show's first kCalmPictureFadeIn seconds, 1 from then on.
float CalmPictureReveal(float timer);

// Gives up a folder picture still on its way (the saver stops): its thread keeps nothing.
void AbandonFolderPicture();
