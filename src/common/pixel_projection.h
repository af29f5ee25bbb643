// The orthographic projection of the drawing area in pixels, which the flat view and the overlay
// screen build on.
#pragma once

// Projection x 0..width, y 0..height (y up), z -1..1; the modelview identity and current.
void SetPixelProjection(int width, int height);
