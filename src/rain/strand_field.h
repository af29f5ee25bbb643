// The rain's model: strands that fall, write glyphs, drift, wrap and respawn.
//
// World units and seconds; y is up; strands live in a box with x and z from -25 to 25 and heights
// from 25 down. dt is the frame driver's frameStep. Every random draw is from the scene's
// generator (gRandom), in the order the comments give.
#pragma once

#include <cstdint>

#include "common/color.h"
#include "common/vec3.h"

struct RainGlyphSet;
struct ViewFrustum;

constexpr int kMaxGlyphSlots = 40;  // room for the largest glyphCount, 39
constexpr int kMaxGlyphsPerStrand = 39;
constexpr float kBoxHalfSize = 25.0f;

// One falling column. Slot 0 is the newest, lowest glyph (the leading one); slot i is centred at
// height position.y + scroll + i * 2 * glyphSize.
struct CodeStrand {
  Vec3 position;             // x, z across the box; y the base height
  int32_t glyphCount = 0;    // slots of this life, 10..39
  int32_t visibleCount = 0;  // slots written so far, 1..glyphCount
  float scroll = 0.0f;       // newest glyph's height above y; at most one pitch after an update
  int32_t glyphs[kMaxGlyphSlots] = {};    // atlas cell of the glyph set, 0..78 for the code glyphs
  uint8_t flicker[kMaxGlyphSlots] = {};   // 1: replaced at random when flickerTimer runs out
  float fallSpeed = 0.0f;                 // units a second
  float glyphSize = 0.0f;                 // half the side of a glyph quad, "GlyphSize" / 100
  float flickerTimer = 0.0f;              // seconds; kept across respawns
  uint8_t mirrored[kMaxGlyphSlots] = {};  // 1: drawn mirrored left to right
  float fade2D = 0.0f;                    // opacity 0.10..0.99, "2DMode" only
  float distanceSq = 0.0f;  // squared distance from the eye at the last spawn or update
  uint8_t inPicture = 0;    // spawned while a picture showed
};

// One vertex of the batched rain: position, texture coordinate, colour.
struct RainVertex {
  float x, y, z;
  float s, t;
  float r, g, b, a;
};

enum class RainDrawing : uint8_t {
  Batched,   // one atlas texture, one vertex-array draw a frame
  PerGlyph,  // one texture bind and one triangle strip per glyph
};

// The batched way's savings. Each leaves the picture as it was (up to a level of rounding): all
// on in the saver; switchable so that the benchmark can weigh each and the tests can hold the
// picture to the plain batch's.
struct RainBatchSteps {
  bool skipUnseen = true;    // no quad for a glyph whose opacity rounds to 0 in 8 bits
  bool trimToInk = true;     // each quad cut to its glyph's ink box (GlyphAtlas::inkInset)
  bool indexed = true;       // two indexed triangles a glyph (glDrawElements), not a GL_QUADS quad
  bool flatShading = true;   // a quad's one colour needs no interpolation (set by DrawRainBatch)
  bool mirroredWrap = true;  // the atlas wrapped by mirrored repeat where offered (GlyphAtlas)
};

// Every saving off: the drawing the savings are held to.
constexpr RainBatchSteps kPlainBatchSteps{false, false, false, false, false};

struct StrandField {
  CodeStrand* strands = nullptr;  // strandCount records, allocated once by SetUpRain
  int32_t* drawOrder = nullptr;   // a permutation of 0..strandCount-1, farthest first
  int32_t strandCount = 0;        // "NumLines" as used (100..1500), 0 without strands
  float activeCount = 0.0f;       // strands in play: indices below it are updated and drawn
  float driftVelocity = 0.0f;     // common sideways motion, units a second
  float driftTarget = 0.0f;
  float driftTimer = 0.0f;           // seconds
  ColorF normalColor;                // "Col1R/G/B": body glyphs
  ColorF highlightColor;             // "Col2R/G/B": leading glyphs and all text, made by SetUpRain
  bool pictureStrandsAlive = false;  // a picture strand was in play after the last update

  RainDrawing drawing = RainDrawing::Batched;
  RainBatchSteps steps;
  RainVertex* vertices = nullptr;  // room for strandCount x 39 quads of 4 vertices
  int32_t vertexCapacity = 0;
  int32_t vertexCount = 0;  // vertices of the last batch
  // Two triangles a quad, 0 1 2 and 0 2 3 of its four vertices, for every quad vertices can
  // hold: filled once; null (then GL_QUADS) when it could not be had.
  uint32_t* quadIndices = nullptr;
};

extern StrandField& gField;  // the running scene's (a member of gScene, host/scene.h)

// Everything a strand's spawn and update read, gathered once a frame (after the drift moved), so
// that the per-strand work reads no record of another subsystem.
struct StrandStep {
  double dt = 0.0;           // frameStep, seconds
  float glyphSize = 0.0f;    // "GlyphSize" / 100, as used
  int32_t fallSpeed = 0;     // "FallSpeed", as used
  int32_t forwardSpeed = 0;  // "ForwardSpeed", as used
  bool twoDMode = false;
  bool forwardMotion = false;
  bool sidewaysMotion = false;
  bool codeRotation = false;  // the run's switches
  bool threeDPics = false;
  bool pictureShowing = false;           // strands spawned now are picture strands
  bool calm = false;                     // "Calm" for the run: strands fall at kCalmFallShare
  float driftVelocity = 0.0f;            // the field's sideways motion this frame
  Vec3 eye;                              // the camera's, for the distances
  const ViewFrustum* frustum = nullptr;  // the view's planes: start heights and the respawn test
  const RainGlyphSet* glyphs = nullptr;  // what a written glyph is; null: the code glyphs
};

// The share of its own speed a strand falls at in a calm run.
constexpr double kCalmFallShare = 0.5;

// The step as the current records have it: gSettings, gRunOptions, gFrameTimes, gPictureCycle,
// gField, gCamera, gFrustum, gTextures' glyph set.
StrandStep GatherStrandStep();

// Chooses the glyph set from the settings and loads its glyphs, makes the colours (the highlight
// colour is the one every text is drawn in from then on), allocates and spawns "NumLines" strands
// (all at height 25) and chooses the first picture. "2DMode" switches "3D Pics" and "Code Rotation"
// off for the run (in gRunOptions). A failed allocation reports "Unable to allocate memory!" and
// leaves no strands.
void SetUpRain();

// One frame: the ramp of activeCount, the picture cycle (fed with the mouse's activity and the
// last update's picture strands), the sideways drift, every active strand, the depth sort and
// one row of picture sampling. Returns whether a picture strand is in play after the update (also
// kept in pictureStrandsAlive for the next frame's picture cycle).
bool UpdateField();

// Code glyph textures, the picture grid, strands, draw order, vertex buffer, the picture.
// Leaves the field empty; safe to call when nothing was set up.
void FreeRain();

// A new random life for the strand in place (flickerTimer kept). A start height that is not
// finite (a degenerate top plane) is taken as the top of the box.
void SpawnStrand(CodeStrand* s, const StrandStep& step);
void SpawnStrand(CodeStrand* s);  // with GatherStrandStep()

// Fall, forward and sideways motion, glyph writing, wrap, distance and the respawn test.
void UpdateStrand(CodeStrand* s, const StrandStep& step);
void UpdateStrand(CodeStrand* s);  // with GatherStrandStep()

// The first floor(activeCount) draw-order entries by distance, largest first; nothing in 2D mode.
void SortStrands();

// Squared length of a - b, the difference formed as floats.
float DistanceSq(Vec3 a, Vec3 b);

// Number of columns and the half count of the snapped layout for a glyph size: trunc(t * 56) and
// trunc(t * 28) with t = 0.25 / glyphSize; 0.2 gives 69 and 34.
int StrandColumnCount(float glyphSize);
int StrandColumnHalf(float glyphSize);
