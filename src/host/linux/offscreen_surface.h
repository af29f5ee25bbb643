// An offscreen GL surface through Mesa (OSMesa), with no X server: for the render command and
// the render tests. RGBA, 24-bit depth and 8-bit stencil (the saver window's buffers), OpenGL 1.x
// compatibility.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct OffscreenSurface;  // opaque

// Makes a surface of this size and makes its context current. Null on failure.
OffscreenSurface* CreateOffscreenSurface(int width, int height);
void DestroyOffscreenSurface(OffscreenSurface* surface);

// The surface's pixels after glFinish, 4 bytes (RGBA) a pixel, top row first.
std::vector<uint8_t> ReadOffscreenPixels(OffscreenSurface* surface);
int OffscreenWidth(const OffscreenSurface* surface);
int OffscreenHeight(const OffscreenSurface* surface);

// Writes RGBA pixels, top row first, as an 8-bit RGB PNG. False on any error.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);
