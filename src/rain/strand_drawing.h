// Drawing the strand field: every written glyph of every active strand is one textured square,
// tinted by the strand's colours, dimmed with distance from the eye, faded towards the strand's
// upper end and, for picture strands, coloured from the picture grid. Flagged glyphs flicker.
//
// Expects what the frame driver's rain pass sets: 2D textures on, lighting and depth test off,
// the blend function source alpha / one minus source alpha, GL's default texture environment.
// Draws with blending on and leaves it off. Both ways of drawing make the same picture and the same
// random draws; gField.drawing chooses, and without the atlas or the vertex buffer the rain is
// drawn glyph by glyph.
#pragma once

struct CodeStrand;

// Enables blending, draws the first ceil(activeCount) strands in draw order (farthest first),
// disables blending.
void DrawRain();

// One strand, glyph by glyph: one texture bind and one 4-vertex triangle strip each.
void DrawStrand(CodeStrand* s);

// The batched way's first half: the quads of the whole field, in drawing order, into
// gField.vertices (4 vertices a quad, top-left, top-right, bottom-right, bottom-left, with atlas
// texture coordinates), with the same culling and flicker as DrawStrand. Returns the vertex
// count, also left in gField.vertexCount. Touches no GL state.
int FillRainBatch();

// The batched way's second half: gField's last batch in one draw from the atlas (indexed
// triangles or quads, flat shaded or not, as gField.steps say; smooth shading after). Blending
// as the caller set it.
void DrawRainBatch();
