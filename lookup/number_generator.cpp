#include "number_generator.h"

#include <algorithm>
#include <stdexcept>

#include "history_lookup.h"

namespace lookup {
namespace {

using regionhistory::kDatedRowCount;
using regionhistory::kDatedRows;
using regionhistory::kFirstRowOfPrefix;
using regionhistory::kListCount;
using regionhistory::kListMonths;
using regionhistory::TDatedRow;
using regionhistory::TMonth;
using TBirthSpan = TTestNumbers::TBirthSpan;

// The first and the last day the parser takes: 0001-01-01 and 9999-12-31.
std::int32_t FirstDay() noexcept { return ascidnum::DaysSince18991230(1, 1, 1); }
std::int32_t LastDay() noexcept { return ascidnum::DaysSince18991230(9999, 12, 31); }

// The first day of a month counted from January 1980. DayOfMonthStart(263) is 2001-12-01.
std::int32_t DayOfMonthStart(TMonth month) noexcept {
  return ascidnum::DaysSince18991230(1980 + month / 12, month % 12 + 1, 1);
}

// value in decimal, with leading zeros to width digits. Digits(11, 2) == "11", Digits(7, 3) ==
// "007".
std::string Digits(std::uint32_t value, std::size_t width) {
  std::string text = std::to_string(value);
  if (text.size() < width) text.insert(0, width - text.size(), '0');
  return text;
}

// Writes the last width decimal digits of value from at on: the end of them.
// PutDigits(at, 1990, 4) writes "1990".
char* PutDigits(char* at, std::uint32_t value, int width) noexcept {
  for (int i = width - 1; i >= 0; --i, value /= 10) at[i] = static_cast<char>('0' + value % 10);
  return at + width;
}

// The region's form is right: regionDigits 2, 4 or 6 and a code of at most six digits.
bool IsRegionOfRightForm(const TTestNumberRequest& request) noexcept {
  const std::uint8_t digits = request.regionDigits;
  return (digits == 2 || digits == 4 || digits == 6) && request.region.value_or(0) <= 999999;
}

// True when the request names one code, not a prefix or any code.
bool AsksForOneCode(const TTestNumberRequest& request) noexcept {
  return request.region && request.regionDigits == 6;
}

// What a code shares with the region of a request for a prefix: the code divided by this. 100
// for 4 digits, 10000 for 2.
std::uint32_t PrefixScale(const TTestNumberRequest& request) noexcept {
  return request.regionDigits == 4 ? 100 : 10000;
}

// The dated rows of the request's region: those of its code, of its prefix, or every row.
TDatedRows RowsOfRegion(const TTestNumberRequest& request) noexcept {
  if (!request.region) return {kDatedRows, kDatedRows + kDatedRowCount};
  if (AsksForOneCode(request)) return DatedRowsOf(*request.region);
  // The four-digit prefixes XXYY of the region: one for a prefecture, a hundred for a province.
  const std::uint32_t prefixes = PrefixScale(request) / 100;
  const std::uint32_t firstPrefix = *request.region / 100 / prefixes * prefixes;
  const std::uint32_t endPrefix = firstPrefix + prefixes;
  return {kDatedRows + kFirstRowOfPrefix[firstPrefix], kDatedRows + kFirstRowOfPrefix[endPrefix]};
}

// True when the request takes the code of one of its region's rows: any code when it asks for
// that code, else only a county's (a code not ending in 00, not a province or a prefecture).
bool TakesCode(const TTestNumberRequest& request, std::uint32_t code) noexcept {
  return AsksForOneCode(request) || code % 100 != 0;
}

// The days of births whose list in force (lookup::ListInForceAt) holds the row, or nothing when
// no list of the timeline falls within the row's lists. A row of the first list holds every
// earlier birth, a row of the current list every later one.
std::optional<std::pair<std::int32_t, std::int32_t>> DaysAtBirth(const TDatedRow& row) noexcept {
  const TMonth* const lists = kListMonths;
  const TMonth* const end = lists + kListCount;
  const TMonth* const first = std::lower_bound(lists, end, row.first);
  const TMonth* const after = std::upper_bound(lists, end, row.last);
  if (first >= after) return std::nullopt;
  const std::int32_t from = first == lists ? FirstDay() : DayOfMonthStart(*first);
  const std::int32_t to = after == end ? LastDay() : DayOfMonthStart(*after) - 1;
  return std::pair{from, to};
}

// The spans of the codes and birth days that the request allows, in the order of the rows, and
// the days of them all.
struct TBirthSpans {
  std::vector<TBirthSpan> spans;
  std::uint64_t totalDays = 0;
};
TBirthSpans BirthSpansOf(const TTestNumberRequest& request) {
  TBirthSpans spans;
  const TDatedRows rows = RowsOfRegion(request);
  for (const TDatedRow* row = rows.begin; row != rows.end; ++row) {
    if (!TakesCode(request, row->code)) continue;
    const auto days = DaysAtBirth(*row);
    if (!days) continue;
    const std::int32_t from = std::max(days->first, request.bornFrom);
    const std::int32_t to = std::min(days->second, request.bornTo);
    if (from > to) continue;
    spans.spans.push_back({row->code, from, spans.totalDays});
    spans.totalDays += static_cast<std::uint64_t>(to - from) + 1;
  }
  return spans;
}

// The region code of a request for one code, for a message: "region code 110103".
std::string CodePhrase(const TTestNumberRequest& request) {
  return "region code " + Digits(request.region.value_or(0), 6);
}

// The message for a request whose region was in force at no date of its range: "region code
// 110103 was not in force at any birth date from 2011-01-01 to 2020-12-31", or "no region code
// beginning 11 was in force ..." for a prefix.
std::string NotInForceMessage(const TTestNumberRequest& request) {
  const std::string range = " in force at any birth date from " + DateText(request.bornFrom) +
                            " to " + DateText(request.bornTo);
  if (AsksForOneCode(request)) return CodePhrase(request) + " was not" + range;
  if (!request.region) return "no region code was" + range;
  const std::uint32_t prefix = *request.region / PrefixScale(request);
  return "no region code beginning " + Digits(prefix, request.regionDigits) + " was" + range;
}

}  // namespace

TDate DateOfDay(std::int32_t day) noexcept {
  // Days from 1 March of year 0, counted in eras of 400 years (146097 days) that begin then.
  const std::int64_t z = std::int64_t{day} + 693899;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t dayOfEra = z - era * 146097;
  const std::int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
  const int month = static_cast<int>(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
  const int year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
  return {year, month, static_cast<int>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1)};
}

std::string DateText(std::int32_t day) {
  const TDate date = DateOfDay(day);
  return Digits(static_cast<std::uint32_t>(date.year), 4) + '-' +
         Digits(static_cast<std::uint32_t>(date.month), 2) + '-' +
         Digits(static_cast<std::uint32_t>(date.day), 2);
}

std::optional<std::string> TestNumberRequestError(const TTestNumberRequest& request) {
  if (request.bornFrom < FirstDay() || request.bornTo > LastDay())
    return "birth dates lie from 0001-01-01 to 9999-12-31";
  if (request.bornFrom > request.bornTo) {
    return "the birth dates run backwards: " + DateText(request.bornFrom) + " comes after " +
           DateText(request.bornTo);
  }
  if (!IsRegionOfRightForm(request))
    return "a region is a code of 6 digits, or the first 2 or 4 digits of one";
  if (AsksForOneCode(request) && DatedRowsOf(*request.region).empty())
    return CodePhrase(request) + " is in no dated list of region codes";
  if (BirthSpansOf(request).spans.empty()) return NotInForceMessage(request);
  return std::nullopt;
}

TXoshiro256::TXoshiro256(std::uint64_t seed) noexcept {
  // splitmix64 (Vigna, 2015): each step adds the golden-ratio constant and mixes the sum.
  for (std::uint64_t& word : state_) {
    seed += 0x9E3779B97F4A7C15u;
    std::uint64_t mixed = seed;
    mixed = (mixed ^ (mixed >> 30)) * 0xBF58476D1CE4E5B9u;
    mixed = (mixed ^ (mixed >> 27)) * 0x94D049BB133111EBu;
    word = mixed ^ (mixed >> 31);
  }
}

namespace {

// x rotated left by k bits, 0 < k < 64.
std::uint64_t RotateLeft(std::uint64_t x, int k) noexcept { return (x << k) | (x >> (64 - k)); }

}  // namespace

std::uint64_t TXoshiro256::Next() noexcept {
  std::array<std::uint64_t, 4>& s = state_;
  const std::uint64_t result = RotateLeft(s[1] * 5, 7) * 9;
  const std::uint64_t t = s[1] << 17;
  s[2] ^= s[0];
  s[3] ^= s[1];
  s[1] ^= s[2];
  s[0] ^= s[3];
  s[2] ^= t;
  s[3] = RotateLeft(s[3], 45);
  return result;
}

std::uint64_t TXoshiro256::Below(std::uint64_t bound) noexcept {
  // 2^64 mod bound, computed in 64 bits as (2^64 - bound) mod bound.
  const std::uint64_t rejectBelow = (0 - bound) % bound;
  std::uint64_t draw = Next();
  while (draw < rejectBelow) draw = Next();
  return draw % bound;
}

TTestNumbers::TTestNumbers(const TTestNumberRequest& request)
    : sex_(request.sex), random_(request.seed) {
  if (const auto error = TestNumberRequestError(request)) throw std::invalid_argument(*error);
  TBirthSpans spans = BirthSpansOf(request);
  spans_ = std::move(spans.spans);
  totalDays_ = spans.totalDays;
  if (sex_ == ascidnum::TSex::sexUnknown) sex_.reset();
}

std::array<char, 18> TTestNumbers::Next() {
  const std::uint64_t pick = random_.Below(totalDays_);
  const auto after = std::upper_bound(
      spans_.begin(), spans_.end(), pick,
      [](std::uint64_t days, const TBirthSpan& span) { return days < span.daysBefore; });
  const TBirthSpan& span = after[-1];
  const TDate birth = DateOfDay(span.firstDay + static_cast<std::int32_t>(pick - span.daysBefore));
  std::uint32_t sequence = 0;
  if (!sex_) {
    sequence = static_cast<std::uint32_t>(random_.Below(1000));
  } else {
    const std::uint32_t odd = *sex_ == ascidnum::TSex::sexMale ? 1 : 0;
    sequence = static_cast<std::uint32_t>(random_.Below(500)) * 2 + odd;
  }

  std::array<char, 18> number{};
  char* at = PutDigits(number.data(), span.code, 6);
  at = PutDigits(at, static_cast<std::uint32_t>(birth.year), 4);
  at = PutDigits(at, static_cast<std::uint32_t>(birth.month), 2);
  at = PutDigits(at, static_cast<std::uint32_t>(birth.day), 2);
  PutDigits(at, sequence, 3);
  number[17] = ascidnum::CheckCharacterOf({number.data(), 17});
  return number;
}

}  // namespace lookup
