#include "settings/settings_store.h"

#include <gtest/gtest.h>

#include "unit/fakes.h"

namespace {

class SettingsStoreTest : public CoreTest {};

TEST_F(SettingsStoreTest, NoKeyGivesEveryDefault) {
  gSettings.numLines = 7;
  ASSERT_TRUE(LoadSettings());
  SaverSettings expected;
  EXPECT_EQ(gSettings.numLines, 500);
  EXPECT_EQ(gSettings.col1G, 178);
  EXPECT_EQ(gSettings.countMessage, "The battle concludes in...");
  EXPECT_EQ(gSettings.picturePath, files.current + kPathSeparator);
  EXPECT_FLOAT_EQ(gSettings.backgroundColor.r, 0.0f);
  EXPECT_FLOAT_EQ(gSettings.backgroundColor.a, 1.0f);
  EXPECT_FALSE(store.keyExists);  // loading never creates the key
}

}  // namespace
