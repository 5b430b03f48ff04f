#include "lookup.h"
#include "LineTable.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

using lookup::BuiltInTable;
using lookup::kInvalidLine;
using lookup::kNotFoundLine;
using lookup::kValidLine;
using lookup::LookUp;
using lookup::RegionNameOf;

namespace {

using Lines = std::vector<std::u16string>;

struct LookUpCase {
  const char* name;
  std::u16string typedText;
  std::size_t listedCount;
  std::u16string firstListed;  // empty when nothing is listed
  std::u16string lastListed;   // empty when nothing is listed
  bool valid;
};

// Each case runs over the built-in table; the number 110101199003070011 is valid.
const LookUpCase kLookUpCases[] = {
    {"EmptyText", u"", 0, u"", u"", false},
    {"Code", u"110101", 1, u"110101\t北京市东城区", u"110101\t北京市东城区", false},
    // The whole number takes the place of its code.
    {"WholeNumber", u"110101199003070011", 1, u"110101199003070011\t北京市东城区",
     u"110101199003070011\t北京市东城区", true},
    {"LowerCaseX", u"11010119900307002x", 1, u"11010119900307002x\t北京市东城区",
     u"11010119900307002x\t北京市东城区", true},
    // The blank goes into the replacement, and the judged text with it.
    {"TrailingBlank", u"110101199003070011 ", 1, u"110101199003070011 \t北京市东城区",
     u"110101199003070011 \t北京市东城区", false},
    {"ValidNumberOfNoCode", u"710000199003070011", 0, u"", u"", true},
    {"LeadingBlank", u" 110101199003070011", 0, u"", u"", false},
    {"HanProbe", u"北京", 21, u"110000\t北京市", u"110229\t北京市延庆县", false},
    {"HanProbeAcrossGroups", u"市辖区", 230, u"110100\t北京市市辖区",
     u"650201\t新疆维吾尔自治区克拉玛依市市辖区", false},
    {"ShortDigitProbe", u"4401", 14, u"440100\t广东省广州市", u"440184\t广东省广州市从化市", false},
    {"OneDigit", u"1", 2209, u"110000\t北京市", u"659001\t新疆维吾尔自治区石河子市", false},
    {"ProvinceRows", u"0000", 31, u"110000\t北京市", u"650000\t新疆维吾尔自治区", false},
    {"Parentheses", u"(市)", 1, u"500300\t重庆市(市)", u"500300\t重庆市(市)", false},
    // Longer than six: its first six are replaced by all eight, so "单位" stands twice.
    {"LongHanText", u"直辖县级行政单位", 2, u"429000\t湖北省省直辖县级行政单位单位",
     u"659000\t新疆维吾尔自治区直辖县级行政单位单位", false},
    {"LatinLetters", u"abc", 0, u"", u"", false},
    {"LatinLetterInPrefix", u"1101a1199003070011", 0, u"", u"", false},
    {"TabInEveryLine", u"\t", 3466, u"110000\t北京市", u"659001\t新疆维吾尔自治区石河子市", false},
    {"UnpairedSurrogate",
     u"\xD800"
     u"110101",
     0, u"", u"", false},
    {"ControlCharacters", std::u16string(u"\0\x1B\r\n", 4), 0, u"", u"", false},
};

void PrintTo(const LookUpCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(c.typedText);
}

class LookUpOverTable : public ::testing::TestWithParam<LookUpCase> {};

TEST_P(LookUpOverTable, ListsLinesThenValidityThenNotFound) {
  const LookUpCase& c = GetParam();
  const Lines result = LookUp(c.typedText, BuiltInTable());
  const bool notFound = c.listedCount == 0;
  ASSERT_EQ(result.size(), c.listedCount + 1 + (notFound ? 1 : 0));
  if (!notFound) {
    EXPECT_EQ(result.front(), c.firstListed);
    EXPECT_EQ(result[c.listedCount - 1], c.lastListed);
  }
  EXPECT_EQ(result[c.listedCount], c.valid ? kValidLine : kInvalidLine);
  if (notFound) {
    EXPECT_EQ(result.back(), kNotFoundLine);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, LookUpOverTable, ::testing::ValuesIn(kLookUpCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Each listed line of a short probe is a table line as it stands, in table order.
TEST(LookUp, ListsTheMatchingTableLinesInOrder) {
  EXPECT_EQ(
      LookUp(u"4330", BuiltInTable()),
      (Lines{u"433000\t湖南省怀化市", u"433001\t湖南省怀化市", std::u16string(kInvalidLine)}));
}

// The lookup keeps nothing between runs: a run after another gives what it gives alone.
TEST(LookUp, TwoRunsInARowAreIndependent) {
  const Lines alone = LookUp(u"110101", BuiltInTable());
  LookUp(u"1", BuiltInTable());
  EXPECT_EQ(LookUp(u"110101", BuiltInTable()), alone);
}

// A pasted megabyte: the prefix still finds its one line, which then holds the whole text.
TEST(LookUp, TakesAMegabyteOfText) {
  const std::u16string typed = u"110101" + std::u16string(1 << 20, u'9');
  const Lines result = LookUp(typed, BuiltInTable());
  ASSERT_EQ(result.size(), 2u);
  EXPECT_EQ(result[0], typed + u"\t北京市东城区");
  EXPECT_EQ(result[1], kInvalidLine);
}

// ASCII letters match whatever their case, but only the exact prefix is replaced, as often as it
// occurs; other letters (Latin-1, full-width) are compared as they stand.
TEST(LookUp, MatchesCaseBlindButReplacesExactly) {
  const TLineTable holder{u"1\tabcdefxABCDEFabcdef", u"2\tABCDEF",     u"3\tabcde", u"4\taBcDeF",
                          u"5\t\u00E4bcdef",         u"6\t\uFF41bcdef"};
  EXPECT_EQ(LookUp(u"abcdefgh", holder), (Lines{u"1\tabcdefghxABCDEFabcdefgh", u"2\tABCDEF",
                                                u"4\taBcDeF", std::u16string(kInvalidLine)}));
  EXPECT_EQ(LookUp(u"\u00C4BCDEF", holder),
            (Lines{std::u16string(kInvalidLine), std::u16string(kNotFoundLine)}));
}

// Replacement goes left to right, resumes after the text it put in, and never overlaps.
TEST(LookUp, ReplacesWithoutOverlapOrRescan) {
  const TLineTable holder{u"x\taaaaaaaa", u"y\taaaaaaaaaaaa"};
  EXPECT_EQ(LookUp(u"aaaaaaa", holder),
            (Lines{u"x\taaaaaaaaa", u"y\taaaaaaaaaaaaaa", std::u16string(kInvalidLine)}));
}

// The key is found at every position of lines of every length up to well past one block of
// starts, and a key that the line's end cuts short is not.
TEST(LookUp, FindsTheKeyAtEveryPositionOfEveryLength) {
  const std::u16string key = u"AB1CD2";
  for (std::size_t length = key.size(); length <= 40; ++length) {
    for (std::size_t at = 0; at + key.size() <= length; ++at) {
      std::u16string line(length, u'-');
      line.replace(at, key.size(), key);
      std::u16string cut(line.substr(0, at + key.size() - 1));
      const TLineTable holder{line.c_str(), cut.c_str()};
      EXPECT_EQ(LookUp(u"ab1cd2", holder), (Lines{line, std::u16string(kInvalidLine)}))
          << "length " << length << ", key at " << at;
    }
  }
}

TEST(LookUp, EmptyHolderListsNothing) {
  const TLineTable holder{};
  EXPECT_EQ(LookUp(u"1", holder),
            (Lines{std::u16string(kInvalidLine), std::u16string(kNotFoundLine)}));
}

TEST(RegionNameOf, FindsTheNameOfEveryCode) {
  const lookup::TLineHolder& table = BuiltInTable();
  for (std::size_t i = 0; i < table.LineCount(); ++i) {
    const std::u16string_view line = table.LineAt(i);
    EXPECT_EQ(RegionNameOf(line.substr(0, 6), table), line.substr(7)) << "line " << i;
  }
}

TEST(RegionNameOf, AnswersNothingForOtherTexts) {
  for (const char16_t* code :
       {u"", u"710000", u"11010", u"1101011", u"110101\t北京市东城区", u"000000", u"999999"}) {
    EXPECT_EQ(RegionNameOf(code, BuiltInTable()), std::nullopt)
        << ::testing::PrintToString(std::u16string(code));
  }
}

// The code of a line is the part before its TAB, whatever its length; a line without a TAB is
// all code, with an empty name.
TEST(RegionNameOf, ReadsTheCodeUpToTheTabInAnyHolder) {
  const TLineTable holder{u"1\tone", u"11010", u"110101\tsix", u"1101011\tseven", u"110102"};
  const std::pair<const char16_t*, std::optional<std::u16string_view>> cases[] = {
      {u"1", u"one"},   {u"11010", u""},       {u"110101", u"six"},     {u"1101011", u"seven"},
      {u"110102", u""}, {u"11", std::nullopt}, {u"1101", std::nullopt}, {u"110103", std::nullopt},
  };
  for (const auto& [code, name] : cases) {
    EXPECT_EQ(RegionNameOf(code, holder), name) << ::testing::PrintToString(std::u16string(code));
  }
}

}  // namespace
