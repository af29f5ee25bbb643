// The saver's random generator: uniform integers 0..32767, one generator a scene (gRandom is the
// running scene's; a program with one drawing area has just the one).
// Our own linear congruential generator, so that a seed gives the same sequence on every platform.
// The saver seeds it once, when the saver window is created, with RunSeed; tests and the render
// command inject a seed instead.
#pragma once

#include <cstdint>

struct RandomGenerator {
  uint32_t state = 1;
};

extern RandomGenerator& gRandom;  // the running scene's (a member of gScene, host/scene.h)

void SeedRandom(uint32_t seed);

// A program's seed: the time in whole seconds mixed with what tells processes apart. Daemons start
// one saver per monitor in the same second, and each must draw its own rain, so the process id and
// a fine tick count (any unit) go in too; every bit of each input moves every bit of the seed.
uint32_t RunSeed(uint64_t epochSeconds, uint64_t processId, uint64_t fineTicks);
int Random();  // 0..32767
inline char RandomCharacter() { return static_cast<char>(Random() % 96 + 32); }
