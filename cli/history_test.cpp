/*
 * Tests --history: which texts HistoryCode reads as a code, the exact lines AppendHistory appends
 * for codes that were renamed, moved, left undated or never listed, and the --version line taken
 * from the embedded lists.
 */
#include "history.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The case at 16 characters shows that lengths other than 6, 15 and 18 are refused even when the
// first six are valid. A letter O and full-width digits are not ASCII digits.
TEST(History, CodeIsSixDigitsOrTheStartOfANumber) {
  const struct {
    const char16_t* text;
    std::optional<std::uint32_t> code;
  } cases[] = {
      {u"110101", 110101},
      {u"000000", 0},
      {u"110101000101120", 110101},     // 15 characters
      {u"11010119900307803X", 110101},  // 18 characters
      {u"11010119900307803Y", 110101},  // taken by its first six, valid or not
      {u"", std::nullopt},
      {u"11010", std::nullopt},
      {u"1101011", std::nullopt},
      {u"1101011990030780", std::nullopt},  // 16 characters
      {u"11O101", std::nullopt},
      {u"11O101199003078034", std::nullopt},
      {u"１１０１０１", std::nullopt},
  };
  for (const auto& c : cases) {
    // A failure is tagged with the text's length, since length is what most of the cases vary.
    EXPECT_EQ(cli::HistoryCode(c.text), c.code) << std::u16string(c.text).size();
  }
}

// Each code shows a distinct outcome: one name, a retired code, renames under one code, a code
// reused for another place, undated, and unknown codes, whose output keeps their leading zeros.
TEST(History, ListsEveryNameOfACodeInTimeOrder) {
  const struct {
    std::uint32_t code;
    const char* lines;
    bool known;
  } cases[] = {
      {110115, "110115\t北京市大兴区\t200112..current\n", true},
      {110103, "110103\t北京市崇文区\t198012..200912\n", true},
      {220602,
       "220602\t吉林省浑江市八道江区\t198612..199312\n"
       "220602\t吉林省白山市八道江区\t199412..200912\n"
       "220602\t吉林省白山市浑江区\t201012..current\n",
       true},
      {419001,
       "419001\t河南省义马市\t198612..199412\n"
       "419001\t河南省济源市\t199712..current\n",
       true},
      {460321, "460321\t海南省三沙市西沙群岛\t201210..201509\n", true},
      {110203, "110203\t北京市通县\tundated\n", true},
      {999999, "999999\t\tnever listed\n", false},
      {0, "000000\t\tnever listed\n", false},
      {12345, "012345\t\tnever listed\n", false},
      // First listed in the newest list.
      {659013, "659013\t新疆维吾尔自治区草湖市\t202604..current\n", true},
  };
  for (const auto& c : cases) {
    // The text already in out must survive, so the test shows that AppendHistory appends and does
    // not replace.
    std::string out = "before\n";
    EXPECT_EQ(cli::AppendHistory(out, c.code), c.known) << c.code;
    EXPECT_EQ(out, std::string("before\n") + c.lines);
  }
}

TEST(History, VersionLineNamesTheFirstAndNewestList) {
  EXPECT_EQ(cli::HistoryVersionLine(),
            "Region history: GB/T 2260 lists from 1980-12 to 2026-04.\n");
}

}  // namespace
