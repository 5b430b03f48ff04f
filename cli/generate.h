// tovrand-lookup --generate N: test numbers, one a line, from the options --region, --born,
// --sex and --seed; the readers of their values and the run that writes the numbers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "number_generator.h"
#include "output.h"

namespace cli {

// The most numbers one run makes.
inline constexpr std::uint64_t kMostTestNumbers = 1000000000;

// A --region: a code, or the first 2 or 4 digits of codes, as a code with zeros after them.
struct TRegionOption {
  std::uint32_t code;  // 110000 for "11"
  std::uint8_t digits;
};

// What the options of --generate ask, each still as given: nothing where an option is missing.
struct TGenerateOptions {
  std::uint64_t count = 0;
  std::optional<TRegionOption> region;
  std::optional<std::int32_t> bornFrom, bornTo;  // days since 1899-12-30; nothing: the default
  std::optional<ascidnum::TSex> sex;
  std::optional<std::uint64_t> seed;
};

// The count of --generate: digits only, from 0 to kMostTestNumbers. CountOption("12") == 12,
// CountOption("-1") == nothing.
std::optional<std::uint64_t> CountOption(std::string_view text) noexcept;

// A --region of 6, 4 or 2 digits. RegionOption("1101") == {110100, 4}.
std::optional<TRegionOption> RegionOption(std::string_view text) noexcept;

// A date YYYY-MM-DD or YYYYMMDD of the years 0001 to 9999, as days since 1899-12-30.
// DayOption("2000-02-29") == 36585, DayOption("20000229") == 36585, DayOption("2001-02-29") ==
// nothing.
std::optional<std::int32_t> DayOption(std::string_view text) noexcept;

// The dates of --born, both included: FROM..TO, FROM.., ..TO, or one DATE for that day alone;
// a missing end is nothing. Nothing at all when the text is none of these.
// BornOption("1990-01-01..") == {{32874}, {}}.
struct TBornRange {
  std::optional<std::int32_t> from, to;
};
std::optional<TBornRange> BornOption(std::string_view text) noexcept;

// male or female. SexOption("female") == sexFemale.
std::optional<ascidnum::TSex> SexOption(std::string_view text) noexcept;

// A --seed: digits only, any unsigned 64-bit number. SeedOption("18446744073709551615") is the
// largest.
std::optional<std::uint64_t> SeedOption(std::string_view text) noexcept;

// The first day of births when --born gives no FROM: 1980-01-01.
std::int32_t DefaultBornFrom() noexcept;

// The request of the options, the missing ends of --born being DefaultBornFrom() and today, a
// missing seed randomSeed.
lookup::TTestNumberRequest RequestOf(const TGenerateOptions& options, std::int32_t today,
                                     std::uint64_t randomSeed) noexcept;

// Why the request of the options can make no number, or nothing: lookup::TestNumberRequestError,
// which names a default end of --born that makes the range run backwards.
std::optional<std::string> GenerateError(const TGenerateOptions& options,
                                         const lookup::TTestNumberRequest& request);

// Writes count numbers of a request without error to out, one a line, through the buffered
// output: the exit status, kExitOk or that of a failed write.
int RunGenerate(const lookup::TTestNumberRequest& request, std::uint64_t count, TSink& out,
                TSink& err);

}  // namespace cli
