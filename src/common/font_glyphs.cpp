#include "common/font_glyphs.h"

FontGlyphs gFontGlyphs;
