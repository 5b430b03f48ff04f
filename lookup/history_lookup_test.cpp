/*
 * Checks the region-history lookup against known codes. A table of births, each with the name and
 * finding expected as at the birth and the name expected now, runs through RegionHistoryOf.
 * Smaller tests pin ListInForceAt's choice of list, the order of DatedRowsOf's rows and what
 * RegionCodeValue accepts. The cases cover renamed, reused, made-later and ended codes, births
 * before the first list and far past the newest, an undated code and a code in no list.
 */
#include "history_lookup.h"

#include <gtest/gtest.h>

#include <string>

using lookup::DatedRowsOf;
using lookup::ListInForceAt;
using lookup::RegionCodeValue;
using lookup::RegionHistoryOf;
using lookup::TRegionDated;
using regionhistory::JoinedName;
using regionhistory::LabelOfMonth;

namespace {

// One birth to look up and what RegionHistoryOf should give for it. name labels the case in
// failure traces.
struct ReadingCase {
  const char* name;
  std::uint32_t code;
  int birthYear;
  int birthMonth;
  const char* atBirth;  // nullptr: the code is unknown
  // Compared only when atBirth is set. The Unknown case fills it with atBirth, which is never
  // read.
  TRegionDated dated;
  const char* now;  // nullptr: not in force now
};

// Each case is a code and a birth month chosen to reach one branch. For example, 110103 born
// 2009-12 is at birth because a row's last list counts as in force, while the same code born
// 2012-01 is earlier.
const ReadingCase kReadingCases[] = {
    {"OneRow", 110101, 1990, 3, "北京市东城区", TRegionDated::atBirth, "北京市东城区"},
    {"RenamedAsAtBirth", 220602, 2000, 1, "吉林省白山市八道江区", TRegionDated::atBirth,
     "吉林省白山市浑江区"},
    {"RenamedFirstName", 220602, 1990, 7, "吉林省浑江市八道江区", TRegionDated::atBirth,
     "吉林省白山市浑江区"},
    {"RenamedNewestName", 220602, 2015, 12, "吉林省白山市浑江区", TRegionDated::atBirth,
     "吉林省白山市浑江区"},
    // 419001 stood for 义马市 until 1994 and for 济源市 from 1997; none in between.
    {"ReusedFirstCounty", 419001, 1990, 1, "河南省义马市", TRegionDated::atBirth, "河南省济源市"},
    {"ReusedInTheGap", 419001, 1996, 5, "河南省济源市", TRegionDated::later, "河南省济源市"},
    {"ReusedSecondCounty", 419001, 2000, 1, "河南省济源市", TRegionDated::atBirth, "河南省济源市"},
    {"MadeAfterTheBirth", 110115, 1995, 6, "北京市大兴区", TRegionDated::later, "北京市大兴区"},
    // 110115 is first in the list 200112; a birth in 2001-11 falls under the list 200012.
    {"MadeTheMonthAfter", 110115, 2001, 11, "北京市大兴区", TRegionDated::later, "北京市大兴区"},
    {"MadeInTheListOfTheBirth", 110115, 2001, 12, "北京市大兴区", TRegionDated::atBirth,
     "北京市大兴区"},
    {"EndedBeforeTheBirth", 110103, 2012, 1, "北京市崇文区", TRegionDated::earlier, nullptr},
    {"EndedInTheListOfTheBirth", 110103, 2009, 12, "北京市崇文区", TRegionDated::atBirth, nullptr},
    {"EndedLongAgo", 362324, 2005, 3, "江西省上饶地区铅山县", TRegionDated::earlier, nullptr},
    {"BornBefore1980", 110110, 1975, 4, "北京市燕山区", TRegionDated::atBirth, nullptr},
    {"BornIn1980BeforeTheFirstList", 110101, 1980, 11, "北京市东城区", TRegionDated::atBirth,
     "北京市东城区"},
    {"BornBefore1980MadeLater", 110111, 1950, 1, "北京市房山区", TRegionDated::later,
     "北京市房山区"},
    {"BornInYear1", 110101, 1, 1, "北京市东城区", TRegionDated::atBirth, "北京市东城区"},
    {"BornInYear9999", 110103, 9999, 12, "北京市崇文区", TRegionDated::earlier, nullptr},
    // A row whose lists are the statistics bureau's, between two lists of the timeline.
    {"StatisticsListAfterTheBirth", 460321, 2012, 11, "海南省三沙市西沙群岛", TRegionDated::later,
     nullptr},
    {"StatisticsListBeforeTheBirth", 460321, 2013, 12, "海南省三沙市西沙群岛",
     TRegionDated::atBirth, nullptr},
    {"Undated", 110203, 1985, 1, "北京市通县", TRegionDated::undated, nullptr},
    {"Unknown", 999999, 1990, 1, nullptr, TRegionDated::atBirth, nullptr},
    {"ProvinceRow", 110000, 1990, 1, "北京市", TRegionDated::atBirth, "北京市"},
    {"GroupingRow", 110100, 1990, 1, "北京市市辖区", TRegionDated::atBirth, "北京市市辖区"},
};

TEST(HistoryLookup, ReadsTheHistoryAsAtTheBirth) {
  for (const ReadingCase& c : kReadingCases) {
    SCOPED_TRACE(c.name);
    const lookup::TRegionHistory history = RegionHistoryOf(c.code, c.birthYear, c.birthMonth);
    const auto& atBirth = history.atBirth;
    // ASSERT returns from the whole test, so one case that wrongly has or lacks a name hides every
    // case after it.
    ASSERT_EQ(atBirth.has_value(), c.atBirth != nullptr);
    if (atBirth) {
      EXPECT_EQ(JoinedName(atBirth->name), c.atBirth);
      EXPECT_EQ(atBirth->dated, c.dated);
    }
    const auto& now = history.now;
    ASSERT_EQ(now.has_value(), c.now != nullptr);
    if (now) {
      EXPECT_EQ(JoinedName(*now), c.now);
    }
  }
}

// 1900-01 takes the first list through the before-1980 branch, and 1980-11 takes it because no
// list is that early. 1981-11 still falls under 198012, 2026-03 shows that lists are not only in
// December, and 2030 and 9999 both fall under the newest list, 202604.
TEST(HistoryLookup, ListInForceIsTheLatestNotAfterTheMonth) {
  const struct {
    int year, month, list;
  } cases[] = {
      {1900, 1, 198012},  {1980, 11, 198012}, {1980, 12, 198012}, {1981, 11, 198012},
      {1981, 12, 198112}, {2012, 11, 201112}, {2019, 5, 201904},  {2026, 3, 202603},
      {2026, 4, 202604},  {2030, 1, 202604},  {9999, 12, 202604},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LabelOfMonth(ListInForceAt(c.year, c.month)), c.list) << c.year << "-" << c.month;
  }
}

// 220602 has three dated rows, which come in ascending order of first list, and the last one
// reaches the current list. An undated code and code 0 give no rows.
TEST(HistoryLookup, DatedRowsComeInTimeOrder) {
  const auto rows = DatedRowsOf(220602);
  ASSERT_EQ(rows.end - rows.begin, 3);
  EXPECT_EQ(LabelOfMonth(rows.begin[0].first), 198612);
  EXPECT_EQ(LabelOfMonth(rows.begin[1].first), 199412);
  EXPECT_EQ(LabelOfMonth(rows.begin[2].first), 201012);
  EXPECT_TRUE(lookup::IsCurrentList(rows.begin[2].last));
  EXPECT_TRUE(DatedRowsOf(110203).empty()) << "an undated code";
  EXPECT_TRUE(DatedRowsOf(0).empty());
}

// Only exactly six ASCII digits count. An empty code, five or seven digits, a letter and fullwidth
// digits all give nothing, while 000000 is the value 0.
TEST(HistoryLookup, RegionCodeValueTakesSixAsciiDigitsOnly) {
  EXPECT_EQ(RegionCodeValue(u"110101"), 110101u);
  EXPECT_EQ(RegionCodeValue(u"000000"), 0u);
  for (const char16_t* notACode : {u"", u"11010", u"1101011", u"11010X", u"１１０１０１"}) {
    EXPECT_FALSE(RegionCodeValue(notACode).has_value());
  }
}

}  // namespace
