// Resident identity-card numbers of the People's Republic of China: validation and decomposition
// of the 15-character and the 18-character form. Plain C++ over UTF-16 text, or over bytes for
// ASCII text; no Qt, no state.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ascidnum {

// Which form a number has.
enum class TIDNumType : std::uint8_t { idnum15, idnum18 };

// Sex by the parity of the sex digit: odd is male, even (0 included) is female.
enum class TSex : std::uint8_t { sexUnknown, sexMale, sexFemale };

// Outcome of the check-character test; the 15-character form has none. csChecksumError is one of
// the record's defined values, though no step of the parser stores it.
enum class TChecksumRst : std::uint8_t { csNoChecksum, csChecksumError, csChecksumCorrect };

// What ParseIDNum finds in a well-formed number, as the window shows it; the batch and the library
// work from TIDNumReading. The member initialisers are the reset values.
struct TIDNumInfo {
  TIDNumType IDNumType = TIDNumType::idnum15;
  std::u16string RegionCode;  // characters 1 to 6, unchanged
  std::u16string RegionStr;   // a member of the record as defined, never filled by the parser
  double BirthDay = 0;        // whole days since 30 December 1899 (day 0); negative before it
  TSex Sex = TSex::sexUnknown;
  TChecksumRst ChecksumRst = TChecksumRst::csNoChecksum;
};

// Raised by CalcCheckCode when one of characters 1 to 17 is not a digit.
class EConvertError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// True exactly for the ASCII digits '0' to '9'. IsDigitChar(u'7') == true, IsDigitChar(u'７') ==
// false. One of the parser's defined functions; the parser itself tests digits inline.
bool IsDigitChar(char16_t c) noexcept;

// ASCII 'a' to 'z' upper-cased, every other character unchanged; the only case folding of the
// program. ToUpperAscii(u'x') == u'X', ToUpperAscii(u'ä') == u'ä'.
// Inline, because the lookup folds every character it compares.
inline char16_t ToUpperAscii(char16_t c) noexcept {
  return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

// True when the text is not empty and every character is an ASCII digit. IsAllDigits(u"") == false.
bool IsAllDigits(std::u16string_view text) noexcept;

// The ISO 7064 MOD 11-2 check character ('0' to '9' or 'X') of characters 1 to 17 of an
// 18-character text; character 18 is ignored. Any other length gives a blank (U+0020).
// Throws EConvertError when one of characters 1 to 17 is not a digit.
// CalcCheckCode(u"00000020000229123?") == u'2'.
char16_t CalcCheckCode(std::u16string_view text);

// Resets info, then answers whether text is a well-formed number: length 15 (all digits, year
// 19yy) or 18 (17 digits and a digit, 'X' or 'x' that matches the check character), with a real
// proleptic-Gregorian birth date in years 1 to 9999. On true, info holds the number's fields.
bool ParseIDNum(std::u16string_view text, TIDNumInfo& info) noexcept;

// The answer ParseIDNum gives for text, without a record: true when text is a well-formed number.
bool IsValidIDNum(std::u16string_view text) noexcept;

// The parser's tests in the order it makes them, each named by what fails it; nfNone: all pass.
enum class TIDNumFault : std::uint8_t {
  nfNone,
  nfLength,      // not 15 or 18 characters long
  nfCharacters,  // a non-digit where a digit belongs, or a character 18 other than 0-9, X, x
  nfDate,        // no real calendar date
  nfChecksum,    // 18 characters, all else right, and the check character does not match
};

// What one reading of a text finds: the first test it fails, or, when fault is nfNone, the
// number's parts. The region code is characters 1 to 6 of the text.
struct TIDNumReading {
  TIDNumFault fault = TIDNumFault::nfLength;
  TIDNumType type = TIDNumType::idnum15;
  int year = 0;  // once the characters pass: the birth date as its digits read, real or not
  int month = 0;
  int day = 0;
  TSex sex = TSex::sexUnknown;
  TChecksumRst checksum = TChecksumRst::csNoChecksum;
  char expectedCheck = 0;  // for nfChecksum: the check character that would be right
};

// Reads text once, making ParseIDNum's tests in its order.
// ReadIDNum(u"110105194912310021").fault == TIDNumFault::nfChecksum, with expectedCheck 'X'.
TIDNumReading ReadIDNum(std::u16string_view text) noexcept;

// The same reading over single-byte characters, each byte one character: for ASCII text the
// answer of its UTF-16 form, without converting it. A byte from 0x80 up is no digit.
TIDNumReading ReadIDNum(std::string_view text) noexcept;

// The first of ParseIDNum's tests that text fails, by the same checks, so it is nfNone exactly
// when ParseIDNum answers true. IDNumFaultOf(u"110105194912310021") == TIDNumFault::nfChecksum.
TIDNumFault IDNumFaultOf(std::u16string_view text) noexcept;

// The ISO 7064 MOD 11-2 check character ('0' to '9' or 'X') of 17 ASCII digits, which the caller
// has tested; a blank for a text of any other length. CheckCharacterOf("00000020000229123") == '2'.
char CheckCharacterOf(std::string_view digits17) noexcept;

// The value of a run of ASCII digits, which the caller has tested. DigitsValue("0612") == 612.
template <class TChar>
constexpr std::uint32_t DigitsValue(std::basic_string_view<TChar> digits) noexcept {
  std::uint32_t value = 0;
  for (TChar c : digits) value = value * 10 + static_cast<std::uint32_t>(c - TChar('0'));
  return value;
}

// Whole days from 30 December 1899 to the given proleptic-Gregorian date (not checked).
// DaysSince18991230(2000, 2, 29) == 36585.
std::int32_t DaysSince18991230(int year, int month, int day) noexcept;

// True when day is a day of month in year, proleptic Gregorian, years 1 to 9999.
bool IsValidDate(int year, int month, int day) noexcept;

}  // namespace ascidnum
