/*
 * Puts the chosen frame rate into words and prints them on stderr when they change. A report
 * passes two filters, first the inputs and then the finished text, both kept in the caller's
 * FrameRateReport, so each output needs its own.
 */
#include "host/linux/power_report.h"

#include <cstdio>
#include <utility>

std::string DescribeFrameRate(const FrameRateInputs& in) {
  const int rate = ChooseFrameRate(in);
  if (rate == kNoFrames) return "no frames (display off)";
  if (in.blanked) return "1 frame a second (blanked)";
  if (rate <= 0) return "no frame-rate limit";
  std::string reasons;
  // Limits that tie are all named: at a rate of 60, refreshHz 60 and maxFps 60 give "(refresh
  // rate, MaxFPS)".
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

namespace {

bool SameInputs(const FrameRateInputs& a, const FrameRateInputs& b) {
  // A field added to FrameRateInputs must be compared here too, or a change in it alone goes
  // unreported.
  return a.maxFps == b.maxFps && a.batteryFps == b.batteryFps && a.power == b.power &&
         a.refreshHz == b.refreshHz && a.displayOn == b.displayOn && a.preview == b.preview &&
         a.softwareRenderer == b.softwareRenderer && a.blanked == b.blanked;
}

}  // namespace

void ReportFrameRateChange(const FrameRateInputs& in, int output, FrameRateReport* last) {
  if (last->heard && SameInputs(in, last->inputs)) return;
  last->heard = true;
  last->inputs = in;
  std::string now = DescribeFrameRate(in);
  // New inputs can give the same words, as when a limit above the rate moves.
  if (now == last->words) return;
  last->words = std::move(now);
  if (output < 0) {
    std::fprintf(stderr, "sorvane3d: %s\n", last->words.c_str());
  } else {
    std::fprintf(stderr, "sorvane3d: output %d: %s\n", output, last->words.c_str());
  }
  std::fflush(stderr);
}
