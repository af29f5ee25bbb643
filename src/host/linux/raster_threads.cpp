/*
 * Measures an X screen, turns its pixel count into a thread count and passes that to llvmpipe
 * through the environment, with the caller carrying the size from one function to the next.
 */
#include "host/linux/raster_threads.h"

#include <X11/Xlib.h>

#include <cstdlib>

bool ReadScreenSize(const std::string& displayName, int* width, int* height) {
  Display* display = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
  if (display == nullptr) return false;
  *width = DisplayWidth(display, DefaultScreen(display));
  *height = DisplayHeight(display, DefaultScreen(display));
  XCloseDisplay(display);
  return true;
}

int RasterThreadsFor(int width, int height, int processors) {
  // Widened before the multiplication, which could overflow an int. 1920x1080 gives 2073600, above
  // 1024000 and within 4147200, so 4 threads.
  const long long pixels = static_cast<long long>(width) * height;
  int threads = 16;  // llvmpipe's own most, which its default of one a processor stops at
  if (pixels <= 1280LL * 800) {
    threads = 2;
  } else if (pixels <= 3840LL * 1080) {
    threads = 4;
  }
  if (threads > processors) threads = processors;
  // A processor count of 0 or less has pulled threads below 1 by now.
  return threads < 1 ? 1 : threads;
}

RasterThreads SetRasterThreads(int width, int height, int processors) {
  RasterThreads answer;
  // Set but empty counts as set too: getenv gives null only for an unset variable.
  if (const char* set = std::getenv("LP_NUM_THREADS")) {
    answer.count = set;
    return answer;
  }
  answer.count = std::to_string(RasterThreadsFor(width, height, processors));
  answer.chosen = true;
  setenv("LP_NUM_THREADS", answer.count.c_str(), 0);
  return answer;
}

std::string DescribeRasterThreads(const RasterThreads& threads, int width, int height) {
  std::string line = "llvmpipe threads " + threads.count;
  if (threads.chosen) {
    line += " (for " + std::to_string(width) + "x" + std::to_string(height) + ")";
  } else {
    line += " (LP_NUM_THREADS)";
  }
  return line;
}
