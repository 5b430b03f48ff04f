/*
 * Restates the identity-number rules and the lookup query in plain code. JudgeNumber checks
 * length, digits, the birth date and the check character. It uses CheckCharacterOf for the check
 * character and DaysFromYearOne to count the day number. TQueryTable keeps upper-cased copies of
 * its lines for the case-blind filter but rewrites the original lines. Query ends every result
 * with JudgeNumber's verdict on the typed text.
 */
#include "model.h"

#include <utility>

namespace model {
namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

int DigitValue(char16_t c) { return c - u'0'; }

// The number written by the digits from position first (counted from 1) on, count of them.
int NumberAt(std::u16string_view text, std::size_t first, std::size_t count) {
  int number = 0;
  // Positions count from 1, so NumberAt(text, 7, 4) reads indices 6 to 9. There is no bounds
  // check; callers pass texts already checked for length and digits.
  for (std::size_t i = first - 1; i < first - 1 + count; ++i)
    number = number * 10 + DigitValue(text[i]);
  return number;
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int MonthLength(int year, int month) {
  static const int kMonthLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && IsLeapYear(year)) return 29;
  return kMonthLengths[month - 1];
}

bool IsRealDate(int year, int month, int day) {
  if (year < 1 || year > 9999) return false;
  if (month < 1 || month > 12) return false;
  return day >= 1 && day <= MonthLength(year, month);
}

// The days from 1 January of year 1 to the given date, in the Gregorian calendar throughout.
long long DaysFromYearOne(int year, int month, int day) {
  const long long yearsBefore = year - 1;
  // Counts leap days before the year by the Gregorian rule. For year 2000, 1999 years give 729635
  // + 499 − 19 + 4 = 730119 days.
  long long days = 365 * yearsBefore + yearsBefore / 4 - yearsBefore / 100 + yearsBefore / 400;
  for (int earlierMonth = 1; earlierMonth < month; ++earlierMonth)
    days += MonthLength(year, earlierMonth);
  return days + day - 1;
}

std::u16string UpperCased(std::u16string_view text) {
  std::u16string upper(text);
  for (char16_t& c : upper) {
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  }
  return upper;
}

}  // namespace

TCheckCharacter CheckCharacterOf(std::u16string_view text) {
  TCheckCharacter result;
  if (text.size() != 18) return result;
  int sum = 0;
  for (std::size_t position = 1; position <= 17; ++position) {
    const char16_t c = text[position - 1];
    if (!IsDigit(c)) {
      result.conversionError = true;
      return result;
    }
    int weight = 1;  // 2^(18 - position) mod 11
    // Doubling mod 11 gives 2 at position 17. At position 1 it gives 2^17 mod 11 = 7.
    for (std::size_t power = 0; power < 18 - position; ++power) weight = weight * 2 % 11;
    sum += DigitValue(c) * weight;
  }
  // The remainder, 0 to 10, picks one of the table's 11 characters.
  result.character = u"10X98765432"[sum % 11];
  return result;
}

TNumber JudgeNumber(std::u16string_view text) {
  TNumber number;
  const std::size_t length = text.size();
  if (length != 15 && length != 18) return number;
  const bool eighteen = length == 18;
  const std::size_t digitCount = eighteen ? 17 : 15;
  for (std::size_t i = 0; i < digitCount; ++i) {
    if (!IsDigit(text[i])) return number;
  }
  if (eighteen) {
    const char16_t last = text[17];
    if (!IsDigit(last) && last != u'X' && last != u'x') return number;
  }

  // A 15-character number's year is always 1900 to 1999.
  const int year = eighteen ? NumberAt(text, 7, 4) : 1900 + NumberAt(text, 7, 2);
  const int month = eighteen ? NumberAt(text, 11, 2) : NumberAt(text, 9, 2);
  const int day = eighteen ? NumberAt(text, 13, 2) : NumberAt(text, 11, 2);
  if (!IsRealDate(year, month, day)) return number;

  if (eighteen) {
    // A lower-case x is compared as X.
    const char16_t given = text[17] == u'x' ? u'X' : text[17];
    if (CheckCharacterOf(text).character != given) return number;
  }

  number.valid = true;
  number.eighteen = eighteen;
  number.regionCode = std::u16string(text.substr(0, 6));
  // The epoch 1899-12-30 is day 693593 from year one, and 1900-01-01 is day 693595, so that birth
  // gives 2.
  number.birthDay = DaysFromYearOne(year, month, day) - DaysFromYearOne(1899, 12, 30);
  number.male = DigitValue(text[eighteen ? 16 : 14]) % 2 == 1;
  return number;
}

TQueryTable::TQueryTable(std::vector<std::u16string> lines) : lines_(std::move(lines)) {
  for (const std::u16string& line : lines_) upperCasedLines_.push_back(UpperCased(line));
}

std::vector<std::u16string> TQueryTable::Query(std::u16string_view typedText) const {
  // Shorter texts give a shorter prefix. An empty text gives an empty key, which lists no line.
  const std::u16string prefix(typedText.substr(0, 6));
  const std::u16string key = UpperCased(prefix);
  std::vector<std::u16string> result;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (key.empty() || upperCasedLines_[i].find(key) == std::u16string::npos) continue;
    const std::u16string& line = lines_[i];
    std::u16string listed;
    std::size_t at = 0;
    while (at < line.size()) {
      // The replacement matches the prefix exactly, though the filter is case-blind. Typing "ab"
      // finds line "aB1" but lists it unchanged.
      if (line.compare(at, prefix.size(), prefix) == 0) {
        listed += typedText;
        at += prefix.size();
      } else {
        listed += line[at];
        ++at;
      }
    }
    result.push_back(listed);
  }
  const bool listedNone = result.empty();
  result.push_back(JudgeNumber(typedText).valid ? u"有效性:有效" : u"有效性:无效");
  // The not-found line follows the validity line only when no table line matched.
  if (listedNone) result.push_back(u"对不起,没有查到您要的信息.");
  return result;
}

}  // namespace model
