#include "host/linux/offscreen_surface.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "common/gl.h"

// The framebuffer-object calls are not OpenGL 1.1: they come through eglGetProcAddress.
namespace {

constexpr GLenum kFramebuffer = 0x8D40;         // GL_FRAMEBUFFER
constexpr GLenum kRenderbuffer = 0x8D41;        // GL_RENDERBUFFER
constexpr GLenum kColorAttachment0 = 0x8CE0;    // GL_COLOR_ATTACHMENT0
constexpr GLenum kDepthAttachment = 0x8D00;     // GL_DEPTH_ATTACHMENT
constexpr GLenum kDepthComponent24 = 0x81A6;    // GL_DEPTH_COMPONENT24
constexpr GLenum kFramebufferComplete = 0x8CD5;  // GL_FRAMEBUFFER_COMPLETE

struct FramebufferCalls {
  void (*genFramebuffers)(GLsizei, GLuint*);
  void (*bindFramebuffer)(GLenum, GLuint);
  void (*deleteFramebuffers)(GLsizei, const GLuint*);
  void (*genRenderbuffers)(GLsizei, GLuint*);
  void (*bindRenderbuffer)(GLenum, GLuint);
  void (*deleteRenderbuffers)(GLsizei, const GLuint*);
  void (*renderbufferStorage)(GLenum, GLenum, GLsizei, GLsizei);
  void (*framebufferRenderbuffer)(GLenum, GLenum, GLenum, GLuint);
  GLenum (*checkFramebufferStatus)(GLenum);
};

template <typename F>
bool Load(const char* name, F* function) {
  *function = reinterpret_cast<F>(eglGetProcAddress(name));
  return *function != nullptr;
}

bool LoadFramebufferCalls(FramebufferCalls* f) {
  return Load("glGenFramebuffers", &f->genFramebuffers) &&
         Load("glBindFramebuffer", &f->bindFramebuffer) &&
         Load("glDeleteFramebuffers", &f->deleteFramebuffers) &&
         Load("glGenRenderbuffers", &f->genRenderbuffers) &&
         Load("glBindRenderbuffer", &f->bindRenderbuffer) &&
         Load("glDeleteRenderbuffers", &f->deleteRenderbuffers) &&
         Load("glRenderbufferStorage", &f->renderbufferStorage) &&
         Load("glFramebufferRenderbuffer", &f->framebufferRenderbuffer) &&
         Load("glCheckFramebufferStatus", &f->checkFramebufferStatus);
}

// Mesa's display without any window system, else the default one.
EGLDisplay OpenDisplay() {
  const char* extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
      eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (extensions != nullptr && std::strstr(extensions, "EGL_MESA_platform_surfaceless") &&
      getPlatformDisplay != nullptr) {
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY,
                                            nullptr);
    if (display != EGL_NO_DISPLAY) return display;
  }
  return eglGetDisplay(EGL_DEFAULT_DISPLAY);
}

}  // namespace

// An EGL context with no surface drawing into a framebuffer object of its own: it goes through
// the same libGL dispatch as the GLX context of the X11 modes, so the program needs no second
// OpenGL library, and Mesa is loaded only when a surface is made.
struct OffscreenSurface {
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLContext context = EGL_NO_CONTEXT;
  FramebufferCalls calls{};
  GLuint framebuffer = 0;
  GLuint renderbuffers[2] = {0, 0};  // colour, depth
  int width = 0;
  int height = 0;
};

OffscreenSurface* CreateOffscreenSurface(int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  auto surface = std::make_unique<OffscreenSurface>();
  OffscreenSurface& s = *surface;
  s.display = OpenDisplay();
  if (s.display == EGL_NO_DISPLAY || !eglInitialize(s.display, nullptr, nullptr)) return nullptr;
  const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint configs = 0;
  // No surface at all needs no config; a config is taken when there is one for drivers that
  // want it.
  eglChooseConfig(s.display, configAttributes, &config, 1, &configs);
  if (!eglBindAPI(EGL_OPENGL_API)) {
    eglTerminate(s.display);
    return nullptr;
  }
  const EGLint contextAttributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                      EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
  s.context = eglCreateContext(s.display, configs > 0 ? config : nullptr, EGL_NO_CONTEXT,
                               contextAttributes);
  if (s.context == EGL_NO_CONTEXT ||
      !eglMakeCurrent(s.display, EGL_NO_SURFACE, EGL_NO_SURFACE, s.context) ||
      !LoadFramebufferCalls(&s.calls)) {
    if (s.context != EGL_NO_CONTEXT) eglDestroyContext(s.display, s.context);
    eglTerminate(s.display);
    return nullptr;
  }
  s.width = width;
  s.height = height;
  s.calls.genFramebuffers(1, &s.framebuffer);
  s.calls.bindFramebuffer(kFramebuffer, s.framebuffer);
  s.calls.genRenderbuffers(2, s.renderbuffers);
  s.calls.bindRenderbuffer(kRenderbuffer, s.renderbuffers[0]);
  s.calls.renderbufferStorage(kRenderbuffer, GL_RGBA8, width, height);
  s.calls.framebufferRenderbuffer(kFramebuffer, kColorAttachment0, kRenderbuffer,
                                  s.renderbuffers[0]);
  s.calls.bindRenderbuffer(kRenderbuffer, s.renderbuffers[1]);
  s.calls.renderbufferStorage(kRenderbuffer, kDepthComponent24, width, height);
  s.calls.framebufferRenderbuffer(kFramebuffer, kDepthAttachment, kRenderbuffer,
                                  s.renderbuffers[1]);
  if (s.calls.checkFramebufferStatus(kFramebuffer) != kFramebufferComplete) {
    DestroyOffscreenSurface(surface.release());
    return nullptr;
  }
  glViewport(0, 0, width, height);
  return surface.release();
}

void DestroyOffscreenSurface(OffscreenSurface* surface) {
  if (surface == nullptr) return;
  OffscreenSurface& s = *surface;
  if (s.framebuffer != 0) {
    s.calls.bindFramebuffer(kFramebuffer, 0);
    s.calls.deleteRenderbuffers(2, s.renderbuffers);
    s.calls.deleteFramebuffers(1, &s.framebuffer);
  }
  // Unbound first: a context destroyed while current stays alive until it is released.
  eglMakeCurrent(s.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  eglDestroyContext(s.display, s.context);
  eglTerminate(s.display);
  delete surface;
}

std::vector<uint8_t> ReadOffscreenPixels(OffscreenSurface* surface) {
  glFinish();
  const size_t row = static_cast<size_t>(surface->width) * 4;
  std::vector<uint8_t> bottomUp(row * surface->height);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, surface->width, surface->height, GL_RGBA, GL_UNSIGNED_BYTE,
               bottomUp.data());
  std::vector<uint8_t> pixels(bottomUp.size());
  for (int y = 0; y < surface->height; ++y) {
    const uint8_t* from = bottomUp.data() + (surface->height - 1 - y) * row;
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

// Mesa keeps a few hundred bytes after its contexts are destroyed: its EGL and GLX drivers (seen
// with a bare create/make-current/destroy program) and llvmpipe's LLVM of its compiled shaders.
// Leak checks of sanitizer builds would always fail on them, so they are left out. The hook is
// only called by LeakSanitizer; this file is in every program that draws offscreen or on X.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libEGL_mesa.so\nleak:libglapi.so\nleak:libLLVM\nleak:swrast_dri.so\n";
}
