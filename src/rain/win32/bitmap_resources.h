// Resources of the Windows program: the module's BITMAP resources and its built-in pictures, the
// JPEG files stored as resources of the custom type "IPIC".
#pragma once

#ifndef _WIN32
#error "rain/win32/bitmap_resources.h is for the Windows program only"
#endif

#include <cstdint>
#include <vector>

#include "common/platform.h"
#include "common/win32/windows_api.h"

constexpr const char* kPictureResourceType = "IPIC";

// Loads the bitmap of the id from module (the running program when null) and reads it as 32-bit
// top-down rows, giving the colours GetPixel would give on a memory DC holding the bitmap.
// False when the module has no such bitmap or its bits cannot be read.
// ReadPictureBytes copies the "IPIC" resource of the id (1..65535) out of module; false when the
// module has none or it is empty.
class ModuleBitmapResources : public Resources {
 public:
  explicit ModuleBitmapResources(HMODULE module = nullptr) : module_(module) {}
  bool ReadBitmap(int id, BitmapPixels* out) override;
  bool ReadPictureBytes(int id, std::vector<uint8_t>* out) override;

 private:
  HMODULE module_;
};
