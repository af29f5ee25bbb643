// The saver's lifecycle: the one sequence every host calls (both programs, the render command,
// the render tests and the benchmark), whatever window or surface it draws into.
//
//   LoadSaverSettings()   before the host makes its surface (the full-screen hosts need
//                         "Monitor Mode" to place their GL windows)
//   StartSaver(start)     with the GL context current
//   RunSaverFrame()       once a frame
//   ResizeSaver(w, h)     when the GL window's size changes
//   StopSaver()           before the context goes, still current
//
// The core reaches the system only through gPlatform (common/platform.h), which the host fills
// first: ticks and surface are needed from StartSaver on.
//
// The calls act on the running scene. A host with several drawing areas keeps each further scene
// in a Scene value and runs it in turn with SwapScene (host/scene.h) around the same calls; a
// frame of several scenes is StartSaverFrame once, then ComposeSaverScene for each, then the
// swap: once for scenes that are viewports of one surface, after each scene for a surface each
// (host/monitor_scenes.h does the former).
#pragma once

#include <cstdint>

#include "common/drawing_area.h"
#include "host/frame_rate.h"

struct SaverStart {
  DrawingArea drawingArea;     // the GL window's client area, pixels
  bool previewMode = false;    // drawn into the settings' preview: no overlays, no mouse
  uint32_t seed = 0;           // of the random generator (the programs: RunSeed, common/random.h)
  bool showFrameRate = false;  // the frame rate in a corner (--fps), outside the preview
  DrawingArea overlayArea;     // SaverWindow::overlayArea; width 0: the whole drawing area
  bool drawsOverlays = true;   // SaverWindow::drawsOverlays
  // Where the drawing area lies in a GL surface it shares with other scenes: its lower-left
  // corner in GL's window coordinates (SaverWindow::viewportX/Y); 0, 0 for a surface of its own.
  int32_t viewportX = 0;
  int32_t viewportY = 0;
  // A further scene of a process whose first scene has started: the frame clock and the frame
  // pacing are the first one's and keep running, and the mouse device stays with the first.
  bool furtherScene = false;
  // The window is someone else's, who ends the saver on any input (a screen-saver daemon): the
  // mouse is theirs, so "Mouse Control" is off for the run.
  bool mouseBelongsToOthers = false;
  // Folder pictures are read and decoded on a thread of their own, so that a hung file system
  // stalls no frame (pictures/picture_cycle.h). The programs ask for it; tests and the render
  // command load at once, and so draw the same frames whatever the threads' timing.
  bool loadPicturesOffThread = false;
  // The system asks for less motion (a desktop setting): the run is calm (settings/run_options.h).
  bool systemAsksLessMotion = false;
};

// Loads the stored record gSettings from gPlatform.settings by the store's rules
// (settings/settings_store.h) and makes the run's switches (gRunOptions) from it. Always true.
bool LoadSaverSettings();

// Starts the saver on the current GL context: the drawing area and preview flag, the seed, the
// GL state, the scene (image 0, the countdown banner's first 10 s, the projection list), the
// projection, the frame clock and the frame pacing ("MaxFPS"); the frame driver and frame times
// start afresh. The first six frames then run the staged start-up. False, with nothing started,
// when gPlatform has no tick source or no surface.
bool StartSaver(const SaverStart& start);

// Seconds until the next frame may start at the run's frame rate (host/frame_rate.h: "MaxFPS",
// the refresh rate, power, the preview, blanking); 0: now. Hosts wait it out while handling
// input, then call RunSaverFrame; 0 before the saver started. While the display is off it is
// kDisplayOffRecheck and never 0: the host waits, tells the core the display's state again
// where it has no notice of a change (SetSaverPower), and asks again.
double SaverFrameWait();

// The host's news of the power source, the display and the refresh rate; the frame rate follows
// from the next SaverFrameWait on. Before StartSaver it is kept for the run to come.
void SetSaverPower(const SaverPower& power);

// "Blank After Minutes" has passed: every frame from now on is black and nothing else.
bool SaverBlanked();

// One frame: the frame times from the tick source, the frame composed, the buffers swapped.
// Counts as a frame start for the pacing whether or not the host waited. Nothing at all before
// StartSaver or after StopSaver. The same as StartSaverFrame, ComposeSaverScene and the swap.
void RunSaverFrame();

// A frame of several scenes begins: it counts once for the pacing, with the running scene
// started (any of them: the pacing is process-wide).
void StartSaverFrame();
// The running scene's part of the frame: its frame times from the shared frame clock, its frame
// composed into the back buffer at its viewport; no swap. Nothing outside StartSaver..StopSaver.
void ComposeSaverScene();

// The GL window has a new size: the drawing area and the projection list follow it (the flat
// view and the overlays follow the drawing area; an overlay area that no longer fits inside it
// gives way to the whole area). Sizes of 0 or less in either direction (a
// minimised window) and the current size change nothing; so does any call while the saver is
// not started.
void ResizeSaver(int width, int height);

// Releases the scene (textures, glyphs, strands, mouse) with the context still current, and gives
// up a folder picture still loading without waiting for its thread. Safe when the saver never
// started: it releases only what is there.
void StopSaver();
