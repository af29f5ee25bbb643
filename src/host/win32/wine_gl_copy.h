// The GL child's picture onto the screen under Wine's X11 driver.
//
// Wine draws a GL child window into an offscreen X window of its own and, at each SwapBuffers,
// copies that window onto the X drawable of the device context the rendering context is current
// on. Wine 8 gives the DC of a child window no X drawable at all (the child has no X window, and
// the server reports a window with a pixel format as its own top clipping window), so the copy
// has no destination and the screen stays black. AimWineGlCopy points the DC at the top-level
// window's X window, at the child's place in it, through the X11 driver's own escape; the drawing
// itself is unchanged.
#pragma once

#ifndef _WIN32
#error "host/win32/wine_gl_copy.h is for the Windows program only"
#endif

#include <cstdint>

#include "common/win32/windows_api.h"

// True when the process runs under Wine (ntdll exports wine_get_version); looked up once.
bool RunningUnderWine();

// The X drawable Wine's X11 driver holds for dc, or 0 when it holds none. False when the driver
// does not answer (Windows, or a Wine display driver other than X11).
bool WineDcDrawable(HDC dc, uint64_t* drawable);

// Before a swap of child's DC dc. Does nothing on Windows, when the DC already has an X drawable
// (Wine versions that copy correctly), or when the top-level window has no X window of its own.
// The place is the child's client origin relative to the top-level's window rectangle, which is
// where Wine's X window starts for windows it frames itself (no window manager, or a frameless
// popup such as the full-screen saver). Cheap when there is nothing to do: one escape per frame.
// Returns whether it pointed the DC.
bool AimWineGlCopy(HWND child, HDC dc);
