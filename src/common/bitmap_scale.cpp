#include "common/bitmap_scale.h"

#include <vector>

namespace {

struct Tap {
  int index;
  double weight;
};

// For each of n output pixels along one axis, the source pixels it covers and their shares.
std::vector<std::vector<Tap>> AxisTaps(int sourceLength, int length) {
  std::vector<std::vector<Tap>> taps(static_cast<size_t>(length));
  const double step = static_cast<double>(sourceLength) / length;
  for (int i = 0; i < length; ++i) {
    const double start = i * step;
    const double end = start + step;
    for (int k = static_cast<int>(start); k < sourceLength && k < end; ++k) {
      const double lo = k > start ? k : start;
      const double hi = k + 1 < end ? k + 1 : end;
      if (hi > lo) taps[static_cast<size_t>(i)].push_back({k, (hi - lo) / step});
    }
  }
  return taps;
}

}  // namespace

bool ScaleBitmapArea(const BitmapPixels& source, int width, int height, BitmapPixels* out) {
  if (source.width <= 0 || source.height <= 0 || width <= 0 || height <= 0 ||
      source.rgb.size() != static_cast<size_t>(source.width) * source.height * 3) {
    return false;
  }
  const auto columns = AxisTaps(source.width, width);
  const auto rows = AxisTaps(source.height, height);
  // Columns first, into one row of doubles per source row.
  std::vector<double> narrow(static_cast<size_t>(width) * source.height * 3);
  for (int y = 0; y < source.height; ++y) {
    const uint8_t* in = &source.rgb[static_cast<size_t>(y) * source.width * 3];
    double* row = &narrow[static_cast<size_t>(y) * width * 3];
    for (int x = 0; x < width; ++x) {
      for (const Tap& tap : columns[static_cast<size_t>(x)]) {
        for (int c = 0; c < 3; ++c) row[x * 3 + c] += in[tap.index * 3 + c] * tap.weight;
      }
    }
  }
  BitmapPixels scaled;
  scaled.width = width;
  scaled.height = height;
  scaled.rgb.resize(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < 3; ++c) {
        double sum = 0.0;
        for (const Tap& tap : rows[static_cast<size_t>(y)]) {
          sum += narrow[(static_cast<size_t>(tap.index) * width + x) * 3 + c] * tap.weight;
        }
        const int value = static_cast<int>(sum + 0.5);
        scaled.rgb[(static_cast<size_t>(y) * width + x) * 3 + c] =
            static_cast<uint8_t>(value < 0     ? 0
                                 : value > 255 ? 255
                                               : value);
      }
    }
  }
  *out = std::move(scaled);
  return true;
}
