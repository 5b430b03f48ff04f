#include "ascidnum.h"

namespace ascidnum {
namespace {

// Weight of position i (1 to 17): 2^(18-i) mod 11.
constexpr int kWeights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
// The check character for each remainder of the weighted sum divided by 11.
constexpr char16_t kCheckChars[] = u"10X98765432";

int DigitValue(char16_t c) noexcept { return c - u'0'; }

// The decimal value of a run of digits that the caller has already tested.
int DecimalValue(std::u16string_view digits) noexcept {
  int value = 0;
  for (char16_t c : digits) value = value * 10 + DigitValue(c);
  return value;
}

bool IsLeapYear(int year) noexcept { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) noexcept {
  constexpr int kLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kLengths[month - 1];
}

}  // namespace

bool IsDigitChar(char16_t c) noexcept { return c >= u'0' && c <= u'9'; }

bool IsAllDigits(std::u16string_view text) noexcept {
  if (text.empty()) return false;
  for (char16_t c : text) {
    if (!IsDigitChar(c)) return false;
  }
  return true;
}

char16_t CalcCheckCode(std::u16string_view text) {
  if (text.size() != 18) return u' ';
  int sum = 0;
  for (int i = 0; i < 17; ++i) {
    if (!IsDigitChar(text[i])) {
      throw EConvertError("identity number: character " + std::to_string(i + 1) +
                          " is not a digit");
    }
    sum += DigitValue(text[i]) * kWeights[i];
  }
  return kCheckChars[sum % 11];
}

std::int32_t DaysSince18991230(int year, int month, int day) noexcept {
  // Days from 1 March of year 0 (so that the leap day ends each counted year), then shifted.
  const int y = month <= 2 ? year - 1 : year;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yearOfEra = y - era * 400;
  const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  const int daysSince19700101 = era * 146097 + dayOfEra - 719468;
  return daysSince19700101 + 25569;
}

bool IsValidDate(int year, int month, int day) noexcept {
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
         day <= DaysInMonth(year, month);
}

namespace {

// What a well-formed number holds besides its region code.
struct TNumberParts {
  TIDNumType type = TIDNumType::idnum15;
  int year = 0;
  int month = 0;
  int day = 0;
  TSex sex = TSex::sexUnknown;
};

// Tests the form, the characters, the birth date and the check character of text, in that
// order; nfNone when all pass, with the number's parts, else the first test that failed.
TIDNumFault ReadNumber(std::u16string_view text, TNumberParts& parts) noexcept {
  const std::size_t length = text.size();
  if (length != 15 && length != 18) return TIDNumFault::nfLength;

  const bool is18 = length == 18;
  if (is18) {
    const char16_t last = text[17];
    if (!IsAllDigits(text.substr(0, 17)) || !(IsDigitChar(last) || last == u'X' || last == u'x')) {
      return TIDNumFault::nfCharacters;
    }
  } else if (!IsAllDigits(text)) {
    return TIDNumFault::nfCharacters;
  }
  parts.type = is18 ? TIDNumType::idnum18 : TIDNumType::idnum15;

  parts.year = is18 ? DecimalValue(text.substr(6, 4)) : 1900 + DecimalValue(text.substr(6, 2));
  const std::size_t monthAt = is18 ? 10 : 8;
  parts.month = DecimalValue(text.substr(monthAt, 2));
  parts.day = DecimalValue(text.substr(monthAt + 2, 2));
  if (!IsValidDate(parts.year, parts.month, parts.day)) return TIDNumFault::nfDate;

  const char16_t sexDigit = text[is18 ? 16 : 14];
  parts.sex = DigitValue(sexDigit) % 2 == 1 ? TSex::sexMale : TSex::sexFemale;

  // Characters 1 to 17 are digits here, so CalcCheckCode cannot throw.
  if (is18 && CalcCheckCode(text) != ToUpperAscii(text[17])) return TIDNumFault::nfChecksum;
  return TIDNumFault::nfNone;
}

}  // namespace

bool ParseIDNum(std::u16string_view text, TIDNumInfo& info) noexcept {
  info = TIDNumInfo{};
  TNumberParts parts;
  if (ReadNumber(text, parts) != TIDNumFault::nfNone) return false;
  info.IDNumType = parts.type;
  info.RegionCode.assign(text.substr(0, 6));
  info.BirthDay = DaysSince18991230(parts.year, parts.month, parts.day);
  info.Sex = parts.sex;
  info.ChecksumRst = parts.type == TIDNumType::idnum18 ? TChecksumRst::csChecksumCorrect
                                                       : TChecksumRst::csNoChecksum;
  return true;
}

bool IsValidIDNum(std::u16string_view text) noexcept {
  // The same answer as ParseIDNum, without filling a record that nobody reads.
  TNumberParts parts;
  return ReadNumber(text, parts) == TIDNumFault::nfNone;
}

TIDNumFault IDNumFaultOf(std::u16string_view text) noexcept {
  TNumberParts parts;
  return ReadNumber(text, parts);
}

}  // namespace ascidnum
