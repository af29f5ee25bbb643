// The saver's random generator: uniform integers 0..32767, one generator a scene (gRandom is the
// running scene's; a program with one drawing area has just the one).
// Our own linear congruential generator, so that a seed gives the same sequence on every platform.
// The saver seeds it once, when the saver window is created, with the time in whole seconds;
// tests and the render command inject a seed instead.
#pragma once

#include <cstdint>

struct RandomGenerator {
  uint32_t state = 1;
};

extern RandomGenerator& gRandom;  // the running scene's (a member of gScene, host/scene.h)

void SeedRandom(uint32_t seed);
int Random();  // 0..32767
inline char RandomCharacter() { return static_cast<char>(Random() % 96 + 32); }
