// The timed picture shows and the grid the rain samples them into.
#pragma once

#include <cstdint>

struct PictureCycle {
  bool showing = false;  // a picture is being shown
  float timer = 20.0f;   // seconds; the first show starts 20 s after the rain does
  bool strandsAlive = false;
  float fade = 0.0f;
  float wobble[2] = {0.0f, 0.0f};  // column offset, row offset of the picture among the strands
};

extern PictureCycle gPictureCycle;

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
  PictureCell* cells = nullptr;
  int32_t columns = 0;
  int32_t rows = 0;
};

extern PictureGrid gPictureGrid;

// Hooks run by the strand field; they do nothing until the picture subsystem is built.
void StepPictureCycle();          // one frame of the cycle
void ChooseNextPicture();         // picks, loads and sizes the next picture
void SamplePicture(bool allRows); // fills grid cells, all rows or one
void ReleasePictureGrid();        // frees the grid's cells
void ReleasePicture();            // releases the decoded picture
