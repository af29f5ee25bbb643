#include "common/random.h"

namespace {

// The finaliser of the splitmix64 generator: a bijection that spreads every input bit.
uint64_t Scramble(uint64_t value) {
  value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
  value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
  return value ^ (value >> 31);
}

}  // namespace

uint32_t RunSeed(uint64_t epochSeconds, uint64_t processId, uint64_t fineTicks) {
  const uint64_t mixed = Scramble(Scramble(Scramble(epochSeconds) ^ processId) ^ fineTicks);
  return static_cast<uint32_t>(mixed ^ (mixed >> 32));
}

void SeedRandom(uint32_t seed) { gRandom.state = seed; }

int Random() {
  gRandom.state = gRandom.state * 214013u + 2531011u;
  return static_cast<int>((gRandom.state >> 16) & 0x7FFFu);
}
