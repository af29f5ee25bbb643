// The settings dialog of the Windows program: template 2003 run by ScreenSaverConfigureDialog,
// which hands every action to the portable dialog logic (settings/config_dialog.h) and does the
// window's own part: the rounded shape, the background picture scaled to the window, dragging
// by any point, the swatches, the colour chooser, the folder browser and the shell's open.
// The check boxes and radio buttons have no text, their labels being painted in the picture, so
// the window also draws their keyboard focus (a focus rectangle around the painted label, unless
// the window hides focus marks from mouse users) and their disabled look (grey label, grey box)
// itself; the swatches are tab stops with a focus mark of their own that Space or Enter opens.
#pragma once

#ifndef _WIN32
#error "settings/win32/configure_dialog.h is for the Windows program only"
#endif

#include <vector>

#include "common/win32/windows_api.h"
#include "settings/config_dialog.h"

constexpr UINT_PTR kSwatchTimerId = 1;
// The static text above the folder button that says the folder is missing or empty now; made
// only when it has something to say (no control of template 2003 has this id).
constexpr int kFolderNoteId = 1090;
constexpr const char* kReadMeDocument = "c:\\program files\\quillfen\\sorvane3d\\readme.htm";

// The dialog procedure of template 2003. Handles dialog start, paint (the swatches, then the
// default painting), the swatch timer, commands (clicks only), horizontal scrolling, a left
// press on the surface (starts moving the window), size changes (a new DPI reshapes it), the
// help key (the read-me), the colour of the check boxes' surroundings and the custom drawing of
// disabled check boxes.
INT_PTR CALLBACK ScreenSaverConfigureDialog(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam);

// Shows template 2003 modally, owned by owner (null: no owner). The dialog's result:
// kDialogClosed or kDialogClosedUnsaved (settings/config_dialog.h); -1 when it could not be shown.
INT_PTR RunConfigureDialog(HINSTANCE instance, HWND owner);

// Fills each swatch (1018, 1019, 1031) with its colour inside its one-pixel black frame, with
// the focus rectangle inside that when the swatch has the keyboard focus and marks are shown.
void PaintColorSwatches(HWND dialog);

// The 48 controls of template 2003 in its order: the portable table's, with the monitor choice
// (kMonitorDialogControls, placed here: the three radio buttons one under another, the overlays'
// check box indented under them) where the stretch check box 1024 was.
std::vector<DialogControl> TemplateControls();

// A horizontal scroll bar's notification code (SB_LINELEFT ...) in the logic's terms.
ScrollCode ScrollCodeFromWin32(WORD code);
