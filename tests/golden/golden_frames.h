// The golden frames: a few fixed runs of the saver whose frames are hashed, so that a change of
// structure that means to keep every pixel can show that it did. The Linux render tests check the
// hashes of the render command's frames; the Windows tests compute the same runs through the
// Windows GL surface under Wine (scripts/golden-wine compares them before and after a change).
//
// A run: 320 x 240 pixels, 300 frames of 0.05 s from 12:34:56.000 on 20 December 2026, overlays
// on (the countdown banner towards 2030, the clock, a decoding message). The hash is FNV-1a 64
// over the red, green and blue bytes of every frame in order (top row first), chained from frame
// to frame; checkpoints[i] is the chain after frame 50 x (i + 1), so a mismatch also shows
// roughly where the frames part.
//
// A change that means to change the pixels records new hashes (print them with
// SORVANE_GOLDEN_PRINT=1).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "common/platform.h"
#include "common/vec3.h"
#include "overlay/decoding_message.h"
#include "settings/saver_settings.h"

constexpr int kGoldenWidth = 320;
constexpr int kGoldenHeight = 240;
constexpr int kGoldenFrames = 300;
constexpr double kGoldenStep = 0.05;
constexpr int kGoldenCheckpoints = 6;
constexpr int kGoldenCheckpointEvery = kGoldenFrames / kGoldenCheckpoints;

struct GoldenSetting {
  const char* name;
  int32_t value;
};

struct GoldenRun {
  const char* name;
  uint32_t seed;
  std::vector<GoldenSetting> settings;  // on top of the defaults
  // The frame after which a decoding message is started by hand (0: none). "Mouse Control"
  // starts one itself in 3D: these runs have no mouse (Windows) or one whose device cannot be
  // made (the render command's scripted mouse).
  int decodingAfterFrame;
};

// The recorded checkpoints by run name, the same through OSMesa on Linux and through Wine's
// OpenGL on Mesa.
inline const std::map<std::string, std::vector<uint64_t>>& GoldenRecorded() {
  static const std::map<std::string, std::vector<uint64_t>> recorded = {
      {"3d-seed-7",
       {0x3f7aba2e551ee78cull, 0xd6a0dbbb78019073ull, 0x0503a00ff80d3467ull, 0x1cc38415b58bacbaull,
        0xb13077ac513320b7ull, 0x9b8ac9492da8d509ull}},
      {"2d-seed-2026",
       {0xa4fff57531c7d4b8ull, 0xb6e4992912d4d9d6ull, 0xfdb5cd45ad4e62c8ull, 0x2a9cde37e3e3214cull,
        0xdeefed09cc0a8b95ull, 0xcd48a4b3dbb67f6dull}},
      {"3d-sideways-seed-99",
       {0x8dcb90d1a590e5a2ull, 0xfc7c10c3a6304bdeull, 0xaf3af6afda4b10b4ull, 0xe98b52ce31fe0256ull,
        0x04d3b61a525d7666ull, 0x09097267a2552267ull}},
      {"2d-seed-31337",
       {0xfc7558cfd1041a52ull, 0x762fd5a8273ece75ull, 0x9af441ea3ffa03fbull, 0x238c631c09ab2adaull,
        0x542b06c881c9ddefull, 0xd03050d3610b8458ull}},
  };
  return recorded;
}

inline CalendarTime GoldenStartTime() {
  CalendarTime t;
  t.year = 2026;
  t.month = 11;
  t.day = 20;
  t.yearDay = 353;
  t.hour = 12;
  t.minute = 34;
  t.second = 56;
  return t;
}

inline const std::vector<GoldenRun>& GoldenRuns() {
  static const std::vector<GoldenRun> runs = {
      {"3d-seed-7",
       7,
       {{"Show Clock", 1},
        {"Mouse Control", 1},
        {"CountToYear", 2030},
        {"CountToMonth", 0},
        {"CountToDay", 1}},
       0},
      {"2d-seed-2026",
       2026,
       {{"2DMode", 1},
        {"Show Clock", 1},
        {"12Hr Clock", 1},
        {"CountToYear", 2030},
        {"CountToMonth", 5},
        {"CountToDay", 30},
        {"WantPics", 0}},
       40},
      {"3d-sideways-seed-99",
       99,
       {{"SidewaysMotion", 1},
        {"Code Rotation", 0},
        {"Show Clock", 1},
        {"CountToYear", 2027},
        {"Green Only", 1}},
       120},
      {"2d-seed-31337",
       31337,
       {{"2DMode", 1}, {"3D Pics", 1}, {"Show Countdown", 0}, {"Show Clock", 1}},
       10},
  };
  return runs;
}

// The hand-started message of a run, in the highlight colour as the saver's own are.
inline void StartGoldenDecodingMessage() {
  StartDecodingMessage("Golden frames resolve the same", Vec3{0.0f, 1.0f, 0.7f}, 6.0f, 32.0f);
}

// Sets the run's values into settings (after its defaults), as a store would have loaded them.
inline void ApplyGoldenSettings(const GoldenRun& run, SaverSettings* settings) {
  for (const GoldenSetting& s : run.settings) {
    const OptionInfo* option = FindOption(s.name);
    if (option == nullptr) continue;
    if (option->number != nullptr) settings->*option->number = s.value;
    if (option->byte != nullptr) settings->*option->byte = static_cast<uint8_t>(s.value);
  }
}

// The running chain of one run.
struct GoldenHash {
  uint64_t chain = 14695981039346656037ull;
  std::vector<uint64_t> checkpoints;

  // rgba: width x height pixels of 4 bytes, top row first.
  void AddFrame(const std::vector<uint8_t>& rgba) {
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
      for (size_t c = 0; c < 3; ++c) {
        chain ^= rgba[i + c];
        chain *= 1099511628211ull;
      }
    }
  }
  void Checkpoint() { checkpoints.push_back(chain); }
};
