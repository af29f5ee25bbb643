/* The resource ids, shared by the resource script (resources/sorvane3d.rc) and the code: the
   Windows program's compiled resources and the Linux program's embedded bitmaps (named
   resources/bitmaps/<id>-<what>.bmp) use the same numbers. Plain defines: the resource compiler
   reads this file too. */
#pragma once

#define SORVANE_STRING_DESCRIPTION 1 /* the saver's name in the display settings */
#define SORVANE_ICON_FRAMEWORK 100   /* the framework window's class icon */
#define SORVANE_BITMAP_DOT 101       /* image slot 0 */
#define SORVANE_BITMAP_CODE_GLYPHS 102
#define SORVANE_BITMAP_FONT_GLYPHS 103
#define SORVANE_BITMAP_TITLE 105      /* image slot 2 */
#define SORVANE_BITMAP_CROSS 106      /* image slot 1 */
#define SORVANE_BITMAP_DIALOG 104     /* the settings dialog's surface, drawn for 96 dpi */
#define SORVANE_BITMAP_DIALOG_2X 1104 /* the same at twice the size, for scaled displays */
#define SORVANE_DIALOG_SETTINGS 2003  /* the settings dialog's template */

#ifndef RC_INVOKED
constexpr int kDescriptionStringId = SORVANE_STRING_DESCRIPTION;
constexpr int kFrameworkIconId = SORVANE_ICON_FRAMEWORK;
constexpr int kDotBitmap = SORVANE_BITMAP_DOT;
constexpr int kCodeGlyphBitmap = SORVANE_BITMAP_CODE_GLYPHS;
constexpr int kFontGlyphBitmap = SORVANE_BITMAP_FONT_GLYPHS;
constexpr int kTitleBitmap = SORVANE_BITMAP_TITLE;
constexpr int kCrossBitmap = SORVANE_BITMAP_CROSS;
constexpr int kDialogBitmapId = SORVANE_BITMAP_DIALOG;
constexpr int kDialogBitmap2xId = SORVANE_BITMAP_DIALOG_2X;
constexpr int kDialogTemplateId = SORVANE_DIALOG_SETTINGS;
#endif
