// The GL state of the saver: what is set once when the surface is made, the 3D projection and its
// display list. Plain GL calls only; the core's start (host/saver_core.h) calls them in order.
#pragma once

// Display list 1: viewport and 3D projection, the running scene's list unless it chose another
// (gSaverWindow.projectionList).
constexpr unsigned kProjectionList = 1;

// Smooth shading, clear colour (the background) and depth, depth test (LEQUAL), colour material,
// light 0, the alpha blend function (blending itself off).
void InitGlState();
// Light 0 in eye space at (0, 5, 5); lighting as a whole is switched by the drawing code.
void SetUpLight();
// Viewport (at the running scene's place in its surface, gSaverWindow.viewportX/Y), 45-degree
// perspective (near 1, far 100), identity modelview left current.
// A zero height is treated as 1 (a preview window being resized can report one).
void SetProjection(int width, int height);
// Records SetProjection for this size as the running scene's projection list (compiled, not
// executed), which each pass calls first.
void RecordProjectionList(int width, int height);

// Each pass of a frame begins with all the state it draws in, so that it never depends on what
// the pass before it (or anything else) left behind: the scene's projection list (viewport, 3D
// projection, identity modelview, modelview current; identity texture matrix), 2D texturing on
// with the modulating texture environment, lighting, depth test, blending (function source alpha
// / one minus source alpha), face culling, alpha test, fog, stencil and scissor tests, texture
// coordinate generation, polygon stipple and logic op off, filled polygons, smooth shading, every
// colour channel and the depth buffer writable, no client arrays, opaque white.
//
// The rain pass: that state, then the colour buffer cleared within the scene's drawing area only
// (the scissor on for the clear, off again after); the start-up frames draw only this. The depth
// buffer is never cleared: no pass tests or writes depth.
void BeginRainPass();
// The overlay pass: that state.
void BeginOverlayPass();
// A blanked frame ("Blank After Minutes"): that state, the scene's drawing area cleared black.
void DrawBlankFrame();
