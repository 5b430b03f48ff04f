/*
 * Tests the identity-number parser through its public functions only. A table of texts, each
 * paired with the first test it should fail, is run through ParseIDNum, IsValidIDNum, IDNumFaultOf
 * and ReadIDNum so that all four must agree. A second table of valid numbers gives the fields
 * ParseIDNum must store. Single tests cover the record reset, the check character over every
 * remainder, the digit tests and odd input. Every parameterised case is also passed to
 * ByteReadingAgrees.
 */
#include "ascidnum.h"

#include <gtest/gtest.h>

#include <string>

#include "ByteReading.h"

using namespace ascidnum;

namespace {

// One row of the validity table; why is what PrintTo shows for the case and what each failed
// expectation prints.
struct ValidityCase {
  const char16_t* text;
  TIDNumFault fault;  // the first test the text fails; nfNone for a well-formed number
  const char* why;
};

// Every string here is judged whole; the reason says which rule it exercises.
const ValidityCase kValidityCases[] = {
    // Lengths.
    {u"", TIDNumFault::nfLength, "empty"},
    {u"00000000022812", TIDNumFault::nfLength, "14 characters"},
    {u"0000000002281230", TIDNumFault::nfLength, "16 characters"},
    {u"00000020000229123", TIDNumFault::nfLength, "17 characters"},
    {u"0000002000022912320", TIDNumFault::nfLength, "19 characters"},
    {u" 000000000228123", TIDNumFault::nfLength, "leading blank"},
    {u"000000000228123 ", TIDNumFault::nfLength, "trailing blank"},
    // 15-character form.
    {u"000000000228123", TIDNumFault::nfNone, "28 February 1900"},
    {u"000000000229123", TIDNumFault::nfDate, "1900 is no leap year"},
    {u"000000960229123", TIDNumFault::nfNone, "29 February 1996"},
    {u"000000991231123", TIDNumFault::nfNone, "last day of 1999"},
    {u"00000000022812X", TIDNumFault::nfCharacters, "X in a 15-character number"},
    {u"00000000022812x", TIDNumFault::nfCharacters, "x in a 15-character number"},
    {u"110101800101\uFF10\uFF11\uFF12", TIDNumFault::nfCharacters, "full-width digits"},
    {u"11010180010100/", TIDNumFault::nfCharacters, "'/' just below '0'"},
    {u"11010180010100:", TIDNumFault::nfCharacters, "':' just above '9'"},
    {u"110101800101\u0661\u0662\u0663", TIDNumFault::nfCharacters, "Arabic-Indic digits"},
    // 18-character form and its check character.
    {u"000000200002291232", TIDNumFault::nfNone, "29 February 2000"},
    {u"000000200002291230", TIDNumFault::nfChecksum, "wrong check digit"},
    {u"00000020000229123X", TIDNumFault::nfChecksum, "X where 2 belongs"},
    {u"00000020000101003X", TIDNumFault::nfNone, "check character X"},
    {u"00000020000101003x", TIDNumFault::nfNone, "check character x"},
    {u"000000200001010030", TIDNumFault::nfChecksum, "digit where X belongs"},
    {u"000000200001010021", TIDNumFault::nfNone, "female"},
    {u"X00000200001010021", TIDNumFault::nfCharacters, "X in position 1"},
    {u"0000002000010100X1", TIDNumFault::nfCharacters, "X in position 17"},
    {u"00000020000101002\uFF11", TIDNumFault::nfCharacters, "full-width check digit"},
    {u"00000020001301001Y", TIDNumFault::nfCharacters,
     "check character Y and month 13: characters first"},
    {u"11010519491231002X", TIDNumFault::nfNone, "a real-world shaped number"},
    // Calendar.
    {u"000000000001010017", TIDNumFault::nfDate, "year 0000"},
    {u"000000000101010014", TIDNumFault::nfNone, "year 0001"},
    {u"000000999912310017", TIDNumFault::nfNone, "year 9999"},
    {u"000000200000010011", TIDNumFault::nfDate, "month 00"},
    {u"000000200013010010", TIDNumFault::nfDate, "month 13"},
    {u"000000200001000018", TIDNumFault::nfDate, "day 00"},
    {u"000000200001320011", TIDNumFault::nfDate, "day 32"},
    {u"000000200004310011", TIDNumFault::nfDate, "31 April"},
    {u"000000200006310015", TIDNumFault::nfDate, "31 June"},
    {u"000000200009310010", TIDNumFault::nfDate, "31 September"},
    {u"00000020001131001X", TIDNumFault::nfDate, "31 November"},
    {u"000000200002300012", TIDNumFault::nfDate, "30 February"},
    {u"000000190002290014", TIDNumFault::nfDate, "29 February 1900"},
    {u"000000200102290018", TIDNumFault::nfDate, "29 February 2001"},
    {u"000000240002290017", TIDNumFault::nfNone, "29 February 2400"},
    {u"00000021000229001X", TIDNumFault::nfDate, "29 February 2100"},
};

// Fixture with no state of its own, run once for each row of kValidityCases by the instantiation
// below.
class ValidityTest : public ::testing::TestWithParam<ValidityCase> {};

// The expected answer of the three yes/no entry points is derived from the single fault column, so
// a row can never state two answers that contradict each other.
TEST_P(ValidityTest, ParseIsValidAndFaultAgree) {
  const ValidityCase& c = GetParam();
  const bool valid = c.fault == TIDNumFault::nfNone;
  TIDNumInfo info;
  EXPECT_EQ(ParseIDNum(c.text, info), valid) << c.why;
  EXPECT_EQ(IsValidIDNum(c.text), valid) << c.why;
  EXPECT_EQ(IDNumFaultOf(c.text), c.fault) << c.why;
  // RegionStr stays empty after both a true and a false answer, because ParseIDNum resets the
  // record first and never fills that member.
  EXPECT_TRUE(info.RegionStr.empty());
  const TIDNumReading reading = ReadIDNum(c.text);
  EXPECT_EQ(reading.fault, c.fault) << c.why;
  // Only a checksum fault names the check character that would be right.
  const std::u16string_view text = c.text;
  // CalcCheckCode is called only for nfChecksum rows, which have 18 characters and 17 leading
  // digits, so it cannot throw; an nfCharacters row such as "X00000…" would throw. Every other row
  // expects 0, the default of expectedCheck.
  const char expected =
      c.fault == TIDNumFault::nfChecksum ? static_cast<char>(CalcCheckCode(text)) : 0;
  EXPECT_EQ(reading.expectedCheck, expected) << c.why;
  // The same text is also checked through ByteReadingAgrees, and the failure message names the
  // case.
  EXPECT_TRUE(ByteReadingAgrees(text)) << c.why << ": its bytes read otherwise";
}

// GoogleTest finds this overload by argument-dependent lookup, because it is in the same namespace
// as ValidityCase, and uses it to name a failing case by its reason rather than by its bytes.
void PrintTo(const ValidityCase& c, std::ostream* out) { *out << c.why; }

INSTANTIATE_TEST_SUITE_P(Cases, ValidityTest, ::testing::ValuesIn(kValidityCases));

// One valid number and the fields ParseIDNum must store for it; birthDay counts days from 30
// December 1899.
struct RecordCase {
  const char16_t* text;
  TIDNumType type;
  const char16_t* regionCode;
  double birthDay;
  TSex sex;
  TChecksumRst checksum;
};

// Worked day counts: 30 December 1899 is 0, so 1 January 1900 is 2 and 28 February 1900 is 2 + 31
// + 27 = 60. The 15-character "110101000101120" reads as 1 January 1900 (day 2), and its sex digit
// '0' is even, so female.
const RecordCase kRecordCases[] = {
    {u"000000000228123", TIDNumType::idnum15, u"000000", 60, TSex::sexMale,
     TChecksumRst::csNoChecksum},
    {u"000000200002291232", TIDNumType::idnum18, u"000000", 36585, TSex::sexMale,
     TChecksumRst::csChecksumCorrect},
    {u"000000200001010021", TIDNumType::idnum18, u"000000", 36526, TSex::sexFemale,
     TChecksumRst::csChecksumCorrect},
    {u"000000000101010014", TIDNumType::idnum18, u"000000", -693593, TSex::sexMale,
     TChecksumRst::csChecksumCorrect},
    {u"000000189912300017", TIDNumType::idnum18, u"000000", 0, TSex::sexMale,
     TChecksumRst::csChecksumCorrect},
    {u"110101000101120", TIDNumType::idnum15, u"110101", 2, TSex::sexFemale,
     TChecksumRst::csNoChecksum},
    {u"000000999912310017", TIDNumType::idnum18, u"000000", 2958465, TSex::sexMale,
     TChecksumRst::csChecksumCorrect},
};

class RecordTest : public ::testing::TestWithParam<RecordCase> {};

// BirthDay is a double, but it holds whole day counts, so the exact EXPECT_EQ against integers is
// sound.
TEST_P(RecordTest, FieldsOfAValidNumber) {
  const RecordCase& c = GetParam();
  TIDNumInfo info;
  ASSERT_TRUE(ParseIDNum(c.text, info));
  EXPECT_EQ(info.IDNumType, c.type);
  EXPECT_EQ(info.RegionCode, c.regionCode);
  EXPECT_TRUE(info.RegionStr.empty());
  EXPECT_EQ(info.BirthDay, c.birthDay);
  EXPECT_EQ(info.Sex, c.sex);
  EXPECT_EQ(info.ChecksumRst, c.checksum);
  const TIDNumReading reading = ReadIDNum(c.text);
  // Recomputing the day count from ReadIDNum's year, month and day ties the reading and the record
  // to the same date.
  EXPECT_EQ(DaysSince18991230(reading.year, reading.month, reading.day), c.birthDay);
  EXPECT_TRUE(ByteReadingAgrees(c.text));
}

void PrintTo(const RecordCase& c, std::ostream* out) {
  // Each UTF-16 unit is narrowed to one char, which prints correctly only because every record
  // text is ASCII.
  for (const char16_t* p = c.text; *p; ++p) *out << static_cast<char>(*p);
}

INSTANTIATE_TEST_SUITE_P(Cases, RecordTest, ::testing::ValuesIn(kRecordCases));

// A successful parse fills info first. The later failure ("not a number", 12 characters, so
// nfLength) must leave only the reset values, which shows the reset happens before any test.
TEST(ParseIDNum, ResetsTheRecordWhateverItHeld) {
  TIDNumInfo info;
  ASSERT_TRUE(ParseIDNum(u"000000200001010021", info));
  EXPECT_FALSE(ParseIDNum(u"not a number", info));
  EXPECT_EQ(info.IDNumType, TIDNumType::idnum15);
  EXPECT_TRUE(info.RegionCode.empty());
  EXPECT_EQ(info.BirthDay, 0);
  EXPECT_EQ(info.Sex, TSex::sexUnknown);
  EXPECT_EQ(info.ChecksumRst, TChecksumRst::csNoChecksum);
}

TEST(CalcCheckCode, ComputesMod11_2OverTheFirst17Digits) {
  EXPECT_EQ(CalcCheckCode(u"00000020000229123?"), u'2');
  EXPECT_EQ(CalcCheckCode(u"00000020000101003?"), u'X');
  EXPECT_EQ(CalcCheckCode(u"11010519491231002X"), u'X');
  // Every remainder from 0 to 10 maps through "10X98765432": a single 1 in position 8 (weight 1)
  // plus a multiple in position 17 (weight 2) walks the remainders.
  const char16_t expected[] = u"10X98765432";
  for (int r = 0; r < 11; ++r) {
    // All 17 digits are '0', so the sum is 0 and the check character is '1'; character 18 is
    // ignored, so its '0' does not matter.
    std::u16string text(18, u'0');
    // Position 8 has weight 1, so a digit d there gives remainder d; 10 needs two positions.
    if (r < 10) {
      text[7] = static_cast<char16_t>(u'0' + r);
    } else {
      text[7] = u'8';
      text[16] = u'1';  // 8 + 2 = 10
    }
    // The remainder indexes the table directly; for example, r = 2 gives 'X' and r = 10 gives '2'.
    EXPECT_EQ(CalcCheckCode(text), expected[r]) << "remainder " << r;
  }
}

// The length test comes before any digit test, so "not eighteen" returns a blank instead of
// throwing.
TEST(CalcCheckCode, OtherLengthsGiveABlank) {
  EXPECT_EQ(CalcCheckCode(u""), u' ');
  EXPECT_EQ(CalcCheckCode(u"00000020000229123"), u' ');
  EXPECT_EQ(CalcCheckCode(u"0000002000022912300"), u' ');
  EXPECT_EQ(CalcCheckCode(u"not eighteen"), u' ');
}

// Only characters 1 to 17 are tested, so a U+FFFF in position 18 does not throw.
TEST(CalcCheckCode, NonDigitsInTheFirst17RaiseAConversionError) {
  // X stands in position 17, the last one tested.
  EXPECT_THROW(CalcCheckCode(u"0000002000022912X3"), EConvertError);
  EXPECT_THROW(CalcCheckCode(u" 00000200002291232"), EConvertError);
  EXPECT_NO_THROW(CalcCheckCode(u"00000020000229123\uFFFF"));
}

TEST(IsDigitChar, OnlyAsciiDigits) {
  for (char16_t c = u'0'; c <= u'9'; ++c) EXPECT_TRUE(IsDigitChar(c));
  // The list holds the neighbours just outside '0' to '9', a full-width and an Arabic-Indic zero,
  // NUL and a lone surrogate. The code unit is printed as a number because char16_t has no usable
  // stream output.
  for (char16_t c : {u'/', u':', u' ', u'X', u'\uFF10', u'\u0660', u'\u0000', char16_t{0xD800}}) {
    EXPECT_FALSE(IsDigitChar(c)) << static_cast<int>(c);
  }
}

TEST(IsAllDigits, EmptyIsFalse) {
  EXPECT_FALSE(IsAllDigits(u""));
  EXPECT_TRUE(IsAllDigits(u"0"));
  EXPECT_TRUE(IsAllDigits(u"0123456789"));
  // A single blank inside digits is enough to give false.
  EXPECT_FALSE(IsAllDigits(u"01234 56789"));
}

TEST(ParseIDNum, ArbitraryTextNeverCrashes) {
  // Unpaired surrogates, NULs, control characters and a long text are all plain "false".
  const std::u16string odd[] = {
      std::u16string(15, char16_t{0xD800}),
      std::u16string(18, u'\0'),
      std::u16string(18, char16_t{0xDFFF}),
      std::u16string(1 << 20, u'1'),
      std::u16string(u"\t\r\n\x7f") + std::u16string(14, u'1'),
  };
  // The surrogate, NUL and control-character texts have length 15 or 18, so they reach the
  // character test and fail there; the text of 1 << 20 digits fails the length test.
  for (const auto& text : odd) EXPECT_FALSE(IsValidIDNum(text));
}

}  // namespace
