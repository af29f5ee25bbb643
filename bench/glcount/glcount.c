// An LD_PRELOAD library that counts what a GL program sends: buffer swaps (GLX or EGL), glyph quads
// (four vertices of GL_QUADS, or six indices or vertices of GL_TRIANGLES) and, with
// GLCOUNT_FRAGMENTS=1, the fragments that pass each frame (an occlusion query from swap to swap,
// which costs a pipeline stall, so measure speed in a run without it).
//
// The running totals are rewritten to $GLCOUNT_OUT after every swap as one line:
//   swaps quads fragments counted_frames
// so a script can read them at the start and the end of a measuring window.
#define _GNU_SOURCE
#include <GL/gl.h>
#include <GL/glx.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#ifndef GL_SAMPLES_PASSED
#define GL_SAMPLES_PASSED 0x8914
#endif
#ifndef GL_QUERY_RESULT
#define GL_QUERY_RESULT 0x8866
#endif

// EGL's ABI types, declared here so that building needs no EGL headers.
typedef void* EGLDisplay;
typedef void* EGLSurface;
typedef unsigned int EGLBoolean;

typedef void (*BeginQueryFn)(GLenum, GLuint);
typedef void (*EndQueryFn)(GLenum);
typedef void (*GenQueriesFn)(GLsizei, GLuint*);
typedef void (*GetQueryObjectFn)(GLuint, GLenum, GLuint*);

static struct {
  unsigned long long swaps, quads, fragments, countedFrames;
  GLenum mode;
  unsigned long long vertices;
  int outFd;
  int wantFragments;
  int queryActive;
  GLuint query;
  BeginQueryFn beginQuery;
  EndQueryFn endQuery;
  GetQueryObjectFn getQueryObject;
} g = {.outFd = -2};

static void* Next(const char* name) {
  void* f = dlsym(RTLD_NEXT, name);
  if (f == NULL) {
    fprintf(stderr, "glcount: no %s\n", name);
    abort();
  }
  return f;
}

static void AddPrimitives(GLenum mode, unsigned long long count) {
  if (mode == GL_QUADS) g.quads += count / 4;
  else if (mode == GL_TRIANGLES) g.quads += count / 6;
}

static void StartQuery(void) {
  if (!g.wantFragments) return;
  if (g.beginQuery == NULL) {
    // Through libGL's exports, which dispatch to the current context, GLX or EGL alike.
    GenQueriesFn gen = (GenQueriesFn)dlsym(RTLD_DEFAULT, "glGenQueries");
    g.beginQuery = (BeginQueryFn)dlsym(RTLD_DEFAULT, "glBeginQuery");
    g.endQuery = (EndQueryFn)dlsym(RTLD_DEFAULT, "glEndQuery");
    g.getQueryObject = (GetQueryObjectFn)dlsym(RTLD_DEFAULT, "glGetQueryObjectuiv");
    if (gen == NULL || g.beginQuery == NULL || g.endQuery == NULL || g.getQueryObject == NULL) {
      g.wantFragments = 0;
      return;
    }
    gen(1, &g.query);
  }
  g.beginQuery(GL_SAMPLES_PASSED, g.query);
  g.queryActive = 1;
}

static void EndFrame(void) {
  ++g.swaps;
  if (g.queryActive) {
    GLuint passed = 0;
    g.endQuery(GL_SAMPLES_PASSED);
    g.getQueryObject(g.query, GL_QUERY_RESULT, &passed);
    g.fragments += passed;
    ++g.countedFrames;
    g.queryActive = 0;
  }
  if (g.outFd == -2) {
    const char* path = getenv("GLCOUNT_OUT");
    g.outFd = path != NULL ? open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644) : -1;
    const char* f = getenv("GLCOUNT_FRAGMENTS");
    g.wantFragments = f != NULL && f[0] == '1';
  }
  if (g.outFd >= 0) {
    char line[128];
    int n = snprintf(line, sizeof line, "%llu %llu %llu %llu\n", g.swaps, g.quads, g.fragments,
                     g.countedFrames);
    if (pwrite(g.outFd, line, (size_t)n, 0) < 0) g.outFd = -1;
  }
}

void glXSwapBuffers(Display* display, GLXDrawable drawable) {
  static void (*next)(Display*, GLXDrawable);
  if (next == NULL) next = (void (*)(Display*, GLXDrawable))Next("glXSwapBuffers");
  EndFrame();
  next(display, drawable);
  StartQuery();
}

EGLBoolean eglSwapBuffers(EGLDisplay display, EGLSurface surface) {
  static EGLBoolean (*next)(EGLDisplay, EGLSurface);
  if (next == NULL) next = (EGLBoolean(*)(EGLDisplay, EGLSurface))Next("eglSwapBuffers");
  EndFrame();
  EGLBoolean result = next(display, surface);
  StartQuery();
  return result;
}

void glBegin(GLenum mode) {
  static void (*next)(GLenum);
  if (next == NULL) next = (void (*)(GLenum))Next("glBegin");
  g.mode = mode;
  g.vertices = 0;
  next(mode);
}

void glEnd(void) {
  static void (*next)(void);
  if (next == NULL) next = (void (*)(void))Next("glEnd");
  AddPrimitives(g.mode, g.vertices);
  next();
}

void glVertex3f(GLfloat x, GLfloat y, GLfloat z) {
  static void (*next)(GLfloat, GLfloat, GLfloat);
  if (next == NULL) next = (void (*)(GLfloat, GLfloat, GLfloat))Next("glVertex3f");
  ++g.vertices;
  next(x, y, z);
}

void glVertex3fv(const GLfloat* v) {
  static void (*next)(const GLfloat*);
  if (next == NULL) next = (void (*)(const GLfloat*))Next("glVertex3fv");
  ++g.vertices;
  next(v);
}

void glVertex2f(GLfloat x, GLfloat y) {
  static void (*next)(GLfloat, GLfloat);
  if (next == NULL) next = (void (*)(GLfloat, GLfloat))Next("glVertex2f");
  ++g.vertices;
  next(x, y);
}

void glDrawArrays(GLenum mode, GLint first, GLsizei count) {
  static void (*next)(GLenum, GLint, GLsizei);
  if (next == NULL) next = (void (*)(GLenum, GLint, GLsizei))Next("glDrawArrays");
  AddPrimitives(mode, (unsigned long long)count);
  next(mode, first, count);
}

void glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
  static void (*next)(GLenum, GLsizei, GLenum, const void*);
  if (next == NULL) next = (void (*)(GLenum, GLsizei, GLenum, const void*))Next("glDrawElements");
  AddPrimitives(mode, (unsigned long long)count);
  next(mode, count, type, indices);
}
