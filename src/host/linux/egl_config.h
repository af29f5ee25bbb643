// What the saver asks EGL for, on Wayland and on an X display without GLX alike: a window
// surface drawn by desktop OpenGL (the GL 1.1 drawing runs unchanged), 8 bits a colour, and a
// depth buffer of at least 16 bits.
#pragma once

#include <EGL/egl.h>

inline constexpr EGLint kEglWindowConfig[] = {EGL_SURFACE_TYPE,
                                              EGL_WINDOW_BIT,
                                              EGL_RENDERABLE_TYPE,
                                              EGL_OPENGL_BIT,
                                              EGL_RED_SIZE,
                                              8,
                                              EGL_GREEN_SIZE,
                                              8,
                                              EGL_BLUE_SIZE,
                                              8,
                                              EGL_DEPTH_SIZE,
                                              16,
                                              EGL_NONE};
