// Test numbers: valid 18-character identity numbers whose region code was in force at the birth
// date by the dated history of the codes, made reproducibly from a seed. Plain values in and out,
// no global state: one TTestNumbers for each thread that makes numbers.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ascidnum.h"

namespace lookup {

// What test numbers to make.
struct TTestNumberRequest {
  // The region code, or nothing for any code. With regionDigits 4 or 2, the codes that share its
  // first 4 or 2 digits (a prefecture or a province): region 110000 with regionDigits 2 stands
  // for every code 11xxxx.
  std::optional<std::uint32_t> region;
  // The birth dates, both included, as days since 1899-12-30 (ascidnum::DaysSince18991230), in
  // the years 1 to 9999.
  std::int32_t bornFrom = 0, bornTo = 0;
  // The sex, or nothing for either (sexUnknown stands for either too).
  std::optional<ascidnum::TSex> sex;
  // The same seed and request give the same numbers on every machine and build.
  std::uint64_t seed = 0;
  // How many leading digits of region a code must share: 6, 4 or 2. With 6 the code itself, of
  // any level; with 4 or 2 only the codes of counties (not ending in 00) below the prefix.
  std::uint8_t regionDigits = 6;
};

// Why no number can be made for the request, or nothing when numbers can be made: a range that
// runs backwards or leaves the years 1 to 9999, a region of the wrong form, or one not in force
// at any date of the range. "region code 110103 was not in force at any birth date from
// 2011-01-01 to 2020-12-31".
std::optional<std::string> TestNumberRequestError(const TTestNumberRequest& request);

// A proleptic-Gregorian calendar date.
struct TDate {
  int year = 1, month = 1, day = 1;
};

// The date of a day counted from 1899-12-30, the inverse of ascidnum::DaysSince18991230.
// DateOfDay(36585) == {2000, 2, 29}.
TDate DateOfDay(std::int32_t day) noexcept;

// The date of a day as YYYY-MM-DD. DateText(36585) == "2000-02-29".
std::string DateText(std::int32_t day);

// The pseudo-random generator of the test numbers: xoshiro256** (Blackman and Vigna, 2018), its
// state filled from the seed by splitmix64. Written out, so that its output is the same
// everywhere.
class TXoshiro256 {
 public:
  explicit TXoshiro256(std::uint64_t seed) noexcept;
  // The next 64 bits of the stream.
  std::uint64_t Next() noexcept;
  // A whole number from 0 to bound - 1, each equally likely: a draw of Next() is rejected while
  // it falls below 2^64 mod bound, then reduced mod bound. bound must not be 0.
  std::uint64_t Below(std::uint64_t bound) noexcept;

 private:
  std::array<std::uint64_t, 4> state_{};
};

// A reproducible stream of valid 18-character numbers for a request without error. Every pair of
// a code and a birth date that the request allows is equally likely, so that a code weighs as
// many days as it was in force in the range; the three sequence digits are uniform among those of
// the sex asked for; the check character is ascidnum::CheckCharacterOf's. Each number's region
// code is at_birth by lookup::RegionHistoryOf.
class TTestNumbers {
 public:
  // Throws std::invalid_argument with TestNumberRequestError's text for a request with an error.
  explicit TTestNumbers(const TTestNumberRequest& request);
  // The next number: 17 digits and the check character ('0' to '9' or 'X').
  std::array<char, 18> Next();

  // Days during which one code was in force at birth, within the requested range.
  struct TBirthSpan {
    std::uint32_t code;
    std::int32_t firstDay;
    std::uint64_t daysBefore;  // the days of all spans before this one
  };

 private:
  std::vector<TBirthSpan> spans_;
  std::uint64_t totalDays_ = 0;
  std::optional<ascidnum::TSex> sex_;
  TXoshiro256 random_;
};

}  // namespace lookup
