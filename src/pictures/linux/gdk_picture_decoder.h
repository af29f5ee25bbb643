// The Linux picture decoder: GdkPixbuf's JPEG, GIF and BMP loaders, fed from memory.
#pragma once

#ifdef _WIN32
#error "pictures/linux/gdk_picture_decoder.h is for the Linux program only"
#endif

#include "common/platform.h"

// Only the three formats of picture_header.h reach a loader, each its own by name (never by
// guessing), and a declared size is checked again when the loader reports it, before it
// allocates. A JPEG asked for a reduced size is decoded at a fraction of its size (the loader's
// DCT scaling). An animated GIF gives its first frame. A JPEG's Exif orientation is applied
// (pictures/exif_orientation.h), as the loader reads it. The natural size is the file's own
// pixel size, turned with the picture, the HIMETRIC extent that of a 96-dpi screen. Rendering
// scales bilinearly and lays transparent pixels over black. A file that the loader reports as
// broken does not decode, even when part of an image came out.
class GdkPictureDecoder : public PictureDecoder {
 public:
  std::unique_ptr<DecodedPicture> Decode(const uint8_t* data, size_t size,
                                         int32_t reducedSide) override;
};
