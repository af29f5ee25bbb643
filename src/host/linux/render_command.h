// The render command: the saver's frames drawn offscreen (OSMesa, no X server) with scripted
// time, so a seed, a step and a start time always give the same pixels.
//
// Frame f (1-based) is painted with the tick counter at exactly f steps and the calendar at the
// start time + f x step (milliseconds included). The scripted calendar counts plain calendar
// time with no daylight-saving jumps, so the frames are the same in every time zone.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/platform.h"
#include "host/linux/command_line.h"
#include "host/scripted_time.h"

// Called with each written frame: its 1-based number and RGBA pixels, top row first. Returning
// false stops the rendering.
using FrameSink =
    std::function<bool(int frame, int width, int height, const std::vector<uint8_t>& rgba)>;

// Renders options.frames frames through the frame driver with the settings of gPlatform.settings
// and hands every options.every-th frame to sink: options.width x height pixels, or with
// options.monitors the layout's bounding rectangle, each planned monitor a scene of its own (the
// parts no monitor covers black). gPlatform.ui, files, resources and settings
// must be installed; ticks, calendar and surface are installed for the run and put back after.
// The core's start resets the frame driver and the drawing area, and the event loop is reset
// here, so it can run again.
// False with a reason when the surface cannot be made, the sink refuses a frame, the saver asks
// to quit (after its message) or a stop signal arrives.
bool RenderFrames(const RenderOptions& options, const FrameSink& sink, std::string* error);

// --render: every options.every-th frame into options.directory/frame-NNNNN.png, NNNNN being the
// frame's number (frames 30, 60, ... with --every 30). Makes the folder. Returns the exit code.
int RunRenderCommand(const RenderOptions& options);
