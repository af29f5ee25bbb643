#include "common/gl_extensions.h"

#include <gtest/gtest.h>

namespace {

TEST(GlExtensionsTest, AnExtensionIsFoundOnlyAsAWholeWord) {
  struct Case {
    const char* list;
    const char* name;
    bool found;
  };
  const Case cases[] = {
      {"GLX_EXT_swap_control", "GLX_EXT_swap_control", true},
      {"GLX_ARB_a GLX_EXT_swap_control GLX_ARB_b", "GLX_EXT_swap_control", true},
      {"GLX_ARB_a GLX_EXT_swap_control", "GLX_EXT_swap_control", true},
      // A longer name that starts or ends with the one asked for is another extension.
      {"GLX_EXT_swap_control_tear", "GLX_EXT_swap_control", false},
      {"WGL_EXT_swap_control_tear WGL_EXT_swap_control", "WGL_EXT_swap_control", true},
      {"XGLX_EXT_swap_control", "GLX_EXT_swap_control", false},
      {"", "GLX_EXT_swap_control", false},
      {nullptr, "GLX_EXT_swap_control", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list != nullptr ? c.list : "(null)");
    EXPECT_EQ(HasExtension(c.list, c.name), c.found);
  }
}

TEST(GlExtensionsTest, MirroredRepeatIsCoreFromOnePointFourOrAnExtensionBefore) {
  struct Case {
    const char* version;
    const char* extensions;
    bool offered;
  };
  const Case cases[] = {
      {"1.1.0", "GL_EXT_bgra", false},  // Windows' own software GL
      {"1.1.0", "GL_ARB_texture_mirrored_repeat", true},
      {"1.3 Vendor", "GL_EXT_a GL_IBM_texture_mirrored_repeat", true},
      {"1.3", "GL_ARB_texture_mirrored_repeat_x", false},
      {"1.4", nullptr, true},
      {"2.1 Mesa 22.3.6", "", true},
      {"4.5 (Compatibility Profile) Mesa 22.3.6", nullptr, true},
      {"10.0", nullptr, true},
      {nullptr, nullptr, false},  // no current context
      {"garbage", nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version != nullptr ? c.version : "(null)");
    EXPECT_EQ(OffersMirroredRepeat(c.version, c.extensions), c.offered);
  }
}

}  // namespace
