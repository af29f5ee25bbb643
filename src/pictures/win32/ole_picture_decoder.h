// The Windows picture decoder: OLE's picture service (OleLoadPicture over a stream on the bytes,
// IPicture::Render into a 32-bit section bitmap).
#pragma once

#ifndef _WIN32
#error "pictures/win32/ole_picture_decoder.h is for the Windows program only"
#endif

#include "common/platform.h"

// Only the three formats of picture_header.h reach the service (it would also take icons and
// metafiles). The service decodes at full size, so a reduced size is not used. The service
// ignores a JPEG's Exif orientation: it is read from the bytes (pictures/exif_orientation.h) and
// applied here, to the natural size and to the rendering's pixels. The natural size is the
// HIMETRIC extent at the screen's logical resolution. Rendering stretches with halftoning;
// transparent parts keep the bitmap's black.
class OlePictureDecoder : public PictureDecoder {
 public:
  std::unique_ptr<DecodedPicture> Decode(const uint8_t* data, size_t size,
                                         int32_t reducedSide) override;
};
