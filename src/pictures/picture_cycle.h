// The timed picture shows and the grid the rain samples them into.
#pragma once

struct PictureCycle {
  bool showing = false;  // a picture is being shown
  float timer = 0.0f;
  bool strandsAlive = false;
  float fade = 0.0f;
};

extern PictureCycle gPictureCycle;
