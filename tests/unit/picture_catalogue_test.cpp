#include "pictures/picture_catalogue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>

namespace {

// The resource ids in catalogue order, as the built-in pictures were laid out.
constexpr uint16_t kExpectedIds[kPictureCatalogueSize] = {
    212, 212, 213, 214, 215, 216, 217, 218, 219, 220, 221, 222, 231, 231, 232, 233, 234,
    235, 236, 237, 238, 239, 204, 204, 205, 206, 207, 208, 209, 210, 211, 223, 223, 224,
    228, 228, 229, 230, 225, 225, 226, 227, 240, 240, 241, 242, 201, 202, 203, 244};

TEST(PictureCatalogueTest, FiftyEntriesInResourceIdOrder) {
  static_assert(sizeof(PictureCatalogue) / sizeof(PictureCatalogue[0]) == 50, "50 entries");
  for (int i = 0; i < kPictureCatalogueSize; ++i) {
    EXPECT_EQ(PictureCatalogue[i].resourceId, kExpectedIds[i]) << "entry " << i;
  }
}

TEST(PictureCatalogueTest, EveryPictureIdOnceOrTwiceAndSevenTwiceSideBySide) {
  std::map<int, int> uses;
  for (const PictureCatalogueEntry& entry : PictureCatalogue) ++uses[entry.resourceId];
  std::set<int> expected;
  for (int id = kFirstPictureId; id <= kLastPictureId; ++id) {
    if (id != kMissingPictureId) expected.insert(id);
  }
  ASSERT_EQ(static_cast<int>(expected.size()), kPictureResourceCount);
  std::set<int> seen;
  int twice = 0;
  for (const auto& [id, count] : uses) {
    seen.insert(id);
    EXPECT_TRUE(count == 1 || count == 2) << id << " used " << count << " times";
    twice += count == 2;
  }
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(twice, 7);
  // An id used twice has its two entries next to each other, with different captions.
  for (int i = 0; i < kPictureCatalogueSize; ++i) {
    const int id = PictureCatalogue[i].resourceId;
    if (uses[id] != 2 || (i > 0 && PictureCatalogue[i - 1].resourceId == id)) continue;
    ASSERT_LT(i + 1, kPictureCatalogueSize);
    EXPECT_EQ(PictureCatalogue[i + 1].resourceId, id) << "entry " << i;
    EXPECT_STRNE(PictureCatalogue[i].caption, PictureCatalogue[i + 1].caption) << id;
  }
}

TEST(PictureCatalogueTest, CaptionsArePrintableAsciiOfOneToThirtyThreeCharacters) {
  std::set<std::string> captions;
  for (const PictureCatalogueEntry& entry : PictureCatalogue) {
    const char* caption = entry.caption;
    const size_t length = strnlen(caption, sizeof(entry.caption));
    ASSERT_LT(length, sizeof(entry.caption))
        << "caption of " << entry.resourceId << " unterminated";
    EXPECT_GE(length, 1u) << entry.resourceId;
    EXPECT_LE(length, static_cast<size_t>(kPictureCaptionLength)) << caption;
    // The text font has the characters 32..126; a caption never starts or ends with a space.
    for (size_t i = 0; i < length; ++i) {
      EXPECT_TRUE(caption[i] >= 32 && caption[i] <= 126) << caption;
    }
    EXPECT_NE(caption[0], ' ') << caption;
    EXPECT_NE(caption[length - 1], ' ') << caption;
    EXPECT_TRUE(captions.insert(caption).second) << "caption twice: " << caption;
  }
}

}  // namespace
