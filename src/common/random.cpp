#include "common/random.h"

void SeedRandom(uint32_t seed) { gRandom.state = seed; }

int Random() {
  gRandom.state = gRandom.state * 214013u + 2531011u;
  return static_cast<int>((gRandom.state >> 16) & 0x7FFFu);
}
