// Fuzzes the identity-number parser with arbitrary UTF-16 text and holds it against the rules of
// the number, restated here on their own: ParseIDNum and IsValidIDNum give the same answer, true
// exactly for a well-formed number, whose record then matches its text; CalcCheckCode throws
// nothing but EConvertError, and that only when one of characters 1 to 17 of an 18-character
// text is not a digit.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "ascidnum.h"
#include "fuzz_support.h"

namespace {

using fuzz::Expect;
using namespace ascidnum;

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

bool AllDigits(std::u16string_view text) {
  for (char16_t c : text) {
    if (!IsDigit(c)) return false;
  }
  return true;
}

int NumberOf(std::u16string_view digits) {
  int number = 0;
  for (char16_t c : digits) number = number * 10 + (c - u'0');
  return number;
}

// The ISO 7064 MOD 11-2 check character of 17 digits: weights 2^17 to 2^1 modulo 11, then the
// value (12 - sum mod 11) mod 11, with 10 written as 'X'.
char16_t CheckCharacterOf(std::u16string_view digits17) {
  int sum = 0;
  int weight = 1;
  for (std::size_t i = 17; i-- > 0;) {
    weight = weight * 2 % 11;
    sum += (digits17[i] - u'0') * weight;
  }
  const int value = (12 - sum % 11) % 11;
  return value == 10 ? u'X' : static_cast<char16_t>(u'0' + value);
}

// What the parser must find in a well-formed number.
struct TExpected {
  TIDNumType type;
  double birthDay;
  TSex sex;
  TChecksumRst checksum;
};

// The fields of text when it is a well-formed number, or nothing. The calendar is the standard
// library's proleptic Gregorian one.
std::optional<TExpected> WellFormed(std::u16string_view text) {
  using namespace std::chrono;
  const bool is18 = text.size() == 18;
  if (!is18 && text.size() != 15) return std::nullopt;
  if (!AllDigits(text.substr(0, is18 ? 17 : 15))) return std::nullopt;
  if (is18 && !(IsDigit(text[17]) || text[17] == u'X' || text[17] == u'x')) return std::nullopt;
  const int y = is18 ? NumberOf(text.substr(6, 4)) : 1900 + NumberOf(text.substr(6, 2));
  const unsigned m = NumberOf(text.substr(is18 ? 10 : 8, 2));
  const unsigned d = NumberOf(text.substr(is18 ? 12 : 10, 2));
  const year_month_day date{year{y}, month{m}, day{d}};
  if (y < 1 || y > 9999 || !date.ok()) return std::nullopt;
  if (is18 && CheckCharacterOf(text.substr(0, 17)) != (text[17] == u'x' ? u'X' : text[17])) {
    return std::nullopt;
  }
  const auto days = sys_days{date} - sys_days{year{1899} / December / 30};
  const bool odd = (text[is18 ? 16 : 14] - u'0') % 2 == 1;
  return TExpected{is18 ? TIDNumType::idnum18 : TIDNumType::idnum15, static_cast<double>(days.count()),
                   odd ? TSex::sexMale : TSex::sexFemale,
                   is18 ? TChecksumRst::csChecksumCorrect : TChecksumRst::csNoChecksum};
}

void CheckCharacterTests(std::u16string_view text) {
  bool allDigits = !text.empty();
  for (char16_t c : text) {
    Expect(IsDigitChar(c) == IsDigit(c), "IsDigitChar is true exactly for '0' to '9'");
    allDigits = allDigits && IsDigit(c);
  }
  Expect(IsAllDigits(text) == allDigits, "IsAllDigits: not empty and only digits");
}

void CheckCalcCheckCode(std::u16string_view text) {
  const bool mustThrow = text.size() == 18 && !AllDigits(text.substr(0, 17));
  char16_t check = 0;
  bool threw = false;
  try {
    check = CalcCheckCode(text);
  } catch (const EConvertError&) {
    threw = true;
  }
  // Any other exception leaves this function, and libFuzzer reports it.
  Expect(threw == mustThrow, "CalcCheckCode throws exactly for a non-digit in characters 1 to 17");
  if (threw) return;
  Expect(check == (text.size() == 18 ? CheckCharacterOf(text.substr(0, 17)) : u' '),
         "CalcCheckCode gives the MOD 11-2 character, or a blank for another length");
}

void CheckParse(std::u16string_view text) {
  // A record full of leftovers, so that a missed reset shows.
  TIDNumInfo info;
  info.IDNumType = TIDNumType::idnum18;
  info.RegionCode = u"leftover";
  info.RegionStr = u"leftover";
  info.BirthDay = 0.5;
  info.Sex = TSex::sexMale;
  info.ChecksumRst = TChecksumRst::csChecksumError;

  const bool parsed = ParseIDNum(text, info);
  Expect(parsed == IsValidIDNum(text), "ParseIDNum and IsValidIDNum agree");
  Expect(info.RegionStr.empty(), "RegionStr stays empty");
  const std::optional<TExpected> expected = WellFormed(text);
  Expect(parsed == expected.has_value(), "true exactly for a well-formed number");
  if (!parsed) return;
  Expect(info.IDNumType == expected->type, "IDNumType follows the length");
  Expect(info.RegionCode == text.substr(0, 6), "RegionCode is characters 1 to 6");
  Expect(info.BirthDay == expected->birthDay, "BirthDay counts the days since 30 December 1899");
  Expect(info.Sex == expected->sex, "Sex follows the parity of the sex digit");
  Expect(info.ChecksumRst == expected->checksum, "ChecksumRst follows the form");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::u16string text = fuzz::TextOf(fuzz::BytesOf(data, size));
  CheckCharacterTests(text);
  CheckCalcCheckCode(text);
  CheckParse(text);
  return 0;
}
