#include "pictures/exif_orientation.h"

#include <gtest/gtest.h>

#include <string>

#include "support/picture_fixtures.h"

namespace {

// The segment with a number written over its bytes at `at` in the segment's byte order.
Bytes Patched(Bytes segment, size_t at, uint32_t value, int bytes, bool bigEndian) {
  for (int i = 0; i < bytes; ++i) {
    const int shift = 8 * (bigEndian ? bytes - 1 - i : i);
    segment[at + i] = static_cast<uint8_t>(value >> shift);
  }
  return segment;
}

// An APP1 segment of other data (XMP's), which is no Exif.
Bytes XmpSegment() {
  const std::string id = "http://ns.adobe.com/xap/1.0/";
  const std::string segment =
      std::string("\xFF\xE1") + '\0' + static_cast<char>(id.size() + 1 + 2) + id + '\0';
  return Bytes(segment.begin(), segment.end());
}

TEST(ExifOrientationTest, TheTagOfIfdZeroOrOneForAnythingElse) {
  const Bytes jpeg = ReadFixture("quadrants.jpg");
  ASSERT_FALSE(jpeg.empty());
  struct Case {
    std::string what;
    Bytes bytes;
    int orientation;
  };
  std::vector<Case> cases;
  for (bool big : {false, true}) {
    const std::string order = big ? " big-endian" : " little-endian";
    for (uint16_t o = 1; o <= 8; ++o) {
      cases.push_back({std::to_string(o) + order, WithSegment(jpeg, ExifSegment(o, big)), o});
    }
    const Bytes six = ExifSegment(6, big);
    const auto with = [&](const Bytes& segment) { return WithSegment(jpeg, segment); };
    const size_t type = kExifOrientationEntry + 2, count = type + 2, value = count + 4;
    cases.push_back({"value 0" + order, with(Patched(six, value, 0, 2, big)), 1});
    cases.push_back({"value 9" + order, with(Patched(six, value, 9, 2, big)), 1});
    cases.push_back({"a LONG" + order, with(Patched(six, type, 4, 2, big)), 1});
    cases.push_back({"a BYTE" + order, with(Patched(six, type, 1, 2, big)), 1});
    cases.push_back({"two values" + order, with(Patched(six, count, 2, 4, big)), 1});
    cases.push_back({"IFD past the segment" + order,
                     with(Patched(six, kExifTiff + 4, 0xFFFFFFF0u, 4, big)), 1});
    cases.push_back({"IFD at the last byte" + order,
                     with(Patched(six, kExifTiff + 4, six.size() - kExifTiff - 1, 4, big)), 1});
    cases.push_back({"1000 entries" + order, with(Patched(six, kExifIfdCount, 1000, 2, big)), 1});
    cases.push_back(
        {"65535 entries" + order, with(Patched(six, kExifIfdCount, 0xFFFF, 2, big)), 1});
    cases.push_back({"magic 43" + order, with(Patched(six, kExifTiff + 2, 43, 2, big)), 1});
    // The segment's length ends it inside the orientation entry, whose bytes follow in the file.
    cases.push_back({"IFD past its segment's length" + order,
                     with(Patched(six, 2, kExifOrientationEntry + 6 - 2, 2, true)), 1});
  }
  const Bytes six = ExifSegment(6, false);
  Bytes mixedOrder = six;
  mixedOrder[kExifTiff + 1] = 'M';  // "IM"
  cases.push_back({"byte order IM", WithSegment(jpeg, mixedOrder), 1});
  cases.push_back({"no Exif", jpeg, 1});
  cases.push_back({"XMP only", WithSegment(jpeg, XmpSegment()), 1});
  cases.push_back({"XMP, then Exif", WithSegment(WithSegment(jpeg, six), XmpSegment()), 6});
  cases.push_back(
      {"Exif, then another", WithSegment(WithSegment(jpeg, ExifSegment(3, true)), six), 6});
  Bytes afterScan = jpeg;
  afterScan.insert(afterScan.end() - 2, six.begin(), six.end());
  cases.push_back({"Exif after the scan", afterScan, 1});
  const Bytes tagged = WithSegment(jpeg, six);
  for (size_t keep : {size_t{3}, size_t{5}, size_t{12}, 2 + six.size() - 9, 2 + six.size() - 1}) {
    cases.push_back({"cut to " + std::to_string(keep), Truncated(tagged, keep), 1});
  }
  cases.push_back({"cut after the segment", Truncated(tagged, 2 + six.size()), 6});
  cases.push_back({"a BMP", QuadrantBmp24(4, 4), 1});
  for (const Case& c : cases) {
    // A copy of its own, so that a read past its end is one past an allocation.
    const Bytes bytes = c.bytes;
    EXPECT_EQ(JpegExifOrientation(bytes.data(), bytes.size()), c.orientation) << c.what;
  }
  EXPECT_EQ(JpegExifOrientation(nullptr, 0), 1);
}

TEST(ExifOrientationTest, PixelsAreLaidTheWayTheTagSays) {
  // A 3 x 2 picture whose pixels are numbered 0..5 row by row, and how each value shows it.
  struct Case {
    int orientation;
    int width;
    std::vector<uint8_t> seen;
  };
  const Case cases[] = {
      {1, 3, {0, 1, 2, 3, 4, 5}}, {2, 3, {2, 1, 0, 5, 4, 3}}, {3, 3, {5, 4, 3, 2, 1, 0}},
      {4, 3, {3, 4, 5, 0, 1, 2}}, {5, 2, {0, 3, 1, 4, 2, 5}}, {6, 2, {3, 0, 4, 1, 5, 2}},
      {7, 2, {5, 2, 4, 1, 3, 0}}, {8, 2, {2, 5, 1, 4, 0, 3}}, {0, 3, {0, 1, 2, 3, 4, 5}},
      {9, 3, {0, 1, 2, 3, 4, 5}},
  };
  Bytes stored;
  for (uint8_t i = 0; i < 6; ++i) {
    for (uint8_t byte : {i, uint8_t{100}, uint8_t{200}, uint8_t{0}}) stored.push_back(byte);
  }
  for (const Case& c : cases) {
    EXPECT_EQ(OrientationSwapsSides(c.orientation), c.width == 2) << c.orientation;
    Bytes out(stored.size(), 0xEE);
    OrientPixels(c.orientation, stored.data(), 3, 2, out.data());
    std::vector<uint8_t> seen;
    for (size_t i = 0; i < out.size(); i += 4) {
      EXPECT_EQ(out[i + 1], 100);
      EXPECT_EQ(out[i + 2], 200);
      seen.push_back(out[i]);
    }
    EXPECT_EQ(seen, c.seen) << "orientation " << c.orientation;
  }
}

}  // namespace
