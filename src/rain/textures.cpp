/*
 * Turns bitmap pixels into GL textures. Pixels come from the platform's resources, pass through
 * ConvertPixels, which adds the alpha byte, and reach GL through MakeTexture. A glyph strip is cut
 * into one texture per cell and may also be packed into a shared atlas; a single image becomes one
 * mipmapped texture. The names are kept in gTextures and gFontGlyphs, where 0 means nothing is
 * loaded, and the release functions rely on that. Pixel buffers are temporary and are freed once
 * GL has taken its copy.
 */
#include "rain/textures.h"

#include <cstdlib>
#include <cstring>

#include "common/gl_extensions.h"
#include "common/platform.h"

namespace {

constexpr int kMaxTextureSide = 8192;  // pixels; keeps every buffer size far from overflow

// The results are handed to std::free, so a replacement allocator must return memory that
// std::free accepts, or null to signal failure.
void* Allocate(size_t bytes) {
  return gTextures.allocate != nullptr ? gTextures.allocate(bytes) : std::malloc(bytes);
}

// Works on the texture bound to GL_TEXTURE_2D, so the new name must be bound first. The hook and
// GLU both return 0 for success, hence the comparisons.
bool BuildMipmaps(int width, int height, const uint8_t* rgba) {
  if (gTextures.buildMipmaps != nullptr) return gTextures.buildMipmaps(width, height, rgba) == 0;
  return gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA, width, height, GL_RGBA, GL_UNSIGNED_BYTE,
                           rgba) == 0;
}

void ReportTextureMemory(const char* text) {
  gPlatform.ui->ShowMessage(MessageSource::Program, "Error", text, MessageIcon::Error);
  gPlatform.ui->RequestQuit(0);
}

bool ReadBitmap(int id, BitmapPixels* bitmap) {
  if (gPlatform.resources == nullptr || !gPlatform.resources->ReadBitmap(id, bitmap)) {
    return false;
  }
  // The size check lets later code index rgb by width and height, and with both sides at least 1
  // the three bytes of the key colour exist. A strip lays its cells side by side, so its width may
  // go up to 8192 * 64 = 524288 pixels.
  const size_t pixels = static_cast<size_t>(bitmap->width) * static_cast<size_t>(bitmap->height);
  return bitmap->width > 0 && bitmap->height > 0 && bitmap->width <= kMaxTextureSide * 64 &&
         bitmap->height <= kMaxTextureSide && bitmap->rgb.size() >= pixels * 3;
}

// Uploads level 0, with the wrap and filter settings every glyph and image shares.
void MakeTexture(GLuint* name, int width, int height, bool mipmapped, const uint8_t* texels) {
  // Rows are width * 4 bytes long, so an alignment of 4 means no padding between them at any
  // width.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  // The old value of *name is overwritten without being deleted, so callers release an earlier
  // texture first. The new texture is still bound on return.
  glGenTextures(1, name);
  glBindTexture(GL_TEXTURE_2D, *name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  if (mipmapped) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    // Success means the levels are already uploaded, level 0 included. After a failure the mipmap
    // filter has to be replaced, because a texture without its full set of levels counts as
    // incomplete under it.
    if (BuildMipmaps(width, height, texels)) return;
  }
  // Single level, also when the mipmap build failed (not reported).
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
}

int NextPowerOfTwo(int n) {
  int p = 1;
  while (p < n) p *= 2;
  return p;
}

// The smallest power-of-two texture holding `count` padded cells, or false when none fits.
bool ChooseAtlasSize(int pitchX, int pitchY, int count, int maxSide, int* width, int* height) {
  // Tries each power-of-two width and takes the least height that fits. For 79 cells with a pitch
  // of 34, width 128 holds 3 per row, needs 27 rows or 918 texels, and so gets height 1024. Widths
  // 256, 512 and 1024 reach the same area of 131072, but the strict comparison keeps the first
  // that fits maxSide.
  long long bestArea = 0;
  for (int w = 1; w <= maxSide; w *= 2) {
    const int perRow = w / pitchX;
    if (perRow == 0) continue;
    const int rows = (count + perRow - 1) / perRow;
    const int h = NextPowerOfTwo(rows * pitchY);
    if (h > maxSide) continue;
    const long long area = static_cast<long long>(w) * h;
    if (bestArea == 0 || area < bestArea) {
      bestArea = area;
      *width = w;
      *height = h;
    }
  }
  return bestArea != 0;
}

// Packs the cells of the strip into one single-level texture, each with a transparent border.
void MakeAtlas(const BitmapPixels& strip, int cellHeight, int cellWidth, int cellCount,
               int alphaMode, const uint8_t key[3], GlyphAtlas* atlas) {
  *atlas = GlyphAtlas{};
  // The atlas tables have kCodeGlyphCount entries, so a longer strip gets no atlas instead of
  // writing past them.
  if (cellCount > kCodeGlyphCount) return;
  GLint maxSide = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
  if (maxSide > kMaxTextureSide) maxSide = kMaxTextureSide;
  // One border texel on either side of a cell, so neighbouring cells are two texels apart.
  const int pitchX = cellWidth + 2;
  const int pitchY = cellHeight + 2;
  int width = 0;
  int height = 0;
  if (!ChooseAtlasSize(pitchX, pitchY, cellCount, maxSide, &width, &height)) return;

  const size_t bytes = static_cast<size_t>(width) * height * 4;
  uint8_t* texels = static_cast<uint8_t*>(Allocate(bytes));
  uint8_t* cell = static_cast<uint8_t*>(Allocate(static_cast<size_t>(cellWidth) * cellHeight * 4));
  if (texels == nullptr || cell == nullptr) {
    // Either allocation may have succeeded; freeing the null one does nothing.
    std::free(texels);
    std::free(cell);
    return;  // the rain draws glyph by glyph instead
  }
  // The zero fill supplies the transparent borders and the unused space, since the copies below
  // write just the cells' own texels.
  std::memset(texels, 0, bytes);
  const int perRow = width / pitchX;
  for (int k = 0; k < cellCount; ++k) {
    // The + 1 steps over the border. With 3 cells per row and a pitch of 34, cell 4 is in column 1
    // of row 1 and starts at texel (35, 35).
    const int left = (k % perRow) * pitchX + 1;
    const int top = (k / perRow) * pitchY + 1;
    ConvertPixels(strip, k * cellWidth, 0, cellWidth, cellHeight, alphaMode, key, cell);
    for (int y = 0; y < cellHeight; ++y) {
      std::memcpy(texels + (static_cast<size_t>(top + y) * width + left) * 4,
                  cell + static_cast<size_t>(y) * cellWidth * 4,
                  static_cast<size_t>(cellWidth) * 4);
    }
    atlas->cells[k][0] = static_cast<float>(left) / width;
    atlas->cells[k][1] = static_cast<float>(top) / height;
    atlas->cells[k][2] = static_cast<float>(left + cellWidth) / width;
    atlas->cells[k][3] = static_cast<float>(top + cellHeight) / height;
    atlas->blank[k] = !FindInkInset(cell, cellWidth, cellHeight, atlas->inkInset[k]);
  }
  atlas->width = width;
  atlas->height = height;
  atlas->mirroredRepeat =
      OffersMirroredRepeat(reinterpret_cast<const char*>(glGetString(GL_VERSION)),
                           reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)));
  MakeTexture(&atlas->texture, width, height, false, texels);
  std::free(cell);
  std::free(texels);
}

}  // namespace

bool FindInkInset(const uint8_t* rgba, int cellWidth, int cellHeight, float inset[4]) {
  // An empty box to begin with: the first inked texel replaces all four bounds, and right stays -1
  // when there is none.
  int left = cellWidth, top = cellHeight, right = -1, bottom = -1;
  for (int y = 0; y < cellHeight; ++y) {
    for (int x = 0; x < cellWidth; ++x) {
      const uint8_t* t = rgba + (static_cast<size_t>(y) * cellWidth + x) * 4;
      // Colour counts as well as alpha, so a black texel with alpha 255 is ink too.
      if ((t[0] | t[1] | t[2] | t[3]) == 0) continue;
      if (x < left) left = x;
      if (x > right) right = x;
      if (y < top) top = y;
      if (y > bottom) bottom = y;
    }
  }
  inset[0] = inset[1] = inset[2] = inset[3] = 0.0f;
  if (right < 0) return false;
  // Texel x spans x..x+1; a linear sample reads texel x from x - 0.5 to x + 1.5.
  const int keptLeft = left > 0 ? left - 1 : 0;
  const int keptTop = top > 0 ? top - 1 : 0;
  // The right and bottom bounds are exclusive, hence + 2 for one extra texel. In a cell 32 wide
  // with ink in columns 5 to 20, columns 4 to 21 are kept: the left inset is 4 / 32 and the right
  // one (32 - 22) / 32.
  const int keptRight = right + 2 < cellWidth ? right + 2 : cellWidth;
  const int keptBottom = bottom + 2 < cellHeight ? bottom + 2 : cellHeight;
  inset[0] = static_cast<float>(keptLeft) / cellWidth;
  inset[1] = static_cast<float>(keptTop) / cellHeight;
  inset[2] = static_cast<float>(cellWidth - keptRight) / cellWidth;
  inset[3] = static_cast<float>(cellHeight - keptBottom) / cellHeight;
  return true;
}

uint8_t TexelAlpha(int mode, uint8_t r, uint8_t g, uint8_t b, const uint8_t key[3]) {
  switch (mode) {
    case ColorKey:
      return (r == key[0] && g == key[1] && b == key[2]) ? 0 : 255;
    case Brightness: {
      uint8_t m = r > g ? r : g;
      return m > b ? m : b;
    }
    default:
      return 255;
  }
}

void ConvertPixels(const BitmapPixels& bitmap, int left, int top, int width, int height, int mode,
                   const uint8_t key[3], uint8_t* texels) {
  for (int y = 0; y < height; ++y) {
    // Source rows are bitmap.width pixels apart and target rows are packed at width. Cell 2 of a
    // strip with 32-pixel cells starts 64 pixels, or 192 bytes, into the row.
    const uint8_t* from =
        bitmap.rgb.data() + (static_cast<size_t>(top + y) * bitmap.width + left) * 3;
    uint8_t* to = texels + static_cast<size_t>(y) * width * 4;
    for (int x = 0; x < width; ++x, from += 3, to += 4) {
      to[0] = from[0];
      to[1] = from[1];
      to[2] = from[2];
      to[3] = TexelAlpha(mode, from[0], from[1], from[2], key);
    }
  }
}

bool CutGlyphStrip(int bitmapId, int cellHeight, int cellWidth, int cellCount, int alphaMode,
                   bool mipmapped, GLuint* names, GlyphAtlas* atlas) {
  if (cellHeight <= 0 || cellWidth <= 0 || cellCount <= 0 || cellHeight > kMaxTextureSide ||
      cellWidth > kMaxTextureSide) {
    return false;
  }
  // The buffer is obtained before the strip is read, so running out of memory is reported even
  // when the bitmap does not exist.
  uint8_t* buffer =
      static_cast<uint8_t*>(Allocate(static_cast<size_t>(cellWidth) * cellHeight * 4));
  if (buffer == nullptr) {
    ReportTextureMemory("Error alocating texture memory!!");
    return false;
  }
  BitmapPixels strip;
  if (!ReadBitmap(bitmapId, &strip) || strip.height < cellHeight ||
      static_cast<long long>(strip.width) < static_cast<long long>(cellCount) * cellWidth) {
    std::free(buffer);
    return false;
  }
  // The key is taken once from the strip, so cells after the first are compared with the strip's
  // corner and not their own.
  const uint8_t key[3] = {strip.rgb[0], strip.rgb[1], strip.rgb[2]};
  for (int k = 0; k < cellCount; ++k) {
    ConvertPixels(strip, k * cellWidth, 0, cellWidth, cellHeight, alphaMode, key, buffer);
    MakeTexture(&names[k], cellWidth, cellHeight, mipmapped, buffer);
  }
  std::free(buffer);
  // The single textures exist by now, so a failed atlas does not change the result.
  if (atlas != nullptr) MakeAtlas(strip, cellHeight, cellWidth, cellCount, alphaMode, key, atlas);
  return true;
}

// Each loader first releases what it loaded before: the textures are process-wide, and every
// scene of a process with several monitors runs the start-up that loads them.
void LoadCodeGlyphs() {
  ReleaseCodeGlyphs();
  CutGlyphStrip(kCodeGlyphBitmap, kGlyphCellSize, kGlyphCellSize, kCodeGlyphCount, Brightness,
                false, gTextures.codeGlyphs, &gTextures.codeAtlas);
}

void LoadFontGlyphs() {
  ReleaseFontGlyphs();
  CutGlyphStrip(kFontGlyphBitmap, kGlyphCellSize, kGlyphCellSize, kFontGlyphCount, Brightness, true,
                gFontGlyphs.glyphs);
}

bool LoadImageTexture(int bitmapId, int slot, int alphaMode) {
  if (slot < 0 || slot >= kImageSlotCount) return false;
  BitmapPixels bitmap;
  if (!ReadBitmap(bitmapId, &bitmap)) return false;
  uint8_t* buffer =
      static_cast<uint8_t*>(Allocate(static_cast<size_t>(bitmap.width) * bitmap.height * 4));
  if (buffer == nullptr) {
    ReportTextureMemory("Error allocating texture memory!!");
    return false;
  }
  const uint8_t key[3] = {bitmap.rgb[0], bitmap.rgb[1], bitmap.rgb[2]};
  ConvertPixels(bitmap, 0, 0, bitmap.width, bitmap.height, alphaMode, key, buffer);
  GLuint& name = gTextures.imageTextures[slot];
  // The old texture goes after the new bitmap and buffer are ready, so a failed load leaves the
  // slot's earlier image in place.
  if (name != 0) glDeleteTextures(1, &name);
  MakeTexture(&name, bitmap.width, bitmap.height, true, buffer);
  std::free(buffer);
  return true;
}

void ReleaseImageTextures() {
  for (GLuint& name : gTextures.imageTextures) {
    if (name != 0) glDeleteTextures(1, &name);
    name = 0;
  }
}

void ReleaseFontGlyphs() {
  for (GLuint& name : gFontGlyphs.glyphs) {
    if (name != 0) glDeleteTextures(1, &name);
    name = 0;
  }
}

void ReleaseCodeGlyphs() {
  bool any = false;
  // With no name set the delete call is skipped. One set name is enough to pass the whole array,
  // because GL ignores zeros in it.
  for (GLuint name : gTextures.codeGlyphs) any = any || name != 0;
  if (any) glDeleteTextures(kCodeGlyphCount, gTextures.codeGlyphs);
  for (GLuint& name : gTextures.codeGlyphs) name = 0;
  if (gTextures.codeAtlas.texture != 0) glDeleteTextures(1, &gTextures.codeAtlas.texture);
  // Resetting the whole record also puts wrap back to GL_CLAMP, which is what MakeTexture gives
  // the next atlas.
  gTextures.codeAtlas = GlyphAtlas{};
}
