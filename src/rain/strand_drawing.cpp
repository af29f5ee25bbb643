#include "rain/strand_drawing.h"

#include <cmath>
#include <utility>

#include "common/frame_times.h"
#include "common/gl.h"
#include "common/random.h"
#include "pictures/picture_cycle.h"
#include "rain/frustum.h"
#include "rain/strand_field.h"
#include "rain/textures.h"
#include "settings/run_options.h"
#include "settings/saver_settings.h"

namespace {

// Beyond this squared distance from the eye a glyph has faded out completely.
constexpr double kFadeDistanceSq = 3500.0;

struct GlyphQuad {
  float x, y, z;  // centre, z including the relief offset
  float size;     // half the side
  float r, g, b, a;
  int glyph;
  bool mirrored;
};

// What a strand is shaded with, gathered once for the whole field.
struct StrandShading {
  double dt = 0.0;  // frameStep: the flicker timers run down by it
  bool twoDMode = false;
  bool greenOnly = false;
  bool threeDPics = false;            // picture glyphs stand out by their brightness
  ColorF normal;                      // body glyphs
  ColorF highlight;                   // leading glyphs
  const PictureGrid* grid = nullptr;  // the sampled picture; no cells: no picture colours
  float wobble[2] = {0.0f, 0.0f};     // the picture cycle's column and row offsets
  float pictureFade = 0.0f;           // 0 brightness-tinted .. 1 the picture's own colours
  bool calm = false;                  // "Calm" for the run: no flicker
  float pictureReveal = 1.0f;         // 0 plain glyphs .. 1 the picture's (below 1 only calm)
  const ViewFrustum* frustum = nullptr;
  const RainGlyphSet* glyphs = nullptr;  // what a flickering glyph becomes
};

StrandShading GatherShading() {
  const StrandField& field = gField;
  StrandShading shading;
  shading.dt = gFrameTimes.frameStep;
  shading.twoDMode = gSettings.twoDMode != 0;
  shading.greenOnly = gSettings.greenOnly != 0;
  shading.threeDPics = gRunOptions.threeDPics;
  shading.normal = field.normalColor;
  shading.highlight = field.highlightColor;
  shading.grid = &gPictureGrid;
  shading.wobble[0] = gPictureCycle.wobble[0];
  shading.wobble[1] = gPictureCycle.wobble[1];
  shading.pictureFade = gPictureCycle.fade;
  shading.calm = gRunOptions.calm;
  if (shading.calm) shading.pictureReveal = CalmPictureReveal(gPictureCycle.timer);
  shading.frustum = &gFrustum;
  shading.glyphs = &gTextures.glyphSet;
  return shading;
}

// One strand's visible glyphs: culled, flickered, faded with distance and towards the upper
// end, coloured from the picture for a picture strand. `emit` receives every glyph that survives
// the culling, in slot order. Shared by both ways of drawing so that they cannot drift apart.
template <typename Emit>
void VisitStrand(CodeStrand* s, const StrandShading& shading, Emit emit) {
  const double dt = shading.dt;
  const float x = s->position.x;
  const float y = s->position.y;
  const float z = s->position.z;
  const float pitch = 2.0f * s->glyphSize;

  s->flickerTimer = static_cast<float>(s->flickerTimer - dt);

  const PictureGrid& grid = *shading.grid;
  const bool withPicture = s->inPicture && grid.cells != nullptr;
  float column = 0.0f;
  float rowBase = 0.0f;
  if (withPicture) {
    column = std::trunc(x / pitch) + shading.wobble[0];
    rowBase = std::trunc((s->scroll + y) / pitch) + shading.wobble[1];
  }

  // The distance fade is the strand's, the same for all its glyphs.
  const float fade = shading.twoDMode
                         ? 1.0f
                         : static_cast<float>((kFadeDistanceSq - s->distanceSq) / kFadeDistanceSq);
  for (int i = 0; i < s->visibleCount; ++i) {
    const float h = y + s->scroll + i * pitch;
    float dz = 0.0f;
    if (!SphereInFrustum(*shading.frustum, x, h, z, s->glyphSize)) continue;
    if (s->flicker[i] && s->flickerTimer < 0.0f && !shading.calm) {
      s->glyphs[i] = RandomGlyph(shading.glyphs);
    }

    float alpha = 1.0f;
    if (i > s->glyphCount - 9) alpha = static_cast<float>((s->glyphCount - i) / 10.0);
    if (shading.twoDMode) alpha *= s->fade2D;
    alpha = fade * alpha;

    const ColorF& tint = i == 0 ? shading.highlight : shading.normal;
    GlyphQuad q{x,
                h,
                z,
                s->glyphSize,
                fade * tint.r,
                fade * tint.g,
                fade * tint.b,
                alpha,
                s->glyphs[i],
                s->mirrored[i] != 0};

    const GlyphQuad plain = q;
    if (withPicture) {
      const float cellColumn = column;
      const float cellRow = -(i + rowBase);
      if (cellColumn > 0.0f && cellColumn < grid.columns && cellRow > 0.0f && cellRow < grid.rows) {
        const PictureCell& cell =
            grid.cells[static_cast<int>(cellRow) * grid.columns + static_cast<int>(cellColumn)];
        const ColorF& n = shading.normal;
        const float b = cell.brightness;
        if (shading.greenOnly) {
          q.r = b * n.r;
          q.g = b * n.g;
          q.b = b * n.b;
        } else {
          const float f = shading.pictureFade;
          q.r = b * n.r + (cell.r - b * n.r) * f;
          q.g = b * n.g + (cell.g - b * n.g) * f;
          q.b = b * n.b + (cell.b - b * n.b) * f;
        }
        q.a = 1.0f;
        if (shading.threeDPics) dz = b * 3.0f;
        if (shading.pictureReveal < 1.0f) {
          // A calm run's picture comes in from the plain glyphs rather than at once.
          const float k = shading.pictureReveal;
          q.r = plain.r + (q.r - plain.r) * k;
          q.g = plain.g + (q.g - plain.g) * k;
          q.b = plain.b + (q.b - plain.b) * k;
          q.a = plain.a + (q.a - plain.a) * k;
          dz *= k;
        }
      }
    }
    q.z = z + dz;
    emit(q);
  }

  if (s->flickerTimer < 0.0f) s->flickerTimer = static_cast<float>((Random() % 40) / 100.0);
}

// Corner offsets and unit texture coordinates in triangle-strip order.
struct Corner {
  float cx, cy, s, t;
};
constexpr Corner kStripCorners[4] = {
    {-1.0f, 1.0f, 0.0f, 0.0f},
    {1.0f, 1.0f, 1.0f, 0.0f},
    {-1.0f, -1.0f, 0.0f, 1.0f},
    {1.0f, -1.0f, 1.0f, 1.0f},
};

void DrawGlyph(const GlyphQuad& q) {
  glColor4f(q.r, q.g, q.b, q.a);
  glBindTexture(GL_TEXTURE_2D, gTextures.codeGlyphs[q.glyph]);
  glBegin(GL_TRIANGLE_STRIP);
  for (const Corner& c : kStripCorners) {
    glTexCoord2f(q.mirrored ? 1.0f - c.s : c.s, c.t);
    glVertex3f(q.x + c.cx * q.size, q.y + c.cy * q.size, q.z);
  }
  glEnd();
}

constexpr GLint kMirroredRepeat = 0x8370;  // GL_MIRRORED_REPEAT, past OpenGL 1.1's headers

// Below this opacity a glyph blends as 0 into an 8-bit colour buffer: it cannot show.
constexpr float kUnseenAlpha = 0.5f / 255.0f;

// u across the cell (0 its left texel edge, 1 its right) as a texture coordinate between the
// cell's s0 and s1; the ends exactly, so that an untrimmed quad samples as before.
float CellCoordinate(float c0, float c1, float u) {
  if (u == 0.0f) return c0;
  if (u == 1.0f) return c1;
  return c0 + (c1 - c0) * u;
}

void AppendGlyph(const GlyphQuad& q) {
  StrandField& f = gField;
  if (f.vertexCount + 4 > f.vertexCapacity) return;
  const GlyphAtlas& atlas = gTextures.codeAtlas;
  if (f.steps.skipUnseen && q.a < kUnseenAlpha) return;
  // The kept part of the cell: u0..u1 from its left, v0..v1 from its top.
  float u0 = 0.0f, v0 = 0.0f, u1 = 1.0f, v1 = 1.0f;
  if (f.steps.trimToInk) {
    if (atlas.blank[q.glyph]) return;
    const float* inset = atlas.inkInset[q.glyph];
    u0 = inset[0];
    v0 = inset[1];
    u1 = 1.0f - inset[2];
    v1 = 1.0f - inset[3];
  }
  const float* cell = atlas.cells[q.glyph];
  const float s0 = CellCoordinate(cell[0], cell[2], u0);
  const float s1 = CellCoordinate(cell[0], cell[2], u1);
  const float t0 = CellCoordinate(cell[1], cell[3], v0);
  const float t1 = CellCoordinate(cell[1], cell[3], v1);
  // Mirrored, the cell's left edge is the quad's right.
  const float side = q.mirrored ? -1.0f : 1.0f;
  const float left = q.x + side * q.size * (2.0f * u0 - 1.0f);
  const float right = q.x + side * q.size * (2.0f * u1 - 1.0f);
  const float top = q.y + q.size * (1.0f - 2.0f * v0);
  const float bottom = q.y + q.size * (1.0f - 2.0f * v1);
  RainVertex* v = f.vertices + f.vertexCount;
  // Top-left, top-right, bottom-right, bottom-left as the glyph is seen.
  v[0] = RainVertex{left, top, q.z, s0, t0, q.r, q.g, q.b, q.a};
  v[1] = RainVertex{right, top, q.z, s1, t0, q.r, q.g, q.b, q.a};
  v[2] = RainVertex{right, bottom, q.z, s1, t1, q.r, q.g, q.b, q.a};
  v[3] = RainVertex{left, bottom, q.z, s0, t1, q.r, q.g, q.b, q.a};
  if (q.mirrored) {
    std::swap(v[0], v[1]);
    std::swap(v[2], v[3]);
  }
  f.vertexCount += 4;
}

template <typename Visit>
void ForEachActiveStrand(Visit visit) {
  StrandField& f = gField;
  if (f.strands == nullptr) return;
  for (int32_t i = 0; i < f.strandCount && static_cast<float>(i) < f.activeCount; ++i) {
    visit(&f.strands[f.drawOrder[i]]);
  }
}

bool CanBatch() {
  const StrandField& f = gField;
  return f.drawing == RainDrawing::Batched && gTextures.codeAtlas.texture != 0 &&
         f.vertices != nullptr;
}

}  // namespace

void DrawRainBatch() {
  const StrandField& f = gField;
  if (f.vertexCount == 0) return;
  const GLsizei stride = sizeof(RainVertex);
  GlyphAtlas& atlas = gTextures.codeAtlas;
  glBindTexture(GL_TEXTURE_2D, atlas.texture);
  // Changed only when the steps ask for the other wrap (the benchmark and the tests switch them).
  const GLint wrap = f.steps.mirroredWrap && atlas.mirroredRepeat ? kMirroredRepeat : GL_CLAMP;
  if (wrap != atlas.wrap) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    atlas.wrap = wrap;
  }
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glVertexPointer(3, GL_FLOAT, stride, &f.vertices[0].x);
  glTexCoordPointer(2, GL_FLOAT, stride, &f.vertices[0].s);
  glColorPointer(4, GL_FLOAT, stride, &f.vertices[0].r);
  // A glyph has one colour: nothing to interpolate across its quad.
  if (f.steps.flatShading) glShadeModel(GL_FLAT);
  if (f.steps.indexed && f.quadIndices != nullptr) {
    glDrawElements(GL_TRIANGLES, f.vertexCount / 4 * 6, GL_UNSIGNED_INT, f.quadIndices);
  } else {
    glDrawArrays(GL_QUADS, 0, f.vertexCount);
  }
  glShadeModel(GL_SMOOTH);
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
  // The colour array leaves the current colour undefined; give it a known value again.
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

void DrawStrand(CodeStrand* s) { VisitStrand(s, GatherShading(), DrawGlyph); }

int FillRainBatch() {
  gField.vertexCount = 0;
  const StrandShading shading = GatherShading();
  ForEachActiveStrand([&shading](CodeStrand* s) { VisitStrand(s, shading, AppendGlyph); });
  return gField.vertexCount;
}

void DrawRain() {
  glEnable(GL_BLEND);
  if (CanBatch()) {
    FillRainBatch();
    DrawRainBatch();
  } else {
    const StrandShading shading = GatherShading();
    ForEachActiveStrand([&shading](CodeStrand* s) { VisitStrand(s, shading, DrawGlyph); });
  }
  glDisable(GL_BLEND);
}
