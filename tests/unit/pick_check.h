// A pick over a real folder against the pick it replaced: three searches counted the *.jpg,
// *.gif and *.bmp files and a fourth took entry d of the drawn kind. Every draw must take the
// same file, whatever the file system's search makes of the names.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "common/platform.h"
#include "pictures/picture_source.h"
#include "support/fakes.h"

// gPlatform.files must be files. Draws until every file was drawn once.
inline void ExpectEachDrawPicksWhatTheSearchesGave(FileSystem* files, const std::string& folder) {
  std::vector<std::string> byDraw;
  for (const char* pattern : {"*.jpg", "*.gif", "*.bmp"}) {
    for (const std::string& name : files->FindFiles(folder, pattern)) byDraw.push_back(name);
  }
  ASSERT_FALSE(byDraw.empty());
  std::set<size_t> drawn;
  for (size_t i = 0; i < 100 * byDraw.size() && drawn.size() < byDraw.size(); ++i) {
    const size_t d = static_cast<size_t>(PeekRandom(1)[0]) % byDraw.size();
    std::string name;
    ASSERT_TRUE(PickRandomPictureFile(folder, &name));
    EXPECT_EQ(name, byDraw[d]) << "draw " << d;
    drawn.insert(d);
  }
  EXPECT_EQ(drawn.size(), byDraw.size());
}
