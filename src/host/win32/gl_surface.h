// The GL surface of the Windows saver: the "OpenGL Window" child of the saver window, its own
// device context, the scored pixel format, an optional palette and the rendering context.
#pragma once

#ifndef _WIN32
#error "host/win32/gl_surface.h is for the Windows program only"
#endif

#include <vector>

#include "common/platform.h"
#include "common/win32/windows_api.h"
#include "host/pixel_format.h"

struct GlSurface {
  HWND childWindow = nullptr;        // owns ReportError's boxes
  HDC deviceContext = nullptr;       // the class's own DC, kept for the surface's life
  HPALETTE palette = nullptr;        // only for formats that need one
  HGLRC renderingContext = nullptr;  // current on the window thread while the surface lives
  HINSTANCE moduleInstance = nullptr;
  int pixelFormat = 0;       // the format set on the first child, which every further child takes
  UINT_PTR timerId = 0;      // 0 when the 33 ms timer could not be set
  bool framesReady = false;  // the saver window is fully made: paints are frames
  bool painting = false;     // inside RunSaverFrame (a message box's loop may paint again)
};

extern GlSurface gGlSurface;

// Registers "OpenGL Window" (its procedure: GlSurfaceProc of frame_pump.h), makes the child at
// (x, y, width, height) of parent, chooses and sets the pixel format, builds the palette when the
// format needs one, and makes a rendering context current (with vertical sync when the driver
// offers it). Returns the child, or null after a box captioned "Error Creating Window" naming
// the step that failed. Fills gGlSurface.
HWND CreateGlSurface(int x, int y, int width, int height, HWND parent);

// The GL child of a further monitor: the first child's class and pixel format on a DC of its
// own, so that the one rendering context draws into it (wglMakeCurrent on its DC). No timer: the
// first child's frames drive every scene. Null window when it cannot be made, with no box: that
// monitor stays dark and the others draw.
struct GlMonitorChild {
  HWND window = nullptr;
  HDC deviceContext = nullptr;
};
GlMonitorChild CreateMonitorChild(int x, int y, int width, int height, HWND parent);
void DestroyMonitorChild(GlMonitorChild* child);

// The swap interval of the drawable the context is current on, when the driver offers
// WGL_EXT_swap_control; false when it does not.
bool SetSwapInterval(HDC dc, int interval);

// The score's view of a descriptor: a window format with PFD_DRAW_TO_WINDOW and
// PFD_SUPPORT_OPENGL; the driver's own without PFD_GENERIC_FORMAT, partly accelerated with it and
// PFD_GENERIC_ACCELERATED, software with it alone.
PixelFormatInfo DescribeFormat(const PIXELFORMATDESCRIPTOR& descriptor);
// Every format of dc, index 1 first, until a description fails.
std::vector<PixelFormatInfo> DescribePixelFormats(HDC dc);
// The descriptor given to ChoosePixelFormat when no format qualifies: double-buffered RGBA
// window format with OpenGL, 24 colour and 24 depth bits, main plane.
PIXELFORMATDESCRIPTOR SystemChoiceDescriptor();

// Whether the format needs a logical palette (PFD_NEED_PALETTE or colour-index), and its size:
// 2^colour bits, at most 256.
bool FormatNeedsPalette(const PIXELFORMATDESCRIPTOR& descriptor);
int PaletteEntryCount(const PIXELFORMATDESCRIPTOR& descriptor);
// Fills entries[0..count) of a palette that starts as the system palette's first entries:
// colour-index formats get black, red, green and blue at 0..3 (PC_NOCOLLAPSE), the rest kept;
// RGBA formats get every entry computed from the channels' bits and shifts, flags 0.
void FillPaletteEntries(const PIXELFORMATDESCRIPTOR& descriptor, PALETTEENTRY* entries, int count);

// The buffer swap of one child's DC: the first child's unless window and dc are given.
class WglSwap : public GlSurfaceOps {
 public:
  WglSwap() = default;
  WglSwap(HWND window, HDC dc) : window_(window), dc_(dc) {}
  void SwapBuffers() override;

 private:
  HWND window_ = nullptr;
  HDC dc_ = nullptr;
};
