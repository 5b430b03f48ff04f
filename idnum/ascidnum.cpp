#include "ascidnum.h"

namespace ascidnum {
namespace {

// Weight of position i (1 to 17): 2^(18-i) mod 11.
constexpr int kWeights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
// The check character for each remainder of the weighted sum divided by 11.
constexpr char kCheckChars[] = "10X98765432";

// Where a form keeps its birth date and its sex digit, as offsets from 0 into the number.
struct TDigitLayout {
  std::size_t yearAt;
  std::size_t yearLength;  // 2 digits after an implied "19", or the 4 digits of the year
  std::size_t monthAt;
  std::size_t dayAt;
  std::size_t sexAt;
};
constexpr TDigitLayout kLayout15 = {6, 2, 8, 10, 14};
constexpr TDigitLayout kLayout18 = {6, 4, 10, 12, 16};

template <class TChar>
bool IsDigit(TChar c) noexcept {
  return c >= TChar('0') && c <= TChar('9');
}

template <class TChar>
bool AreAllDigits(std::basic_string_view<TChar> text) noexcept {
  for (TChar c : text) {
    if (!IsDigit(c)) return false;
  }
  return !text.empty();
}

// The check character of the 17 digits that digits starts with, which the caller has tested.
template <class TChar>
char CheckCharacterOfDigits(std::basic_string_view<TChar> digits) noexcept {
  int sum = 0;
  for (std::size_t i = 0; i < 17; ++i)
    sum += static_cast<int>(digits[i] - TChar('0')) * kWeights[i];
  return kCheckChars[sum % 11];
}

bool IsLeapYear(int year) noexcept { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) noexcept {
  constexpr int kLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kLengths[month - 1];
}

// Tests the form, the characters, the birth date and the check character of text, in that
// order, over UTF-16 code units or single bytes alike.
template <class TChar>
TIDNumReading ReadNumber(std::basic_string_view<TChar> text) noexcept {
  TIDNumReading reading;
  const std::size_t length = text.size();
  if (length != 15 && length != 18) return reading;  // nfLength

  const bool is18 = length == 18;
  reading.fault = TIDNumFault::nfCharacters;
  if (is18) {
    const TChar last = text[17];
    if (!AreAllDigits(text.substr(0, 17)) ||
        !(IsDigit(last) || last == TChar('X') || last == TChar('x'))) {
      return reading;
    }
  } else if (!AreAllDigits(text)) {
    return reading;
  }
  reading.type = is18 ? TIDNumType::idnum18 : TIDNumType::idnum15;

  const TDigitLayout& layout = is18 ? kLayout18 : kLayout15;
  const int year = static_cast<int>(DigitsValue(text.substr(layout.yearAt, layout.yearLength)));
  reading.year = is18 ? year : 1900 + year;
  reading.month = static_cast<int>(DigitsValue(text.substr(layout.monthAt, 2)));
  reading.day = static_cast<int>(DigitsValue(text.substr(layout.dayAt, 2)));
  reading.fault = TIDNumFault::nfDate;
  if (!IsValidDate(reading.year, reading.month, reading.day)) return reading;

  reading.sex = (text[layout.sexAt] - TChar('0')) % 2 == 1 ? TSex::sexMale : TSex::sexFemale;

  if (is18) {
    const char expected = CheckCharacterOfDigits(text);
    const TChar last = text[17];
    if (last != TChar(expected) && !(expected == 'X' && last == TChar('x'))) {
      reading.fault = TIDNumFault::nfChecksum;
      reading.expectedCheck = expected;
      return reading;
    }
    reading.checksum = TChecksumRst::csChecksumCorrect;
  }
  reading.fault = TIDNumFault::nfNone;
  return reading;
}

}  // namespace

bool IsDigitChar(char16_t c) noexcept { return IsDigit(c); }

bool IsAllDigits(std::u16string_view text) noexcept { return AreAllDigits(text); }

char16_t CalcCheckCode(std::u16string_view text) {
  if (text.size() != 18) return u' ';
  for (std::size_t i = 0; i < 17; ++i) {
    if (!IsDigit(text[i])) {
      throw EConvertError("identity number: character " + std::to_string(i + 1) +
                          " is not a digit");
    }
  }
  return static_cast<char16_t>(CheckCharacterOfDigits(text));
}

char CheckCharacterOf(std::string_view digits17) noexcept {
  return digits17.size() == 17 ? CheckCharacterOfDigits(digits17) : ' ';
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

TIDNumReading ReadIDNum(std::u16string_view text) noexcept { return ReadNumber(text); }

TIDNumReading ReadIDNum(std::string_view text) noexcept { return ReadNumber(text); }

bool ParseIDNum(std::u16string_view text, TIDNumInfo& info) noexcept {
  info = TIDNumInfo{};
  const TIDNumReading reading = ReadIDNum(text);
  if (reading.fault != TIDNumFault::nfNone) return false;
  info.IDNumType = reading.type;
  info.RegionCode.assign(text.substr(0, 6));
  info.BirthDay = DaysSince18991230(reading.year, reading.month, reading.day);
  info.Sex = reading.sex;
  info.ChecksumRst = reading.checksum;
  return true;
}

bool IsValidIDNum(std::u16string_view text) noexcept {
  return ReadIDNum(text).fault == TIDNumFault::nfNone;
}

TIDNumFault IDNumFaultOf(std::u16string_view text) noexcept { return ReadIDNum(text).fault; }

}  // namespace ascidnum
