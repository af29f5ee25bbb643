// OpenGL 1.1 and GLU for portable code. On Windows the system headers want <windows.h> only for
// two calling-convention macros, which are defined here so that portable code never pulls it in.
#pragma once

#if defined(_WIN32) && !defined(_WINDOWS_)
#ifndef APIENTRY
#define APIENTRY __stdcall
#endif
#ifndef WINGDIAPI
#define WINGDIAPI __declspec(dllimport)
#endif
#ifndef CALLBACK
#define CALLBACK __stdcall
#endif
#endif

#include <GL/gl.h>
#include <GL/glu.h>
