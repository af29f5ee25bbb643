// The check of the mouse's error box, for the unit fakes' messages and the Windows tests' alike.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "common/platform.h"

// Exactly one box was shown, the mouse's: caption "Error", from the running saver (owned by the
// GL surface).
template <typename Message>
void ExpectOneMouseBox(const std::vector<Message>& messages, const char* text) {
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].caption, "Error");
  EXPECT_EQ(messages[0].text, text);
  EXPECT_EQ(messages[0].source, MessageSource::RunningSaver);
}
