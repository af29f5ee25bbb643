// The GL state set once when the surface is made, and the 3D projection.
#pragma once

// Smooth shading, clear colour and depth, depth test (LEQUAL), colour material, light 0, the
// alpha blend function (blending itself off); ends with SetUpScene of the frame driver.
void InitGlState();
// Light 0 in eye space at (0, 5, 5); lighting as a whole is switched by the drawing code.
void SetUpLight();
// Viewport, 45-degree perspective (near 1, far 100), identity modelview left current.
// A zero height is treated as 1 (a preview window being resized can report one).
void SetProjection(int width, int height);
