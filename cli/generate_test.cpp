/*
 * Tests the readers of the --generate options against the text they must accept and refuse. It
 * checks how RequestOf fills in missing options and which end of a backwards range GenerateError
 * names. Finally it runs RunGenerate into TFakeSinks, both to compare the stream it writes and to
 * see how it stops on a failed write.
 */
#include "generate.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "fake_io.h"

using ascidnum::DaysSince18991230;
using ascidnum::TSex;

namespace {

// A short name that keeps the expected day numbers readable.
std::int32_t Day(int year, int month, int day) { return DaysSince18991230(year, month, day); }

TEST(Generate, OptionValues) {
  EXPECT_EQ(cli::CountOption("0"), 0u);
  EXPECT_EQ(cli::CountOption("1000000000"), 1000000000u);
  // These refuse, in turn: empty text, a sign, an exponent, one more than kMostTestNumbers, a
  // number beyond 64 bits, and a leading blank.
  for (const char* wrong : {"", "-1", "+1", "1e3", "1000000001", "99999999999999999999", " 1"}) {
    EXPECT_EQ(cli::CountOption(wrong), std::nullopt) << wrong;
  }

  EXPECT_EQ(cli::SeedOption("18446744073709551615"), 18446744073709551615u);
  EXPECT_EQ(cli::SeedOption("0"), 0u);
  // 18446744073709551616 is one past the largest 64-bit value, so it must overflow rather than
  // wrap to 0.
  for (const char* wrong : {"", "-1", "18446744073709551616", "0x10", "7 "}) {
    EXPECT_EQ(cli::SeedOption(wrong), std::nullopt) << wrong;
  }

  EXPECT_EQ(cli::SexOption("male"), TSex::sexMale);
  EXPECT_EQ(cli::SexOption("female"), TSex::sexFemale);
  // The match is exact and case-sensitive, and abbreviations are refused.
  EXPECT_EQ(cli::SexOption("Male"), std::nullopt);
  EXPECT_EQ(cli::SexOption("m"), std::nullopt);

  const struct {
    const char* text;
    std::uint32_t code;
    int digits;  // 0: refused
  } regions[] = {
      {"110105", 110105, 6}, {"1101", 110100, 4}, {"11", 110000, 2}, {"000000", 0, 6}, {"1", 0, 0},
      {"110", 0, 0},         {"11010", 0, 0},     {"1101051", 0, 0}, {"11010X", 0, 0}, {"", 0, 0},
  };
  // A digits value of 0 marks text that must be refused. Lengths other than 2, 4 and 6 fail, and
  // so does a non-digit. "000000" is accepted as code 0.
  for (const auto& r : regions) {
    const auto region = cli::RegionOption(r.text);
    ASSERT_EQ(region.has_value(), r.digits != 0) << r.text;
    if (region) {
      EXPECT_EQ(region->code, r.code) << r.text;
      EXPECT_EQ(region->digits, r.digits) << r.text;
    }
  }
}

TEST(Generate, DatesAndRangesOfBorn) {
  EXPECT_EQ(cli::DayOption("2000-02-29"), 36585);
  EXPECT_EQ(cli::DayOption("20000229"), 36585);
  EXPECT_EQ(cli::DayOption("0001-01-01"), Day(1, 1, 1));
  EXPECT_EQ(cli::DayOption("9999-12-31"), Day(9999, 12, 31));
  // Among the refused texts: a day the month lacks, year zero, a thirteenth month, one-digit
  // fields, slashes, nine digits, a trailing blank, a five-digit year and non-digits in a dashed
  // field.
  for (const char* wrong :
       {"2001-02-29", "0000-01-01", "2000-13-01", "2000-1-01", "2000/01/01", "2000-01-1",
        "200001011", "2000-01-01 ", "", "10000-01-01", "2000-0a-01", "2000--1-01"}) {
    EXPECT_EQ(cli::DayOption(wrong), std::nullopt) << wrong;
  }

  // Absent ends stay nothing, so the defaults are applied later by RequestOf and not here.
  const struct {
    const char* text;
    std::optional<std::int32_t> from, to;
  } ranges[] = {
      {"1990-01-01..1999-12-31", Day(1990, 1, 1), Day(1999, 12, 31)},
      {"19900101..19991231", Day(1990, 1, 1), Day(1999, 12, 31)},
      {"1990-01-01..", Day(1990, 1, 1), std::nullopt},
      {"..1999-12-31", std::nullopt, Day(1999, 12, 31)},
      {"2000-02-29", Day(2000, 2, 29), Day(2000, 2, 29)},
      // Backwards is the request's error, said with the dates.
      {"1999-12-31..1990-01-01", Day(1999, 12, 31), Day(1990, 1, 1)},
  };
  for (const auto& r : ranges) {
    const auto range = cli::BornOption(r.text);
    ASSERT_TRUE(range.has_value()) << r.text;
    EXPECT_EQ(range->from, r.from) << r.text;
    EXPECT_EQ(range->to, r.to) << r.text;
  }
  // Refused: a bare year, three dots, an invalid TO date, a single dash as separator, and two
  // ranges in one.
  for (const char* wrong : {"", "1990", "1990-01-01...1999-12-31", "1990-01-01..1999-02-30",
                            "1990-01-01-1999-12-31", "1990-01-01..1999-12-31..2000-01-01"}) {
    EXPECT_EQ(cli::BornOption(wrong), std::nullopt) << wrong;
  }
}

// The fixed today makes the default end of the range predictable.
TEST(Generate, RequestTakesTheDefaultsForWhatIsMissing) {
  const std::int32_t today = Day(2026, 12, 17);
  cli::TGenerateOptions options;
  // With empty options, every field takes its default, and the seed is the randomSeed argument.
  lookup::TTestNumberRequest request = cli::RequestOf(options, today, 99);
  EXPECT_EQ(request.region, std::nullopt);
  EXPECT_EQ(request.bornFrom, Day(1980, 1, 1));
  EXPECT_EQ(request.bornTo, today);
  EXPECT_EQ(request.sex, std::nullopt);
  EXPECT_EQ(request.seed, 99u);
  EXPECT_EQ(cli::GenerateError(options, request), std::nullopt);

  // Once given, each option replaces its default. regionDigits comes from the option as well.
  options.region = cli::TRegionOption{110000, 2};
  options.bornTo = Day(1999, 12, 31);
  options.sex = TSex::sexFemale;
  options.seed = 7;
  request = cli::RequestOf(options, today, 99);
  EXPECT_EQ(request.region, 110000u);
  EXPECT_EQ(request.regionDigits, 2);
  EXPECT_EQ(request.bornTo, Day(1999, 12, 31));
  EXPECT_EQ(request.sex, TSex::sexFemale);
  EXPECT_EQ(request.seed, 7u);
}

// Each case takes a backwards range from a different source: a FROM after the default end, a TO
// before the default start, and two given ends.
TEST(Generate, ErrorsNameTheDefaultEndThatRunsBackwards) {
  const std::int32_t today = Day(2026, 12, 17);
  const struct {
    std::optional<std::int32_t> from, to;
    const char* error;
  } cases[] = {
      {Day(2030, 1, 1), std::nullopt,
       "the birth dates run backwards: 2030-01-01 comes after today, 2026-12-17, the end of --born "
       "when it gives none"},
      {std::nullopt, Day(1975, 1, 1),
       "the birth dates run backwards: 1980-01-01, the start of --born when it gives none, comes "
       "after 1975-01-01"},
      {Day(2000, 1, 2), Day(2000, 1, 1),
       "the birth dates run backwards: 2000-01-02 comes after 2000-01-01"},
  };
  for (const auto& c : cases) {
    cli::TGenerateOptions options;
    options.bornFrom = c.from;
    options.bornTo = c.to;
    // Each case builds its request through RequestOf, the same path the program uses.
    EXPECT_EQ(cli::GenerateError(options, cli::RequestOf(options, today, 0)), c.error);
  }
}

TEST(Generate, WritesTheStreamOneNumberALine) {
  const lookup::TTestNumberRequest request{110101, Day(1990, 1, 1), Day(1990, 12, 31), std::nullopt,
                                           3};
  cli::TFakeSink out;
  cli::TFakeSink err;
  EXPECT_EQ(cli::RunGenerate(request, 1000, out, err), cli::kExitOk);
  // A second generator on the same request rebuilds the expected stream, so the run must write
  // exactly the generator's sequence, in order.
  lookup::TTestNumbers numbers(request);
  std::string expected;
  for (int i = 0; i < 1000; ++i) {
    const auto number = numbers.Next();
    expected.append(number.data(), number.size()) += '\n';
  }
  EXPECT_EQ(out.written, expected);
  EXPECT_EQ(err.written, "");

  // A count of 0 writes nothing and still succeeds.
  cli::TFakeSink none;
  EXPECT_EQ(cli::RunGenerate(request, 0, none, err), cli::kExitOk);
  EXPECT_EQ(none.written, "");
}

// The sink fails every write with ENOSPC, so the run must stop after its first write and report
// the system's message for that error on err.
TEST(Generate, AFailedWriteStopsTheRun) {
  const lookup::TTestNumberRequest request{std::nullopt, Day(1990, 1, 1), Day(1990, 12, 31),
                                           std::nullopt, 3};
  cli::TFakeSink full;
  full.error = ENOSPC;
  cli::TFakeSink err;
  EXPECT_EQ(cli::RunGenerate(request, 200000, full, err), cli::kExitWriteFailed);
  EXPECT_EQ(full.writes, 1) << "nothing is written after the first failure";
  EXPECT_NE(err.written.find("No space left on device"), std::string::npos) << err.written;

  // EPIPE means the reader has gone away: the status differs from other write failures, and
  // nothing is said on err.
  cli::TFakeSink closed;
  closed.error = EPIPE;
  cli::TFakeSink quiet;
  EXPECT_EQ(cli::RunGenerate(request, 200000, closed, quiet), cli::kExitOutputClosed);
  EXPECT_EQ(quiet.written, "");
}

}  // namespace
