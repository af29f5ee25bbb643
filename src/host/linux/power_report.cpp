#include "host/linux/power_report.h"

#include <cstdio>
#include <utility>

std::string DescribeFrameRate(const FrameRateInputs& in) {
  const int rate = ChooseFrameRate(in);
  if (rate == kNoFrames) return "no frames (display off)";
  if (in.blanked) return "1 frame a second (blanked)";
  if (rate <= 0) return "no frame-rate limit";
  std::string reasons;
  auto name = [&reasons, rate](bool applies, int limit, const std::string& reason) {
    if (!applies || limit != rate) return;
    if (!reasons.empty()) reasons += ", ";
    reasons += reason;
  };
  name(in.preview, kPreviewFps, "preview");
  name(in.softwareRenderer, kSoftwareRendererFps, "software renderer");
  name(in.power == PowerSource::Battery, in.batteryFps, "on battery");
  name(in.power == PowerSource::BatterySaver, in.batteryFps, "battery saver");
  name(true, in.refreshHz, "refresh rate");
  name(true, in.maxFps, "MaxFPS");
  std::string text = std::to_string(rate) + (rate == 1 ? " frame a second" : " frames a second");
  return reasons.empty() ? text : text + " (" + reasons + ")";
}

void ReportFrameRateChange(const FrameRateInputs& in, const std::string& who, std::string* last) {
  std::string now = DescribeFrameRate(in);
  if (now == *last) return;
  *last = std::move(now);
  if (who.empty()) {
    std::fprintf(stderr, "sorvane3d: %s\n", last->c_str());
  } else {
    std::fprintf(stderr, "sorvane3d: %s: %s\n", who.c_str(), last->c_str());
  }
  std::fflush(stderr);
}
