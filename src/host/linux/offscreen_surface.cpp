#include "host/linux/offscreen_surface.h"

#include <GL/osmesa.h>
#include <png.h>

#include <cstdio>
#include <memory>

#include "common/gl.h"

struct OffscreenSurface {
  OSMesaContext context = nullptr;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> buffer;  // RGBA, bottom row first (GL's order)
};

OffscreenSurface* CreateOffscreenSurface(int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  auto surface = std::make_unique<OffscreenSurface>();
  // The buffers the saver's window gets from GLX and WGL (24-bit depth packed with 8-bit
  // stencil), so that what a benchmark measures of a clear is what the saver pays.
  const int attributes[] = {OSMESA_FORMAT,
                            OSMESA_RGBA,
                            OSMESA_DEPTH_BITS,
                            24,
                            OSMESA_STENCIL_BITS,
                            8,
                            OSMESA_ACCUM_BITS,
                            0,
                            OSMESA_PROFILE,
                            OSMESA_COMPAT_PROFILE,
                            0};
  surface->context = OSMesaCreateContextAttribs(attributes, nullptr);
  if (surface->context == nullptr) return nullptr;
  surface->width = width;
  surface->height = height;
  surface->buffer.assign(static_cast<size_t>(width) * height * 4, 0);
  if (!OSMesaMakeCurrent(surface->context, surface->buffer.data(), GL_UNSIGNED_BYTE, width,
                         height)) {
    OSMesaDestroyContext(surface->context);
    return nullptr;
  }
  return surface.release();
}

void DestroyOffscreenSurface(OffscreenSurface* surface) {
  if (surface == nullptr) return;
  // Unbound first: a context destroyed while current keeps its framebuffer alive.
  if (OSMesaGetCurrentContext() == surface->context) {
    OSMesaMakeCurrent(nullptr, nullptr, GL_UNSIGNED_BYTE, 0, 0);
  }
  OSMesaDestroyContext(surface->context);
  delete surface;
}

std::vector<uint8_t> ReadOffscreenPixels(OffscreenSurface* surface) {
  glFinish();
  const size_t row = static_cast<size_t>(surface->width) * 4;
  std::vector<uint8_t> pixels(surface->buffer.size());
  for (int y = 0; y < surface->height; ++y) {
    const uint8_t* from = surface->buffer.data() + (surface->height - 1 - y) * row;
    std::copy(from, from + row, pixels.begin() + y * row);
  }
  return pixels;
}

int OffscreenWidth(const OffscreenSurface* surface) { return surface->width; }
int OffscreenHeight(const OffscreenSurface* surface) { return surface->height; }

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = false;
  if (png != nullptr && info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_set_filler(png, 0, PNG_FILLER_AFTER);  // rows carry an alpha byte that is dropped
    for (int y = 0; y < height; ++y) {
      png_write_row(png, const_cast<png_bytep>(rgba.data() + static_cast<size_t>(y) * width * 4));
    }
    png_write_end(png, nullptr);
    ok = true;
  }
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0 && ok;
}

// Mesa keeps a few hundred bytes after its contexts are destroyed: OSMesa of every context (seen
// with a bare create/make-current/destroy program) and llvmpipe's LLVM of its compiled shaders.
// Leak checks of sanitizer builds would always fail on them, so they are left out. The hook is
// only called by LeakSanitizer; this file is in every program that draws offscreen or on X.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libOSMesa.so\nleak:libLLVM\nleak:swrast_dri.so\n";
}
