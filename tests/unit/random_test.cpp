#include "common/random.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Savers that a daemon starts together, one per monitor, in the same second and within
// microseconds: their seeds and so their rains must differ.
TEST(RunSeedTest, ProcessesStartedTogetherGetTheirOwnSeeds) {
  std::set<uint32_t> seeds;
  std::set<int> firstDraws;
  for (uint64_t pid = 4000; pid < 4064; ++pid) {
    const uint32_t seed = RunSeed(1'800'000'000, pid, 123'456'789);
    seeds.insert(seed);
    SeedRandom(seed);
    firstDraws.insert(Random());
  }
  EXPECT_EQ(seeds.size(), 64u);
  EXPECT_GT(firstDraws.size(), 60u);  // 64 draws of 32768 values: a few may meet

  EXPECT_NE(RunSeed(1'800'000'000, 4000, 1), RunSeed(1'800'000'000, 4000, 2));
  EXPECT_NE(RunSeed(1'800'000'000, 4000, 1), RunSeed(1'800'000'001, 4000, 1));
  EXPECT_EQ(RunSeed(1'800'000'000, 4000, 1), RunSeed(1'800'000'000, 4000, 1));
}

}  // namespace
