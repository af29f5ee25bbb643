// The Linux program's command line: the xscreensaver options, the screen-saver letters shared
// with the Windows program, the render command and the settings overrides.
//
//   -root                  draw into $XSCREENSAVER_WINDOW, else the root window
//   -window-id ID          draw into that window (wins over -root)
//   -window                our own 1280x720 window
//   -s | -p ID | -c | -a   the screen-saver letters, parsed like the Windows ones
//   --render DIR [...]     frames to PNG files offscreen, no X server
//   --numlines N, --clock, --no-clock, --color '#RRGGBB', --count-to YYYY-MM-DD, ...
//                          one flag per setting (kOptionFlags), overriding the settings file
//                          (colours also as RRGGBB, RGB or an X11 colour name; dates also
//                          without leading zeros, 2027-1-1)
//   --set NAME=VALUE       overrides any setting by its name (repeatable, any mode)
//   --fps                  the frame rate in a corner
//   -display NAME          the X display (else $DISPLAY)
//   --help
//
// Every word may have one dash or two, as xscreensaver writes them. Text values (and --set's
// names) come back whole from xscreensaver's settings tool, which wraps long lines inside quotes:
// a run of blanks holding a tab or a line break reads as one space. Window ids are hex (0x...)
// or decimal, 1..0xFFFFFFFF. Nothing here touches X or the files.
//
// A screen-saver daemon (-root, -window-id, or $XSCREENSAVER_WINDOW set outside -s, -window, -c
// and --render) passes on whatever was typed into its settings page, unchecked, and shows a
// crash for any exit. So there a bad setting value only becomes a warning: that one value is
// left out and the stored one stays. Everywhere else it is refused (BadOption).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "camera/scripted_mouse.h"
#include "common/platform.h"
#include "host/saver_window.h"

enum class LinuxMode : uint8_t {
  Root,        // -root
  WindowId,    // -window-id ID
  OwnWindow,   // -window
  FullScreen,  // -s
  Preview,     // -p ID
  Configure,   // -c, or no mode at all
  Render,      // --render DIR
  Help,        // --help
  Invalid,     // unknown mode or option, bad window id: exit code -1
  BadOption,   // a bad value for a known option of the render command: exit code 2
};

struct RenderOptions {
  std::string directory;
  int frames = 300;
  int width = 1280;
  int height = 720;
  uint32_t seed = 1;
  double step = 1.0 / 30.0;   // seconds a frame
  int every = 1;              // write frames every, 2 x every, ...
  bool hasStartTime = false;  // else the calendar starts now
  CalendarTime startTime;     // fields as given by --time; millisecond 0
  std::string mouseScript;    // --mouse-script: the file of scripted mouse readings, or empty
  MouseScript mouse;          // what the render reads as the mouse (still when empty)
  bool showFps = false;       // --fps, as LinuxCommand::showFps
  // --monitors: a monitor layout drawn in the chosen "Monitor Mode" into one image the size of
  // the layout's bounding rectangle (which --size then does not set); empty: one --size image.
  std::vector<MonitorDescription> monitors;
};

// A colour given by name ("red", "light blue"): only the X server knows the names, so the parser
// leaves it to ResolveColorNames.
struct ColorName {
  std::string word;      // the flag as given, for the messages
  std::string name;      // the value as given
  const char* option;    // the first of the three channels it sets
  size_t overrideIndex;  // where in settingOverrides its three values go
};

struct LinuxCommand {
  LinuxMode mode = LinuxMode::Invalid;
  uint32_t windowId = 0;    // WindowId and Preview
  std::string displayName;  // empty: $DISPLAY
  // From --set and the settings' flags (--numlines 800, --no-clock, ...), in command-line order.
  std::vector<std::pair<std::string, std::string>> settingOverrides;
  bool showFps = false;  // --fps: the frame rate in a corner
  RenderOptions render;
  std::string error;                  // why the mode is Invalid or BadOption
  bool daemon = false;                // run by a screen-saver daemon: bad values are warnings
  std::vector<std::string> warnings;  // the values left out for that, one message each
  std::vector<ColorName> colorNames;  // in command-line order
};

// argv[0] is the program name and is skipped.
LinuxCommand ParseLinuxCommand(int argc, const char* const* argv);

// Turns the colour names into their three settings, where the parser would have put them.
// resolve gives a name's channels 0..255, false when it knows no such name. An unknown name is
// a warning for a daemon, else the command becomes BadOption. Returns false when it did that.
bool ResolveColorNames(
    LinuxCommand* command,
    const std::function<bool(const std::string& name, int channels[3])>& resolve);

// A window id, hex "0x..." (either case) or decimal, 1..0xFFFFFFFF, nothing after it.
bool ParseWindowId(const char* text, uint32_t* id);

// A monitor layout, "WxH+X+Y,WxH+X+Y,...": each monitor's size (1..8192) and place (either
// offset may be negative, as -1280 or +-1280), at most 16 of them, their bounding rectangle at
// most 8192 a side. A '*' before one marks it primary; without one the first is.
bool ParseMonitorLayout(const char* text, std::vector<MonitorDescription>* monitors);

// "YYYY-MM-DD HH:MM:SS" (month and day may drop their leading zero) with a real date (leap years
// counted) into fields; yearDay is filled, epochSeconds is left 0.
bool ParseCalendarText(const char* text, CalendarTime* time);

// The text of --help.
std::string LinuxUsageText();
