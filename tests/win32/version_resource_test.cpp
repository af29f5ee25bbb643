// The version block every Windows program of ours carries (the resources are linked into each,
// so this test's own file has the saver's): names, copyright, and the project's version both as
// numbers and as text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/win32/windows_api.h"

namespace {

class VersionResource : public ::testing::Test {
 protected:
  void SetUp() override {
    char path[MAX_PATH];
    ASSERT_GT(GetModuleFileNameA(nullptr, path, MAX_PATH), 0u);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(path, &ignored);
    ASSERT_GT(size, 0u) << "no version block";
    block_.resize(size);
    ASSERT_TRUE(GetFileVersionInfoA(path, 0, size, block_.data()));
  }
  // The string of the U.S. English, UTF-16 table, or "<missing>".
  std::string Text(const char* name) {
    char* value = nullptr;
    UINT length = 0;
    const std::string query = std::string("\\StringFileInfo\\040904B0\\") + name;
    if (!VerQueryValueA(block_.data(), query.c_str(), reinterpret_cast<void**>(&value), &length) ||
        length == 0) {
      return "<missing>";
    }
    return value;
  }
  std::vector<char> block_;
};

TEST_F(VersionResource, NamesTheProductItsMakerAndTheProjectVersion) {
  EXPECT_EQ(Text("ProductName"), "Sorvane 3D");
  EXPECT_EQ(Text("FileDescription"), "Sorvane Ellivar 3D");
  EXPECT_EQ(Text("CompanyName"), "Quillfen");
  EXPECT_EQ(Text("LegalCopyright"), "Copyright (c) 2026 The Sorvane 3D developers");
  EXPECT_EQ(Text("OriginalFilename"), "Sorvane3D.scr");
  EXPECT_EQ(Text("FileVersion"), SORVANE_EXPECTED_VERSION);
  EXPECT_EQ(Text("ProductVersion"), SORVANE_EXPECTED_VERSION);

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueA(block_.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
  ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  const std::string numbers = std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." +
                              std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
                              std::to_string(HIWORD(fixed->dwFileVersionLS));
  EXPECT_EQ(numbers, SORVANE_EXPECTED_VERSION);
  EXPECT_EQ(LOWORD(fixed->dwFileVersionLS), 0);
  EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
  EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
}

}  // namespace
