#include "host/frame_rate.h"

#include <cstring>
#include <initializer_list>

namespace {

// The lower of two limits where 0 means none.
int Tighter(int a, int b) {
  if (a <= 0) return b;
  if (b <= 0) return a;
  return a < b ? a : b;
}

}  // namespace

int ChooseFrameRate(const FrameRateInputs& in) {
  if (!in.displayOn) return kNoFrames;
  if (in.blanked) return kBlankedFps;
  int fps = Tighter(in.maxFps, in.refreshHz);
  if (in.power != PowerSource::Mains) fps = Tighter(fps, in.batteryFps);
  if (in.softwareRenderer) fps = Tighter(fps, kSoftwareRendererFps);
  if (in.preview) fps = Tighter(fps, kPreviewFps);
  return fps;
}

bool IsSoftwareRenderer(const char* glRenderer) {
  if (glRenderer == nullptr) return false;
  for (const char* name : {"llvmpipe", "softpipe", "swrast", "GDI Generic"}) {
    if (std::strstr(glRenderer, name) != nullptr) return true;
  }
  return false;
}
