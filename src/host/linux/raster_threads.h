// How many rasteriser threads Mesa's software renderer, llvmpipe, is given. At the frame-rate
// limit the frame's work is fixed, and every thread beyond what the limit needs only adds the
// cost of sharing it out: at 1920x1080 at the defaults, 40 frames a second took 0.8-1.0 of a core
// on 4 threads and 1.1 on llvmpipe's default of one a processor. Fewer still would do between
// picture shows but not through one, whose quads double (2 threads: 33 frames a second at
// 1920x1080). So unless the user chose (LP_NUM_THREADS set, even to something llvmpipe reads
// differently), the program sets it before the GL library is loaded, from the screen's size.
// Other drivers do not read the variable.
#pragma once

#include <string>

// The default screen's size on the display of this name (empty: $DISPLAY), through a connection
// of its own that is closed again. False when the display cannot be opened.
bool ReadScreenSize(const std::string& displayName, int* width, int* height);

// Threads for a screen of width x height pixels on `processors` processors, by its pixels: 2 up to
// 1280x800, 4 up to 3840x1080 (1920x1080, 2560x1440, two 1920x1080 monitors), above that one a
// processor up to 16, as llvmpipe's default, since a larger screen has no headroom at the limit;
// never more than the processors, at least 1. About the fewest that held 40 frames a second at the
// defaults through a picture show in the measurements (docs/performance.md).
int RasterThreadsFor(int width, int height, int processors);

struct RasterThreads {
  std::string count;    // LP_NUM_THREADS as llvmpipe will read it
  bool chosen = false;  // by us, for the screen's size; false: the user's
};

// Sets LP_NUM_THREADS to RasterThreadsFor(...) unless it is set already; the answer says which.
RasterThreads SetRasterThreads(int width, int height, int processors);

// One line for --fps and the like: "llvmpipe threads 2 (for 1920x1080)" or "(LP_NUM_THREADS)".
std::string DescribeRasterThreads(const RasterThreads& threads, int width, int height);
