#include "rain/strand_drawing.h"

#include <cmath>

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

// Steps 1 to 4 of drawing one strand; `emit` receives every glyph that survives the culling, in
// slot order. Shared by both ways of drawing so that they cannot drift apart.
template <typename Emit>
void VisitStrand(CodeStrand* s, Emit emit) {
  const SaverSettings& settings = gSettings;
  const StrandField& field = gField;
  const double dt = gFrameTimes.frameStep;
  const float x = s->position.x;
  const float y = s->position.y;
  const float z = s->position.z;
  const float pitch = 2.0f * s->glyphSize;

  s->flickerTimer = static_cast<float>(s->flickerTimer - dt);

  const PictureGrid& grid = gPictureGrid;
  const bool withPicture = s->inPicture && grid.cells != nullptr;
  float column = 0.0f;
  float rowBase = 0.0f;
  if (withPicture) {
    column = std::trunc(x / pitch) + gPictureCycle.wobble[0];
    rowBase = std::trunc((s->scroll + y) / pitch) + gPictureCycle.wobble[1];
  }

  for (int i = 0; i < s->visibleCount; ++i) {
    const float h = y + s->scroll + i * pitch;
    float dz = 0.0f;
    if (!SphereInFrustum(x, h, z, s->glyphSize)) continue;
    if (s->flicker[i] && s->flickerTimer < 0.0f) s->glyphs[i] = Random() % 79;

    const float fade =
        settings.twoDMode ? 1.0f : static_cast<float>((kFadeDistanceSq - s->distanceSq) /
                                                      kFadeDistanceSq);
    float alpha = 1.0f;
    if (i > s->glyphCount - 9) alpha = static_cast<float>((s->glyphCount - i) / 10.0);
    if (settings.twoDMode) alpha *= s->fade2D;
    alpha = fade * alpha;

    const ColorF& tint = i == 0 ? field.highlightColor : field.normalColor;
    GlyphQuad q{x, h, z, s->glyphSize, fade * tint.r, fade * tint.g, fade * tint.b, alpha,
                s->glyphs[i], s->mirrored[i] != 0};

    if (withPicture) {
      const float cellColumn = column;
      const float cellRow = -(i + rowBase);
      if (cellColumn > 0.0f && cellColumn < grid.columns && cellRow > 0.0f &&
          cellRow < grid.rows) {
        const PictureCell& cell =
            grid.cells[static_cast<int>(cellRow) * grid.columns + static_cast<int>(cellColumn)];
        const ColorF& n = field.normalColor;
        const float b = cell.brightness;
        if (settings.greenOnly) {
          q.r = b * n.r;
          q.g = b * n.g;
          q.b = b * n.b;
        } else {
          const float f = gPictureCycle.fade;
          q.r = b * n.r + (cell.r - b * n.r) * f;
          q.g = b * n.g + (cell.g - b * n.g) * f;
          q.b = b * n.b + (cell.b - b * n.b) * f;
        }
        q.a = 1.0f;
        if (gRunOptions.threeDPics) dz = b * 3.0f;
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
// The same square as one quad: top-left, top-right, bottom-right, bottom-left.
constexpr int kQuadOrder[4] = {0, 1, 3, 2};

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

void AppendGlyph(const GlyphQuad& q) {
  StrandField& f = gField;
  if (f.vertexCount + 4 > f.vertexCapacity) return;
  const float* cell = gTextures.codeAtlas.cells[q.glyph];
  RainVertex* v = f.vertices + f.vertexCount;
  for (int k = 0; k < 4; ++k) {
    const Corner& c = kStripCorners[kQuadOrder[k]];
    const bool right = q.mirrored ? c.s == 0.0f : c.s == 1.0f;
    v[k] = RainVertex{q.x + c.cx * q.size,
                      q.y + c.cy * q.size,
                      q.z,
                      right ? cell[2] : cell[0],
                      c.t == 1.0f ? cell[3] : cell[1],
                      q.r,
                      q.g,
                      q.b,
                      q.a};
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

void DrawBatch() {
  const StrandField& f = gField;
  if (f.vertexCount == 0) return;
  const GLsizei stride = sizeof(RainVertex);
  glBindTexture(GL_TEXTURE_2D, gTextures.codeAtlas.texture);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glVertexPointer(3, GL_FLOAT, stride, &f.vertices[0].x);
  glTexCoordPointer(2, GL_FLOAT, stride, &f.vertices[0].s);
  glColorPointer(4, GL_FLOAT, stride, &f.vertices[0].r);
  glDrawArrays(GL_QUADS, 0, f.vertexCount);
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
  // The colour array leaves the current colour undefined; give it a known value again.
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

}  // namespace

void DrawStrand(CodeStrand* s) { VisitStrand(s, DrawGlyph); }

int FillRainBatch() {
  gField.vertexCount = 0;
  ForEachActiveStrand([](CodeStrand* s) { VisitStrand(s, AppendGlyph); });
  return gField.vertexCount;
}

void DrawRain() {
  glEnable(GL_BLEND);
  if (CanBatch()) {
    FillRainBatch();
    DrawBatch();
  } else {
    ForEachActiveStrand(DrawStrand);
  }
  glDisable(GL_BLEND);
}
