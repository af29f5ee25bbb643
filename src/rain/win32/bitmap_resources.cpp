/*
 * Reads bitmaps and raw picture bytes out of a Windows module's resources. Bitmaps go through a
 * GDI handle and a 32-bit copy before they become packed red, green, blue rows, while pictures are
 * copied byte for byte. The caller's output is filled last, so a read that returns false leaves it
 * untouched.
 */
#include "rain/win32/bitmap_resources.h"

#include <vector>

namespace {

// Larger resources are not ours; the limit keeps the row arithmetic far from overflow.
constexpr LONG kMaxSide = 16384;

}  // namespace

bool ModuleBitmapResources::ReadBitmap(int id, BitmapPixels* out) {
  HMODULE module = module_ != nullptr ? module_ : GetModuleHandleA(nullptr);
  HBITMAP bitmap = static_cast<HBITMAP>(
      LoadImageA(module, MAKEINTRESOURCEA(id), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
  if (bitmap == nullptr) bitmap = LoadBitmapA(module, MAKEINTRESOURCEA(id));
  if (bitmap == nullptr) return false;

  bool ok = false;
  BITMAP facts;
  // GetObjectA returns the number of bytes it stored, so a full BITMAP is required before its
  // sizes are used. At the limit the copy takes 16384 * 16384 * 4 = 1073741824 bytes, which still
  // fits a 32-bit size_t.
  if (GetObjectA(bitmap, sizeof(facts), &facts) == sizeof(facts) && facts.bmWidth > 0 &&
      facts.bmHeight > 0 && facts.bmWidth <= kMaxSide && facts.bmHeight <= kMaxSide) {
    const int width = facts.bmWidth;
    const int height = facts.bmHeight;
    BITMAPINFO info;
    ZeroMemory(&info, sizeof(info));
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down: the first row read is the top row
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<uint8_t> bgrx(static_cast<size_t>(width) * height * 4);
    HDC dc = GetDC(nullptr);
    if (dc != nullptr) {
      const int rows =
          GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), bgrx.data(), &info, DIB_RGB_COLORS);
      ReleaseDC(nullptr, dc);
      if (rows == height) {
        out->width = width;
        out->height = height;
        out->rgb.resize(static_cast<size_t>(width) * height * 3);
        for (size_t i = 0, n = static_cast<size_t>(width) * height; i < n; ++i) {
          // GDI stores the pixel as blue, green, red and an unused byte, so the order is reversed
          // here.
          out->rgb[i * 3 + 0] = bgrx[i * 4 + 2];
          out->rgb[i * 3 + 1] = bgrx[i * 4 + 1];
          out->rgb[i * 3 + 2] = bgrx[i * 4 + 0];
        }
        ok = true;
      }
    }
  }
  // Reached on success and failure alike, because this function owns the handle.
  DeleteObject(bitmap);
  return ok;
}

bool ModuleBitmapResources::ReadPictureBytes(int id, std::vector<uint8_t>* out) {
  // Resource ids are 16-bit; MAKEINTRESOURCE would wrap a larger one onto another id.
  if (id <= 0 || id > 0xFFFF) return false;
  HMODULE module = module_ != nullptr ? module_ : GetModuleHandleA(nullptr);
  HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), kPictureResourceType);
  if (found == nullptr) return false;
  const DWORD size = SizeofResource(module, found);
  HGLOBAL loaded = LoadResource(module, found);
  const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
  if (data == nullptr || size == 0) return false;
  // LockResource points into the loaded module, so the bytes are copied out and nothing needs
  // freeing.
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  out->assign(bytes, bytes + size);
  return true;
}
