// EGL on an X display, for the X11 modes where the server has no GLX extension: the same desktop
// GL (EGL_OPENGL_API) through Mesa's X11 platform, so the drawing is unchanged.
//
//   ChooseX11EglVisual   before the window is made: the configuration and the X visual it needs
//   StartX11EglContext   once the window exists: its surface and context, made current
//   ReleaseX11Egl        context, surface and display; safe at any stage
#pragma once

// Xlib's: include this after the includer's own headers, as Xlib itself.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

struct X11Egl {
  void* display = nullptr;  // EGLDisplay
  void* config = nullptr;   // EGLConfig
  void* surface = nullptr;  // EGLSurface
  void* context = nullptr;  // EGLContext
};

// A double-buffered window configuration with 8-bit colour and a depth buffer whose X visual is
// requiredVisual (any when 0); its visual in *visual (XFree it). False when EGL cannot run on the
// display or no configuration fits.
bool ChooseX11EglVisual(Display* display, XID requiredVisual, X11Egl* egl, XVisualInfo** visual);

// The window surface and a context on it, current, with the swap interval 1. False when either
// cannot be made or made current.
bool StartX11EglContext(X11Egl* egl, XID window);

void SwapX11Egl(const X11Egl& egl);

void ReleaseX11Egl(X11Egl* egl);
