// Resampling an RGB picture to another size by area averaging: each output pixel is the mean of
// the source area it covers, weighted by coverage. Downscaled text stays crisp and even (no
// dropped rows or columns); an upscale blends only along the edges between source pixels.
#pragma once

#include "common/platform.h"

// False, with out untouched, when either picture would be empty.
bool ScaleBitmapArea(const BitmapPixels& source, int width, int height, BitmapPixels* out);
