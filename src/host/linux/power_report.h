// The frame rate the core chose and why, in words: what --fps says on stderr when it changes.
#pragma once

#include <string>

#include "host/frame_rate.h"

// "30 frames a second (software renderer)", "no frames (display off)", "no frame-rate limit";
// every limit that sets the rate is named, the tightest alone deciding it.
std::string DescribeFrameRate(const FrameRateInputs& in);

// What --fps said last about one rate: the hosts ask before every frame, and the words are made
// only when what they are made from changed.
struct FrameRateReport {
  bool heard = false;
  FrameRateInputs inputs;  // what `words` were made from
  std::string words;       // as said last; empty at first
};

// Prints "sorvane3d: <description>" on stderr, or "sorvane3d: output N: <description>" for an
// output index of 0 or more (one of several outputs), when it differs from the one said last.
void ReportFrameRateChange(const FrameRateInputs& in, int output, FrameRateReport* last);
