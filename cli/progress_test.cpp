/*
 * Table-driven checks of the progress text: ProgressLine's output for given bytes, totals, lines
 * and seconds; FitToWidth's cuts of one line at widths on either side of each part's end; and the
 * bytes TMessages writes to err as its columns change and the display is erased. Each table is
 * looped with EXPECT_EQ.
 */
#include "progress.h"

#include "fake_io.h"
#include "output.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ProgressLine, BytesRateAndTimeLeft) {
  struct Case {
    std::uint64_t done, total, lines;
    double seconds;
    std::string line;
  };
  // For example 1536 of 3072 bytes in 1 s: 1.5 KiB of 3.0 KiB, 50 %, 1500 lines/s shown as 1.5 k,
  // and 1536 bytes left at 1536 per second gives 0:01.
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

TEST(FitToWidth, DropsWholePartsFromTheEnd) {
  struct Case {
    std::string_view line;
    std::size_t width;
    std::string fitted;
  };
  const std::string_view line = "300.0 MiB of 1.2 GiB (25 %), 3.0 M lines/s, 0:06 left";
  // The parts of line end at 9, 20, 27, 42 and 53 characters, so widths 42 and 41, 27 and 26, 9
  // and 8 each test one side of a part's end.
  const Case cases[] = {
      {line, 200, std::string(line)},
      {line, line.size(), std::string(line)},
      {line, line.size() - 1, "300.0 MiB of 1.2 GiB (25 %), 3.0 M lines/s"},
      {line, 42, "300.0 MiB of 1.2 GiB (25 %), 3.0 M lines/s"},
      {line, 41, "300.0 MiB of 1.2 GiB (25 %)"},
      {line, 27, "300.0 MiB of 1.2 GiB (25 %)"},
      {line, 26, "300.0 MiB of 1.2 GiB"},
      {line, 19, "300.0 MiB"},
      {line, 9, "300.0 MiB"},
      {line, 8, ""},  // not even the bytes done fit: nothing rather than a part cut
      {line, 0, ""},
      {"22.0 MiB of 355.2 MiB (6 %), 1.2 M lines/s", 19, "22.0 MiB"},
      {"512 B, 10 lines/s", 16, "512 B"},
  };
  for (const Case& c : cases) {
    // The width is streamed so that a failure names its case.
    EXPECT_EQ(cli::FitToWidth(c.line, c.width), c.fitted) << c.width;
  }
}

// The bytes the display writes for each step: show a line on a terminal of some width, or erase.
TEST(Messages, TheProgressDisplayFitsATerminalThatNarrows) {
  cli::TFakeSink err;
  cli::TMessages messages(err);
  const std::string line = "22.0 MiB of 355.2 MiB (6 %), 1.2 M lines/s";
  const struct {
    std::size_t columns;  // 0: erase
    std::string written;
  } steps[] = {
      {80, "\r" + line},
      // Blanks cover the wider display before only as far as the terminal is wide now.
      {20, "\r22.0 MiB           "},
      {30, "\r22.0 MiB of 355.2 MiB (6 %)"},
      {12, "\r22.0 MiB   "},
      {0, "\r           \r"},
  };
  for (const auto& step : steps) {
    // Cleared so that each step's expectation sees only that step's bytes.
    err.written.clear();
    if (step.columns == 0) {
      messages.EraseProgress();
    } else {
      err.columns = step.columns;
      messages.ShowProgress(line);
    }
    EXPECT_EQ(err.written, step.written) << step.columns;
  }
}

}  // namespace
