// A 32-bit top-down DIB section: blue, green, red and an unused byte per pixel, top row first,
// the layout the portable picture and bitmap code uses.
#pragma once

#include "common/win32/windows_api.h"

// Null when it cannot be made; *bits points at its pixels otherwise. The caller deletes it.
inline HBITMAP CreateTopDownDibSection(HDC like, int width, int height, void** bits) {
  BITMAPINFO info;
  ZeroMemory(&info, sizeof(info));
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  *bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(like, &info, DIB_RGB_COLORS, bits, nullptr, 0);
  if (bitmap != nullptr && *bits == nullptr) {
    DeleteObject(bitmap);
    return nullptr;
  }
  return bitmap;
}
