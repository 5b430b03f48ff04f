/*
 * Tests JudgeLine and its helpers against a three-line region table. Valid lines must carry a
 * birth date, day count and region code that agree with their reading. Invalid lines must get the
 * same reason and expected check character whether they are ASCII or decoded from UTF-8, with
 * error set only for encoding faults. Upgraded forms must read back with the 15-character number's
 * date and sex.
 */
#include "judge_line.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "LineTable.h"

namespace {

using namespace std::string_view_literals;

// The names lookup reads this table, so every region code used by a case below is either one of
// these three or absent.
const TLineTable kTable{u"110000\t北京市", u"110101\t北京市东城区", u"110105\t北京市朝阳区"};
const lookup::TRegionNames kRegionNames(kTable);

// Views over the fixed arrays that BirthDate and Upgraded return, so they compare with string_view
// expectations.
std::string_view ViewOf(const std::array<char, 10>& chars) { return {chars.data(), chars.size()}; }
std::string_view ViewOf(const std::array<char, 18>& chars) { return {chars.data(), chars.size()}; }

// The birth date of a valid line comes with the record, from the same reading as its day count.
TEST(JudgeLine, ValidNumbersCarryTheirBirthDate) {
  const struct {
    std::string_view line;
    int year, month, day;
    std::string_view date;
  } cases[] = {
      {"110101000101120", 1900, 1, 1, "1900-01-01"},
      {"000000000228123", 1900, 2, 28, "1900-02-28"},
      {"11010519491231002x", 1949, 12, 31, "1949-12-31"},
      {"000000000101010014", 1, 1, 1, "0001-01-01"},
      {"000000200002291232", 2000, 2, 29, "2000-02-29"},
  };
  // One record serves every case, as in a batch, so each check also covers reuse of its fields and
  // storage.
  lookup::TLineRecord record;
  for (const auto& c : cases) {
    lookup::JudgeLine(c.line, kRegionNames, record);
    ASSERT_TRUE(record.Valid()) << c.line;
    const ascidnum::TIDNumReading& reading = record.reading;
    EXPECT_EQ(std::tie(reading.year, reading.month, reading.day), std::tie(c.year, c.month, c.day))
        << c.line;
    // For year 1, year / 100 gives "00" and year % 100 gives "01", so the date reads "0001-01-01".
    EXPECT_EQ(ViewOf(lookup::BirthDate(reading.year, reading.month, reading.day)), c.date);
    EXPECT_EQ(record.birthDay, ascidnum::DaysSince18991230(c.year, c.month, c.day));
    EXPECT_EQ(record.regionCode, ascidnum::DigitsValue(c.line.substr(0, 6))) << c.line;
  }
}

// ASCII lines are read from their bytes, the others as UTF-16 text: the reason is that of the
// text's code units, whichever way the line went, and nothing of one line stays for the next.
TEST(JudgeLine, ReasonsOfAsciiAndOtherLinesAlike) {
  const struct {
    std::string_view line;
    std::string_view reason;
    std::string_view expectedCheck;
  } cases[] = {
      {"", "length", ""},
      {"110105194912310021", "checksum", "X"},
      {"110101199003074410", "checksum", "8"},
      {"11010519490229002X", "date", ""},
      {"110105194912\t1002X", "characters", ""},
      // 18 code units in 20 bytes: a character fault, not one of length.
      {"11010519491231002Ｘ", "characters", ""},
      {"１１０１０１８００１０１００１", "characters", ""},
      {"11010119800229301é", "characters", ""},
      {"1101011980022930é", "length", ""},
      {"11010119800229301\xE6", "encoding", ""},
  };
  lookup::TLineRecord record;
  // A valid line goes first, so the first invalid case starts from a record holding a valid
  // reading and its lookups.
  lookup::JudgeLine("110101000101120", kRegionNames, record);
  for (const auto& c : cases) {
    lookup::JudgeLine(c.line, kRegionNames, record);
    EXPECT_FALSE(record.Valid()) << c.line;
    EXPECT_EQ(lookup::WordOf(lookup::TField::reason, lookup::ReasonWord(record.reason)), c.reason)
        << c.line;
    EXPECT_EQ(lookup::ExpectedCheck(record), c.expectedCheck) << c.line;
    // Only an encoding fault sets error; every other reason must leave it cleared.
    EXPECT_EQ(record.error.empty(), c.reason != "encoding") << c.line;
    EXPECT_FALSE(record.region.has_value()) << c.line;
  }
}

TEST(JudgeLine, UpgradedFormsPassTheParserAsTheSameNumber) {
  for (const auto& [number15, number18] :
       {std::pair{"110101000101120"sv, "110101190001011201"sv},
        std::pair{"000000000228123"sv, "000000190002281230"sv}}) {
    // The array is kept in a named local because the view below points into it.
    const std::array<char, 18> upgradedChars = lookup::Upgraded(number15);
    const std::string_view upgraded = ViewOf(upgradedChars);
    EXPECT_EQ(upgraded, number18);
    const ascidnum::TIDNumReading reading15 = ascidnum::ReadIDNum(number15);
    const ascidnum::TIDNumReading reading18 = ascidnum::ReadIDNum(upgraded);
    // ASSERT ends the test here, since the date and sex of a faulty reading would not be
    // meaningful.
    ASSERT_EQ(reading18.fault, ascidnum::TIDNumFault::nfNone) << upgraded;
    EXPECT_EQ(std::tie(reading18.year, reading18.month, reading18.day),
              std::tie(reading15.year, reading15.month, reading15.day));
    EXPECT_EQ(reading18.sex, reading15.sex);
  }
}

}  // namespace
