#include "pictures/win32/ole_picture_decoder.h"

// <windows.h> first: the OLE headers build on it.
#include <ole2.h>
#include <olectl.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "common/win32/dib_section.h"
#include "common/win32/windows_api.h"
#include "pictures/exif_orientation.h"
#include "pictures/picture_header.h"

namespace {

constexpr int kHimetricPerInch = 2540;

class OlePicture : public DecodedPicture {
 public:
  // orientation: the JPEG's Exif orientation (1..8), which the service does not apply.
  OlePicture(IPicture* picture, int orientation) : picture_(picture), orientation_(orientation) {}
  ~OlePicture() override { picture_->Release(); }
  OlePicture(const OlePicture&) = delete;
  OlePicture& operator=(const OlePicture&) = delete;

  void Measure(int32_t* himetricWidth, int32_t* himetricHeight, int32_t* pixelWidth,
               int32_t* pixelHeight) override {
    MeasureStored(himetricWidth, himetricHeight, pixelWidth, pixelHeight);
    if (OrientationSwapsSides(orientation_)) {
      std::swap(*himetricWidth, *himetricHeight);
      std::swap(*pixelWidth, *pixelHeight);
    }
  }

  bool Render(int32_t width, int32_t height, uint8_t* bgrx) override {
    if (width < 1 || height < 1) return false;
    // Rendered as stored, then laid the way up the orientation says.
    const bool swaps = OrientationSwapsSides(orientation_);
    const int32_t storedWidth = swaps ? height : width;
    const int32_t storedHeight = swaps ? width : height;
    OLE_XSIZE_HIMETRIC hmWidth = 0;
    OLE_YSIZE_HIMETRIC hmHeight = 0;
    picture_->get_Width(&hmWidth);
    picture_->get_Height(&hmHeight);
    HDC dc = CreateCompatibleDC(nullptr);
    if (dc == nullptr) return false;
    // Rows top-down, and the HIMETRIC source given from its top edge downward (its y axis runs
    // up): the picture lands upright with its top row first in memory. The other way round
    // (bottom-up rows, source from 0 upward) lands the top row first too, but Wine then
    // shifts the picture by one row.
    void* bits = nullptr;
    HBITMAP bitmap = CreateTopDownDibSection(dc, storedWidth, storedHeight, &bits);
    bool ok = false;
    if (bitmap != nullptr) {
      HGDIOBJ old = SelectObject(dc, bitmap);
      // Halftoning averages what a reduction drops; at the natural size or larger it would only
      // blur (Wine's blends neighbouring rows even at 1:1), so plain copying serves there.
      int32_t naturalWidth = 0, naturalHeight = 0, ignored = 0;
      MeasureStored(&ignored, &ignored, &naturalWidth, &naturalHeight);
      if (storedWidth < naturalWidth || storedHeight < naturalHeight) {
        SetStretchBltMode(dc, HALFTONE);
        SetBrushOrgEx(dc, 0, 0, nullptr);
      } else {
        SetStretchBltMode(dc, COLORONCOLOR);
      }
      ok = SUCCEEDED(picture_->Render(dc, 0, 0, storedWidth, storedHeight, 0, hmHeight, hmWidth,
                                      -hmHeight, nullptr));
      GdiFlush();
      if (ok && orientation_ == 1) {
        std::memcpy(bgrx, bits, static_cast<size_t>(width) * height * 4);
      } else if (ok) {
        OrientPixels(orientation_, static_cast<const uint8_t*>(bits), storedWidth, storedHeight,
                     bgrx);
      }
      SelectObject(dc, old);
    }
    if (bitmap != nullptr) DeleteObject(bitmap);
    DeleteDC(dc);
    return ok;
  }

 private:
  // The natural size as the service decoded it, before the orientation.
  void MeasureStored(int32_t* himetricWidth, int32_t* himetricHeight, int32_t* pixelWidth,
                     int32_t* pixelHeight) {
    *himetricWidth = *himetricHeight = *pixelWidth = *pixelHeight = 0;
    HDC dc = CreateCompatibleDC(nullptr);
    if (dc == nullptr) return;
    OLE_XSIZE_HIMETRIC width = 0;
    OLE_YSIZE_HIMETRIC height = 0;
    picture_->get_Width(&width);
    picture_->get_Height(&height);
    *himetricWidth = width;
    *himetricHeight = height;
    // A side of one pixel is 26 HIMETRIC: it must not round to no pixels.
    const int dpiX = GetDeviceCaps(dc, LOGPIXELSX);
    const int dpiY = GetDeviceCaps(dc, LOGPIXELSY);
    *pixelWidth = width > 0 ? std::max(1, MulDiv(width, dpiX, kHimetricPerInch)) : 0;
    *pixelHeight = height > 0 ? std::max(1, MulDiv(height, dpiY, kHimetricPerInch)) : 0;
    DeleteDC(dc);
  }

  IPicture* picture_;
  int orientation_;
};

}  // namespace

std::unique_ptr<DecodedPicture> OlePictureDecoder::Decode(const uint8_t* data, size_t size,
                                                          int32_t) {
  if (!PictureBytesAreDecodable(data, size) || size > 0x7FFFFFFF) return nullptr;
  PictureHeader header;
  std::vector<uint8_t> firstFrame;
  const bool known = ReadPictureHeader(data, size, &header);
  const int orientation =
      known && header.format == PictureFormat::Jpeg ? JpegExifOrientation(data, size) : 1;
  if (known && header.format == PictureFormat::Gif) {
    if (!FirstGifFrameOnly(data, size, &firstFrame)) return nullptr;
    data = firstFrame.data();
    size = firstFrame.size();
  }
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  if (block == nullptr) return nullptr;
  void* copy = GlobalLock(block);
  if (copy == nullptr) {
    GlobalFree(block);
    return nullptr;
  }
  std::memcpy(copy, data, size);
  GlobalUnlock(block);
  IStream* stream = nullptr;
  if (FAILED(CreateStreamOnHGlobal(block, TRUE, &stream)) || stream == nullptr) {
    GlobalFree(block);
    return nullptr;
  }
  IPicture* picture = nullptr;
  const HRESULT result = OleLoadPicture(stream, static_cast<LONG>(size), FALSE, IID_IPicture,
                                        reinterpret_cast<void**>(&picture));
  stream->Release();  // frees the block
  if (FAILED(result) || picture == nullptr) {
    if (picture != nullptr) picture->Release();
    return nullptr;
  }
  return std::make_unique<OlePicture>(picture, orientation);
}
