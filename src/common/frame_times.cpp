#include "common/frame_times.h"

FrameTimes gFrameTimes;
