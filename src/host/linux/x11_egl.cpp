/*
 * Draws desktop GL into an X window through EGL when the display has no GLX. The configuration is
 * chosen before the window exists, because the window must be created with that configuration's
 * visual. X11Egl carries the handles from choice to surface, context, swaps and release, and a
 * failed step leaves what it made there for ReleaseX11Egl.
 */
#include "host/linux/x11_egl.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <vector>

#include "host/linux/egl_config.h"

bool ChooseX11EglVisual(Display* display, XID requiredVisual, X11Egl* egl, XVisualInfo** visual) {
  *visual = nullptr;
  EGLDisplay eglDisplay = eglGetPlatformDisplay(EGL_PLATFORM_X11_KHR, display, nullptr);
  EGLint major = 0, minor = 0;
  if (eglDisplay == EGL_NO_DISPLAY || !eglInitialize(eglDisplay, &major, &minor)) return false;
  // Stored only once initialised: a null display tells ReleaseX11Egl there is nothing to undo.
  egl->display = eglDisplay;
  // eglCreateContext makes a context for the bound API, which is OpenGL ES unless changed.
  if (!eglBindAPI(EGL_OPENGL_API)) return false;
  EGLint count = 0;
  if (!eglChooseConfig(eglDisplay, kEglWindowConfig, nullptr, 0, &count) || count <= 0)
    return false;
  std::vector<EGLConfig> configs(static_cast<size_t>(count));
  eglChooseConfig(eglDisplay, kEglWindowConfig, configs.data(), count, &count);
  // EGL's own order (fewest extra bits first) for the first whose visual the window can take.
  for (EGLint i = 0; i < count && *visual == nullptr; ++i) {
    EGLint id = 0;
    eglGetConfigAttrib(eglDisplay, configs[static_cast<size_t>(i)], EGL_NATIVE_VISUAL_ID, &id);
    // Id 0 means no X visual. With requiredVisual 0x21, a configuration of 0x22 is skipped; with
    // 0, either passes.
    if (id == 0 || (requiredVisual != 0 && static_cast<XID>(id) != requiredVisual)) continue;
    XVisualInfo wanted{};
    wanted.visualid = static_cast<VisualID>(id);
    int found = 0;
    *visual = XGetVisualInfo(display, VisualIDMask, &wanted, &found);
    if (*visual != nullptr) egl->config = configs[static_cast<size_t>(i)];
  }
  return *visual != nullptr;
}

bool StartX11EglContext(X11Egl* egl, XID window) {
  egl->surface = eglCreateWindowSurface(egl->display, egl->config,
                                        static_cast<EGLNativeWindowType>(window), nullptr);
  if (egl->surface == EGL_NO_SURFACE) return false;
  egl->context = eglCreateContext(egl->display, egl->config, EGL_NO_CONTEXT, nullptr);
  if (egl->context == EGL_NO_CONTEXT) return false;
  if (!eglMakeCurrent(egl->display, egl->surface, egl->surface, egl->context)) return false;
  // Acts on the current context's draw surface, so it must follow eglMakeCurrent.
  eglSwapInterval(egl->display, 1);
  return true;
}

void SwapX11Egl(const X11Egl& egl) { eglSwapBuffers(egl.display, egl.surface); }

void ReleaseX11Egl(X11Egl* egl) {
  if (egl->display == nullptr) return;
  // A context still current would only be marked for deletion, so it is unbound first.
  eglMakeCurrent(egl->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  if (egl->context != nullptr) eglDestroyContext(egl->display, egl->context);
  if (egl->surface != nullptr) eglDestroySurface(egl->display, egl->surface);
  eglTerminate(egl->display);
  *egl = X11Egl{};
}
