#include "progress.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ProgressLine, BytesRateAndTimeLeft) {
  struct Case {
    std::uint64_t done, total, lines;
    double seconds;
    std::string line;
  };
  const Case cases[] = {
      {0, 0, 0, 0, "0 B"},
      {512, 0, 10, 1.0, "512 B, 10 lines/s"},
      {1536, 3072, 1500, 1.0, "1.5 KiB of 3.0 KiB (50 %), 1.5 k lines/s, 0:01 left"},
      {300u << 20, 1200u << 20, 6'000'000, 2.0,
       "300.0 MiB of 1.2 GiB (25 %), 3.0 M lines/s, 0:06 left"},
      {1u << 30, 4ull << 30, 1000, 3600, "1.0 GiB of 4.0 GiB (25 %), 0 lines/s, 3:00:00 left"},
      {1u << 20, 1u << 20, 90'000, 0.5, "1.0 MiB of 1.0 MiB (100 %), 180.0 k lines/s"},
      {0, 1u << 20, 0, 0.25, "0 B of 1.0 MiB (0 %), 0 lines/s"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cli::ProgressLine(c.done, c.total, c.lines, c.seconds), c.line);
  }
}

}  // namespace
