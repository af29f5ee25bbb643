// The saver on an X display: the window (ours or someone else's), its GL surface (GLX, or EGL on
// a display without the GLX extension, x11_egl.h) and the event loop that paints the frames.
//
//   -root, -window-id, -p   someone else's window: drawn into with that window's visual, never
//                           mapped, moved or grabbed; its resizes are followed and its
//                           destruction ends the saver. -p is the preview (previewMode). A
//                           daemon runs one process per monitor, each one scene; -root on a
//                           bare root (no $XSCREENSAVER_WINDOW) draws per monitor as -s does.
//   -window                 our own 1280x720 window; Escape, q or the window manager's close.
//   -s                      our own override-redirect window over the whole screen, the drawing
//                           in a child over the monitors "Monitor Mode" plans (XRandR 1.5's
//                           monitors; the whole screen without them): one scene over the whole
//                           screen, one on the primary monitor, or one on each monitor, each a
//                           viewport of the one GL window (monitor_scenes.h); a change of the
//                           screen or its outputs plans them afresh. The cursor is hidden and
//                           input ends it by the rule of close_on_input.h. Under XWayland the
//                           compositor takes the focus from an override-redirect window 1 ms
//                           after giving it, so there the loss of the focus does not end it;
//                           keys, buttons, motion and SIGTERM still do.
//
// Frames follow each other as fast as the buffer swap allows (vertical sync through
// GLX_EXT_swap_control or GLX_MESA_swap_control where offered), but never more than "MaxFPS" a
// second, whether or not the swap waits: between frames the loop sleeps on the X connection, so
// input and SIGTERM are handled during the wait. The core's rate (host/frame_rate.h) also hears
// the refresh rate of the CRTC under the first scene (XRandR), whether DPMS has turned the
// display off (asked once a second: DPMS sends no event) and the power source (power_source.h).
#pragma once

#include <string>
#include <vector>

#include "host/linux/command_line.h"
#include "host/saver_window.h"

constexpr int kOwnWindowWidth = 1280;
constexpr int kOwnWindowHeight = 720;

// Whether the X server is a Wayland compositor's XWayland: the session names a Wayland display,
// or the server names its outputs XWAYLAND0, XWAYLAND1, ...
bool LooksLikeXWayland(const char* waylandDisplay, const std::vector<std::string>& outputNames);

// An XRandR mode's refresh rate, rounded to whole hertz: the dot clock over the pixels of a whole
// frame, a doubled scan taking two passes a frame and an interlaced one half a frame a pass. 0
// when the mode does not say (Xvfb's modes have no clock).
int ModeRefreshHz(unsigned long dotClock, unsigned hTotal, unsigned vTotal, bool doubleScan,
                  bool interlace);

// The index of the CRTC rectangle that covers the most of area; -1 when none touches it.
int CrtcUnder(const ScreenRect& area, const std::vector<ScreenRect>& crtcs);

// Reads the command's colour names (ResolveColorNames) from the X server of its display; a name
// it does not know makes a strict mode BadOption. Does nothing in the modes without X, or when
// the display cannot be opened (the mode then fails on that).
void ResolveX11ColorNames(LinuxCommand* command);

// Runs the modes above until the saver ends. gPlatform must be installed (the surface is filled
// here). Returns the exit code: 0, 1 when the window or GL surface cannot be made (after the
// "Error Creating Window" box), -1 when the window to draw into does not exist. Under a daemon
// (command.daemon) a run that SIGTERM ended does not return: the process ends by that signal.
int RunX11Saver(const LinuxCommand& command);
