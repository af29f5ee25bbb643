// Bitmap resources of the Windows program, read from the module's BITMAP resources.
#pragma once

#ifndef _WIN32
#error "rain/win32/bitmap_resources.h is for the Windows program only"
#endif

#include "host/win32/windows_api.h"

#include "common/platform.h"

// Loads the bitmap of the id from module (the running program when null) and reads it as 32-bit
// top-down rows, giving the colours GetPixel would give on a memory DC holding the bitmap.
// False when the module has no such bitmap or its bits cannot be read.
class ModuleBitmapResources : public Resources {
 public:
  explicit ModuleBitmapResources(HMODULE module = nullptr) : module_(module) {}
  bool ReadBitmap(int id, BitmapPixels* out) override;

 private:
  HMODULE module_;
};
