// The saver on a Wayland desktop: one surface per output, each output its own saver.
//
//   --wayland   always; -s chooses it by itself where WAYLAND_DISPLAY is set and the compositor
//               offers the layer shell (WaylandOffersLayerShell), else -s runs under XWayland.
//
// Where the compositor has the layer shell (sway, Hyprland, KDE), each output gets a layer
// surface on the overlay layer, anchored to all four edges, exclusive zone -1 and the keyboard
// exclusively; elsewhere (GNOME, Weston) each gets a full-screen toplevel window. Outputs that
// come while it runs get a surface and a scene of their own, outputs that go lose theirs.
//
// It never locks: a locker runs it (swaylock-plugin --command-each) and does the authenticating.
// It ends, with status 0, on any key, a button, a pointer movement past close_on_input.h's
// threshold, or SIGTERM. The overlays are drawn on the first output only, unless "Overlays On
// Every Monitor" is on.
//
// Drawing goes through EGL (EGL_OPENGL_API) on a wl_egl_window, so the GL 1.1 drawing is the
// same as everywhere: swap interval 0, a frame callback asked for before each frame, and "MaxFPS"
// on top, each output paced on its own. Each output's rate (host/frame_rate.h) also hears its
// mode's refresh rate and the power source (power_source.h); an output whose frame callback has
// not come for a second is taken as hidden (its display off, or covered), and nothing is drawn
// on it until the callback comes. With every output hidden the loop wakes once a second.
#pragma once

#include "host/linux/command_line.h"

// Whether $WAYLAND_DISPLAY names a compositor that offers zwlr_layer_shell_v1. False when there
// is no Wayland display to connect to.
bool WaylandOffersLayerShell();

// Runs the saver until it ends. gPlatform must be installed (the surface is filled here). Returns
// the exit code: 0, or 1 after a message on stderr when there is no Wayland display or no
// surface or GL context can be made.
int RunWaylandSaver(const LinuxCommand& command);
