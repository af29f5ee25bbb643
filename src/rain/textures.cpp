#include "rain/textures.h"

GlyphTextures gTextures;

void LoadCodeGlyphs() {}
void LoadFontGlyphs() {}
void LoadImageTexture(int, int, int) {}
void ReleaseImageTextures() {}
void ReleaseFontGlyphs() {}
void ReleaseCodeGlyphs() {}
