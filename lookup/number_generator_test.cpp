/*
 * Tests the test-number generator and the day-count helpers against the parser and the region
 * history. Each test builds TTestNumberRequest values and draws numbers through NumbersOf, then
 * either parses them back with ascidnum::ParseIDNum or reads their digits by position: the region
 * code at 0 to 5, the birth date as YYYYMMDD at 6 to 13, and digit 16, whose parity gives the sex.
 * Golden outputs pin the seeding, the generator and the embedded history. Bad requests are checked
 * both as TestNumberRequestError's text and as the constructor's throw.
 */
#include "number_generator.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "history_lookup.h"

using ascidnum::DaysSince18991230;
using ascidnum::TSex;
using lookup::TestNumberRequestError;
using lookup::TTestNumberRequest;
using lookup::TTestNumbers;

namespace {

// The parser's own day count, which bornFrom and bornTo take, so that requests read as calendar
// dates.
std::int32_t Day(int year, int month, int day) { return DaysSince18991230(year, month, day); }

// The first count numbers of a request, as texts.
std::vector<std::string> NumbersOf(const TTestNumberRequest& request, int count) {
  // One generator per call, so each call starts the stream again from the seed; two calls with the
  // same request give the same numbers, which TheSameSeedGivesTheSameNumbersEverywhere relies on.
  TTestNumbers numbers(request);
  std::vector<std::string> texts;
  for (int i = 0; i < count; ++i) {
    const auto number = numbers.Next();
    texts.emplace_back(number.begin(), number.end());
  }
  return texts;
}

// Widens each byte to one UTF-16 unit, which holds for the digits and 'X' that a number is made
// of.
std::u16string Wide(const std::string& text) { return {text.begin(), text.end()}; }

TEST(TestNumbers, DateOfDayInvertsTheParsersDayCount) {
  // Walks every day of the years 1 to 9999, about 3.65 million of them, so that every era, century
  // and leap-year case of DateOfDay is met; ASSERT stops at the first wrong day.
  for (std::int32_t day = Day(1, 1, 1); day <= Day(9999, 12, 31); ++day) {
    const lookup::TDate date = lookup::DateOfDay(day);
    ASSERT_TRUE(ascidnum::IsValidDate(date.year, date.month, date.day)) << day;
    ASSERT_EQ(Day(date.year, date.month, date.day), day);
  }
  EXPECT_EQ(lookup::DateText(36585), "2000-02-29");
  EXPECT_EQ(lookup::DateText(Day(1, 1, 1)), "0001-01-01");
  EXPECT_EQ(lookup::DateText(0), "1899-12-30");
}

struct RequestCase {
  const char* name;
  TTestNumberRequest request;
};

// Fields in TTestNumberRequest's order: region, bornFrom, bornTo, sex, seed, then regionDigits
// when given, else 6. The cases cover any code, one code, a province (2 digits), a prefecture (4),
// ranges wholly before the first list or after the current one (the open ends of DaysAtBirth), and
// a single day with sexUnknown standing for either sex.
const RequestCase kRequestCases[] = {
    {"AnyCode", {std::nullopt, Day(1980, 1, 1), Day(2026, 12, 17), std::nullopt, 1}},
    {"OneCode", {110115, Day(1995, 1, 1), Day(2005, 12, 31), TSex::sexFemale, 2}},
    {"RenamedCode", {220602, Day(1985, 1, 1), Day(2020, 12, 31), std::nullopt, 3}},
    {"Province", {110000, Day(1980, 1, 1), Day(2026, 12, 17), TSex::sexMale, 4, 2}},
    {"Prefecture", {220600, Day(1990, 1, 1), Day(2000, 12, 31), std::nullopt, 5, 4}},
    {"BeforeTheFirstList", {std::nullopt, Day(1, 1, 1), Day(1979, 12, 31), TSex::sexMale, 6}},
    {"AfterTheCurrentList", {std::nullopt, Day(2030, 1, 1), Day(9999, 12, 31), std::nullopt, 7}},
    {"OneDay", {std::nullopt, Day(2000, 2, 29), Day(2000, 2, 29), TSex::sexUnknown, 8}},
    // 419001 stood for two counties, with a gap between them.
    {"ReusedCode", {419001, Day(1993, 1, 1), Day(1998, 12, 31), std::nullopt, 9}},
};

TEST(TestNumbers, EveryNumberIsValidInRangeAndItsRegionInForceAtTheBirth) {
  for (const RequestCase& c : kRequestCases) {
    SCOPED_TRACE(c.name);
    const TTestNumberRequest& request = c.request;
    ASSERT_EQ(TestNumberRequestError(request), std::nullopt);
    for (const std::string& number : NumbersOf(request, 3000)) {
      SCOPED_TRACE(number);
      ascidnum::TIDNumInfo info;
      ASSERT_TRUE(ascidnum::ParseIDNum(Wide(number), info));
      ASSERT_EQ(info.IDNumType, ascidnum::TIDNumType::idnum18);
      EXPECT_GE(info.BirthDay, request.bornFrom);
      EXPECT_LE(info.BirthDay, request.bornTo);
      // sexUnknown asks for either sex, so only a definite sex is checked.
      if (request.sex && *request.sex != TSex::sexUnknown) {
        EXPECT_EQ(info.Sex, *request.sex);
      }
      const std::uint32_t code = std::stoul(number.substr(0, 6));
      if (request.region) {
        // The first regionDigits digits of the region: region 110000 with 2 digits gives "11".
        const std::string wanted = std::to_string(*request.region).substr(0, request.regionDigits);
        EXPECT_EQ(number.substr(0, request.regionDigits), wanted);
      }
      // A prefix or any-code request takes only county codes, those not ending in 00.
      if (!request.region || request.regionDigits < 6) {
        EXPECT_NE(code % 100, 0u) << "a county";
      }
      const lookup::TDate birth = lookup::DateOfDay(static_cast<std::int32_t>(info.BirthDay));
      // The history lookup checks each code on its own, so a wrong day bound in the generator
      // shows up here as a code that was not at_birth.
      const auto history = lookup::RegionHistoryOf(code, birth.year, birth.month);
      ASSERT_TRUE(history.atBirth.has_value());
      EXPECT_EQ(history.atBirth->dated, lookup::TRegionDated::atBirth);
    }
  }
}

TEST(TestNumbers, BirthsStopAtTheDaysTheCodeWasInForce) {
  const struct {
    const char* name;
    TTestNumberRequest request;
    const char* onlyBirth;  // YYYYMMDD
  } cases[] = {
      // 110103 is last in the list 200912; the list 201012 followed it.
      {"LastDay", {110103, Day(2010, 11, 30), Day(2011, 6, 1), std::nullopt, 1}, "20101130"},
      // 110115 is first in the list 200112.
      {"FirstDay", {110115, Day(2001, 11, 1), Day(2001, 12, 1), std::nullopt, 1}, "20011201"},
  };
  // Each range straddles one edge of the code's days, so exactly one birth day is allowed and
  // every draw must land on it: the list 201012 starts on 2010-12-01, so 110103's last day is
  // 2010-11-30.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string& number : NumbersOf(c.request, 200)) {
      EXPECT_EQ(number.substr(6, 8), c.onlyBirth);
    }
  }
}

TEST(TestNumbers, DrawsEveryDayAndBothSexesAboutEvenly) {
  // Ten days across a year's end, 5000 draws: about 500 a day, kept between 400 and 600, and about
  // 2500 men, kept between 45% and 55%.
  const TTestNumberRequest tenDays{110101, Day(1999, 12, 27), Day(2000, 1, 5), std::nullopt, 42};
  std::map<std::string, int> perDay;
  int male = 0;
  const int count = 5000;
  for (const std::string& number : NumbersOf(tenDays, count)) {
    ++perDay[number.substr(6, 8)];
    // Digit 16 is the last sequence digit; an odd one stands for a man.
    male += (number[16] - '0') % 2;
  }
  ASSERT_EQ(perDay.size(), 10u);
  EXPECT_EQ(perDay.begin()->first, "19991227");
  EXPECT_EQ(perDay.rbegin()->first, "20000105");
  for (const auto& [birth, births] : perDay) {
    EXPECT_GT(births, 400) << birth;
    EXPECT_LT(births, 600) << birth;
  }
  EXPECT_GT(male, count * 45 / 100);
  EXPECT_LT(male, count * 55 / 100);
}

TEST(TestNumbers, WeighsEachCodeByItsDaysInForce) {
  // In 2000-2002 (1096 days) the counties 1102xx were 110224, 110226 and 110227 until the list
  // 200012 gave way to 200112 (to 2001-11-30: 700 days each), 110228 and 110229 throughout.
  const TTestNumberRequest counties{110200, Day(2000, 1, 1), Day(2002, 12, 31), std::nullopt, 5, 4};
  // Weights are 700, 700, 700, 1096 and 1096 days, so a throughout code should come up about 1096
  // / 700 ≈ 1.57 times as often as a code that ended in 2001.
  std::map<std::string, int> perCode;
  for (const std::string& number : NumbersOf(counties, 20000)) ++perCode[number.substr(0, 6)];
  ASSERT_EQ(perCode.size(), 5u);
  const double ratio = static_cast<double>(perCode["110228"]) / perCode["110224"];
  EXPECT_NEAR(ratio, 1096.0 / 700.0, 0.12);
  EXPECT_NEAR(static_cast<double>(perCode["110229"]) / perCode["110226"], 1096.0 / 700.0, 0.12);
}

TEST(TestNumbers, TheGeneratorIsXoshiro256StarStarSeededBySplitmix64) {
  // The reference code's first outputs for the seed 0.
  lookup::TXoshiro256 random(0);
  // These values fix both the splitmix64 seeding and the xoshiro256** step; a change to either
  // changes the first draw.
  EXPECT_EQ(random.Next(), 0x99EC5F36CB75F2B4u);
  EXPECT_EQ(random.Next(), 0xBF6E1F784956452Au);
  EXPECT_EQ(random.Next(), 0x1A5F849D4933E6E0u);
}

// The golden numbers hold while the embedded history stays as it is; a new list changes them.
TEST(TestNumbers, TheSameSeedGivesTheSameNumbersEverywhere) {
  const TTestNumberRequest request{std::nullopt, Day(1980, 1, 1), Day(2020, 12, 31), std::nullopt,
                                   20261217};
  const std::vector<std::string> golden = {"621102200704227192", "330624201805080062",
                                           "350125198801187442", "232404198107137700",
                                           "520382200211264698"};
  EXPECT_EQ(NumbersOf(request, 5), golden);
  // A prefix request with seed 0 for women: every number has an even digit 16.
  const TTestNumberRequest women{440300, Day(1990, 1, 1), Day(1999, 12, 31), TSex::sexFemale, 0, 4};
  const std::vector<std::string> goldenWomen = {"440303199801191643", "440306199608140640",
                                                "440304199803139968", "44030719930517206X",
                                                "440303199310315947"};
  EXPECT_EQ(NumbersOf(women, 5), goldenWomen);
  // Two separate generators with one request agree over 1000 numbers.
  EXPECT_EQ(NumbersOf(request, 1000), NumbersOf(request, 1000));
  TTestNumberRequest otherSeed = request;
  otherSeed.seed = 20261218;
  // A seed one apart must give another stream.
  EXPECT_NE(NumbersOf(otherSeed, 5), NumbersOf(request, 5));
}

TEST(TestNumbers, RequestsThatCanMakeNoNumberSayWhy) {
  const struct {
    const char* name;
    TTestNumberRequest request;
    const char* error;
  } cases[] = {
      {"Reversed",
       {std::nullopt, Day(2000, 1, 2), Day(2000, 1, 1), std::nullopt, 0},
       "the birth dates run backwards: 2000-01-02 comes after 2000-01-01"},
      {"BeforeYear1",
       {std::nullopt, Day(1, 1, 1) - 1, Day(2000, 1, 1), std::nullopt, 0},
       "birth dates lie from 0001-01-01 to 9999-12-31"},
      {"AfterYear9999",
       {std::nullopt, Day(2000, 1, 1), Day(10000, 1, 1), std::nullopt, 0},
       "birth dates lie from 0001-01-01 to 9999-12-31"},
      {"SevenDigits",
       {1101011, Day(2000, 1, 1), Day(2000, 1, 1), std::nullopt, 0},
       "a region is a code of 6 digits, or the first 2 or 4 digits of one"},
      {"ThreeDigitPrefix",
       {110000, Day(2000, 1, 1), Day(2000, 1, 1), std::nullopt, 0, 3},
       "a region is a code of 6 digits, or the first 2 or 4 digits of one"},
      {"NeverListed",
       {999999, Day(2000, 1, 1), Day(2000, 1, 1), std::nullopt, 0},
       "region code 999999 is in no dated list of region codes"},
      {"Undated",
       {110203, Day(2000, 1, 1), Day(2000, 1, 1), std::nullopt, 0},
       "region code 110203 is in no dated list of region codes"},
      {"EndedBefore",
       {110103, Day(2011, 1, 1), Day(2020, 12, 31), std::nullopt, 0},
       "region code 110103 was not in force at any birth date from 2011-01-01 to 2020-12-31"},
      {"MadeAfter",
       {110115, Day(2001, 11, 1), Day(2001, 11, 30), std::nullopt, 0},
       "region code 110115 was not in force at any birth date from 2001-11-01 to 2001-11-30"},
      {"NoSuchProvince",
       {990000, Day(2000, 1, 1), Day(2000, 1, 1), std::nullopt, 0, 2},
       "no region code beginning 99 was in force at any birth date from 2000-01-01 to "
       "2000-01-01"},
      // 110100 市辖区 itself is a code, but a prefecture's prefix takes its counties only.
      {"PrefectureWithoutCounties",
       {110200, Day(2016, 1, 1), Day(2020, 1, 1), std::nullopt, 0, 4},
       "no region code beginning 1102 was in force at any birth date from 2016-01-01 to "
       "2020-01-01"},
  };
  // The cases follow TestNumberRequestError's order of checks: the year range, then a reversed
  // range, then the region's form (more than six digits, or 3 prefix digits), then a single code
  // with no dated rows, then a region with no day in force. Each also makes the constructor throw.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TestNumberRequestError(c.request), c.error);
    EXPECT_THROW(TTestNumbers{c.request}, std::invalid_argument);
  }
}

}  // namespace
