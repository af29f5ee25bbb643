// How many frames a second the saver draws: the least of what the user allows ("MaxFPS"), what
// the monitor can show (its refresh rate) and what the machine's state asks for (battery,
// battery saver, a software renderer, the settings' preview), and none at all while the display
// is off. A blanked run ("Blank After Minutes") draws one black frame a second, so that a window
// uncovered or remapped is black again within a second.
#pragma once

#include <cstdint>

enum class PowerSource : uint8_t { Mains, Battery, BatterySaver };

// A software renderer's limit when "Software Renderer Savings" is on, and the preview's: the
// preview is a thumbnail beside controls, where a smooth fall buys nothing.
constexpr int kSoftwareRendererFps = 30;
constexpr int kPreviewFps = 15;
constexpr int kBlankedFps = 1;
// While the display is off the hosts look again this often whether it came back (where the
// system sends no notice of it, as DPMS does not) and otherwise sleep.
constexpr double kDisplayOffRecheck = 1.0;

struct FrameRateInputs {
  int maxFps = 0;      // "MaxFPS": 0 = no limit
  int batteryFps = 0;  // "Battery FPS": 0 = no other limit on battery
  PowerSource power = PowerSource::Mains;
  int refreshHz = 0;  // the monitor's refresh rate, 0 = not known
  bool displayOn = true;
  bool preview = false;
  bool softwareRenderer = false;  // a software renderer, with "Software Renderer Savings" on
  bool blanked = false;           // "Blank After Minutes" has passed
};

// What a host knows of the power and the display, told to the core when it changes
// (SetSaverPower, host/saver_core.h).
struct SaverPower {
  PowerSource source = PowerSource::Mains;
  bool displayOn = true;
  int refreshHz = 0;  // of the monitor the first scene is on, 0 = not known
};

// What the run's rate is chosen from: the run's settings from its start, the power and the
// display as the host last told them, and `blanked` from blankAt on.
struct RatePolicy {
  FrameRateInputs inputs;
  double blankAt = 0.0;  // the frame clock's reading at which the rain ends; 0: never
};

extern RatePolicy& gRatePolicy;  // process-wide (a member of gProcess, host/saver_records.h)

// Frames a second at most; 0 = no limit, kNoFrames = nothing is drawn.
constexpr int kNoFrames = -1;
int ChooseFrameRate(const FrameRateInputs& in);

// What GL_RENDERER names a renderer that draws on the processor: Mesa's llvmpipe, softpipe and
// swrast, and Windows' own GDI Generic.
bool IsSoftwareRenderer(const char* glRenderer);
