// The frame rate the core chose and why, in words: what --fps says on stderr when it changes.
#pragma once

#include <string>

#include "host/frame_rate.h"

// "30 frames a second (software renderer)", "no frames (display off)", "no frame-rate limit";
// every limit that sets the rate is named, the tightest alone deciding it.
std::string DescribeFrameRate(const FrameRateInputs& in);

// Prints "sorvane3d: <description>" on stderr, or "sorvane3d: <who>: <description>" for a
// non-empty who (one of several outputs), when it differs from the one reported last (*last,
// empty at first).
void ReportFrameRateChange(const FrameRateInputs& in, const std::string& who, std::string* last);
