// The BMP reader on any bytes: never a read outside them (the sanitizers), never more pixels
// than the data can hold, and a decoded bitmap always of its stated size.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_check.h"
#include "rain/linux/bitmap_resources.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  BitmapPixels out;
  if (!DecodeBmp(data, size, &out)) return 0;
  FUZZ_CHECK(out.width >= 1 && out.height >= 1);
  const uint64_t pixels = static_cast<uint64_t>(out.width) * static_cast<uint64_t>(out.height);
  FUZZ_CHECK(out.rgb.size() == pixels * 3);
  FUZZ_CHECK(pixels <= static_cast<uint64_t>(size) * 128);  // RLE8's densest coding
  return 0;
}
