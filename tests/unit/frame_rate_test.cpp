#include "host/frame_rate.h"

#include <gtest/gtest.h>

namespace {

TEST(FrameRateTest, SoftwareRenderersByTheirGlRendererString) {
  const struct {
    const char* renderer;
    bool software;
  } cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Software Rasterizer (swrast)", true},
      {"GDI Generic", true},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
      {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)", false},
      {"", false},
      {nullptr, false},  // no context current
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsSoftwareRenderer(c.renderer), c.software) << (c.renderer ? c.renderer : "null");
  }
}

TEST(FrameRateTest, TheDisplayOffAndBlankingOutrankEveryLimit) {
  FrameRateInputs in;
  in.maxFps = 40;
  in.displayOn = false;
  in.blanked = true;
  in.preview = true;
  EXPECT_EQ(ChooseFrameRate(in), kNoFrames);
  in.displayOn = true;
  EXPECT_EQ(ChooseFrameRate(in), kBlankedFps);
  in.blanked = false;
  EXPECT_EQ(ChooseFrameRate(in), kPreviewFps);
}

}  // namespace
