// Colours as four floats 0..1.
#pragma once

#include <cstdint>

struct ColorF {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 1.0f;
};

// An option colour: each byte / 255 computed in double precision and stored as float; alpha 1.
inline ColorF ColorFromBytes(uint8_t r, uint8_t g, uint8_t b) {
  return ColorF{static_cast<float>(r / 255.0), static_cast<float>(g / 255.0),
                static_cast<float>(b / 255.0), 1.0f};
}
