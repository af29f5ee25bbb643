// The base of the unit and render tests: the fakes of support/fakes.h installed into gPlatform
// and every record reset (ResetSaverRecords) before each test; gPlatform emptied after it.
#pragma once

#include <gtest/gtest.h>

#include "host/saver_records.h"
#include "support/fakes.h"

class CoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gPlatform = Platform{};
    gPlatform.ui = &ui;
    gPlatform.ticks = &ticks;
    gPlatform.calendar = &calendar;
    gPlatform.files = &files;
    gPlatform.settings = &store;
    gPlatform.pictures = &pictures;
    gPlatform.mouse = &mouse;
    ResetSaverRecords();
    files.folders[files.current + files.separator] = {};
  }
  void TearDown() override {
    EXPECT_EQ(store.writesToReadKey, 0) << "a key opened for reading was written";
    gPlatform = Platform{};
  }

  FakeUi ui;
  FakeTicks ticks;
  FakeCalendar calendar;
  FakeFiles files;
  FakeSettingsStore store;
  FakePictureDecoder pictures;
  FakeMouse mouse;
};
