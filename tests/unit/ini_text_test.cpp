#include "settings/ini_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/saver_settings.h"
#include "unit/fakes.h"
#include "unit/ini_text_store.h"

namespace {

using namespace std::string_literals;
using Values = std::vector<IniValue>;

TEST(IniTextTest, ParsingFindsOnlyTheGroupsValueLines) {
  struct Case {
    const char* what;
    std::string text;
    bool lastLineCut;
    Values values;
  };
  const Case cases[] = {
      {"blanks around the name, not the value",
       "[Sorvane3D]\n NumLines = 800 \n",
       false,
       {{"NumLines", " 800 "}}},
      {"CR LF and CR CR LF line ends",
       "[Sorvane3D]\r\nA=1\r\nB=2\r\r\n",
       false,
       {{"A", "1"}, {"B", "2"}}},
      {"a CR inside a value stays", "[Sorvane3D]\nA=1\r2\n", false, {{"A", "1\r2"}}},
      {"a value ends at a zero byte, CRs before it too",
       "[Sorvane3D]\nA=two\r\0rest\nB=3\n"s,
       false,
       {{"A", "two"}, {"B", "3"}}},
      {"the group's name in any case, padded", "[ sORVANE3d ]\nA=1\n", false, {{"A", "1"}}},
      {"other groups, comments and nameless lines",
       "A=0\n[Other]\nB=1\n[Sorvane3D]\n# C=2\n; D=3\n=4\nE\n",
       false,
       {}},
      {"the group again after another",
       "[Sorvane3D]\nA=1\n[Other]\nA=2\n[Sorvane3D]\nA=3\n",
       false,
       {{"A", "1"}, {"A", "3"}}},
      {"a byte-order mark", "\xEF\xBB\xBF[Sorvane3D]\nA=1\n", false, {{"A", "1"}}},
      {"half a mark is no mark", "\xEF\xBB[Sorvane3D]\nA=1\n", false, {}},
      {"a last line without its LF", "[Sorvane3D]\nA=1\nB=2", false, {{"A", "1"}, {"B", "2"}}},
      {"... dropped when a limit cut it", "[Sorvane3D]\nA=1\nB=2", true, {{"A", "1"}}},
      {"nothing", "", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const IniText text = ParseIniText(c.text, c.lastLineCut);
    EXPECT_EQ(IniTextValues(text), c.values);
  }
  EXPECT_TRUE(ParseIniText("\xEF\xBB\xBF\n", false).byteOrderMark);
}

TEST(IniTextTest, MergingRewritesOurLinesAndKeepsEveryOtherByteForByte) {
  struct Case {
    const char* what;
    std::string text;
    Values values;
    std::string merged;
  };
  const Case cases[] = {
      {"in place, a later duplicate dropped, a new name at the group's end",
       "# mine\r\n[Sorvane3D]\r\nnumlines=1\r\n; hand\nFuture=5\nNumLines=2\n[Tail]\nNumLines=3\n",
       {{"NumLines", "9"}, {"Show Clock", "1"}},
       "# mine\r\n[Sorvane3D]\r\nNumLines=9\n; hand\nFuture=5\nShow Clock=1\n[Tail]\nNumLines=3\n"},
      {"only the first group gets the new names",
       "[Sorvane3D]\nA=1\n[X]\n[sorvane3d]\nB=2\n",
       {{"B", "7"}, {"C", "8"}},
       "[Sorvane3D]\nA=1\nB=7\nC=8\n[X]\n[sorvane3d]\n"},
      {"no group: a new one at the end, the mark kept",
       "\xEF\xBB\xBF[Other]\nA=1",
       {{"A", "2"}},
       "\xEF\xBB\xBF[Other]\nA=1\n[Sorvane3D]\nA=2\n"},
      {"nothing", "", {{"A", "1"}}, "[Sorvane3D]\nA=1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string merged = MergeIniValues(ParseIniText(c.text, false), c.values);
    EXPECT_EQ(merged, c.merged);
    // A second merge of the same values changes nothing.
    EXPECT_EQ(MergeIniValues(ParseIniText(merged, false), c.values), merged);
  }
}

// A save into the text and a load back through the keys, as the file store uses them.
class IniTextKeysTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    gPlatform.settings = &text;
  }

  IniTextStore text;
};

TEST_F(IniTextKeysTest, ValuesWrittenAsTextReadBackAsWritten) {
  gSettings.numLines = -3;  // the DWORD, unsigned
  gSettings.showClock = 1;
  gSettings.countMessage = "soon = later\r\n[Other]\nNumLines=9";  // cannot add lines
  ASSERT_TRUE(SaveSettings());
  EXPECT_NE(text.text.find("\nNumLines=4294967293\n"), std::string::npos) << text.text;
  EXPECT_NE(text.text.find("\nShow Clock=1\n"), std::string::npos);
  EXPECT_NE(text.text.find("\nCountMessage=soon = later\n"), std::string::npos);
  EXPECT_EQ(text.text.find("[Other]"), std::string::npos);

  gSettings = DefaultSettings();
  ASSERT_TRUE(LoadSettings());
  EXPECT_EQ(gSettings.numLines, -3);
  EXPECT_EQ(gSettings.showClock, 1);
  EXPECT_EQ(gSettings.countMessage, "soon = later");

  // Reading: the last line of a name wins, unreadable or not; a text must fit with its zero.
  std::unique_ptr<SettingsKey> key = MakeIniReadKey({{"NumLines", "600"},
                                                     {"numlines", "oops"},
                                                     {"GlyphSize", "30"},
                                                     {"Text", std::string(258, 't')},
                                                     {"Long", std::string(259, 'l')}});
  uint32_t number = 0;
  EXPECT_FALSE(key->QueryDword("NumLines", &number));
  ASSERT_TRUE(key->QueryDword("GLYPHSIZE", &number));
  EXPECT_EQ(number, 30u);
  EXPECT_EQ(ReadStringSetting(key.get(), "Text", "default"), std::string(258, 't'));
  EXPECT_EQ(ReadStringSetting(key.get(), "Long", "default"), "default");
}

// A hand-written message whose cut to 79 bytes ends in CR: the file cannot end a value in CR,
// so the load cuts them as well, and load, save, load gives the same message (the settings
// file fuzzer's finding; its input is in the harness's corpus, cr-cut.ini).
TEST_F(IniTextKeysTest, ACutEndingInCrReadsTheSameAfterASave) {
  for (const std::string& tail : {std::string("\r"), std::string("\r\r"), std::string("x\r")}) {
    SCOPED_TRACE(tail.size());
    const std::string head(kCountMessageMaxLength - tail.size(), 'm');
    text.text = "[Sorvane3D]\nCountMessage=" + head + tail + "rest\n";
    gSettings = DefaultSettings();
    ASSERT_TRUE(LoadSettings());
    const std::string first = gSettings.countMessage;
    EXPECT_EQ(first, tail == "x\r" ? head + "x" : head);
    ASSERT_TRUE(SaveSettings());
    gSettings = DefaultSettings();
    ASSERT_TRUE(LoadSettings());
    EXPECT_EQ(gSettings.countMessage, first);
  }
}

}  // namespace
