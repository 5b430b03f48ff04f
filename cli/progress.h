// The progress display of a batch run, as text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace cli {

// The progress display: bytes done, of the total when it is known, lines per second and, with a
// total, the time left at that pace. ProgressLine(300 << 20, 1200 << 20, 6'000'000, 2.0) ==
// "300.0 MiB of 1.2 GiB (25 %), 3.0 M lines/s, 0:06 left".
std::string ProgressLine(std::uint64_t bytesDone, std::uint64_t totalBytes, std::uint64_t lines,
                         double seconds);

// The progress line cut to at most width characters by dropping whole parts from its end (the
// bytes done, " of" the total, " (" the share, ", " the rate, ", " the time left); empty when even
// the bytes done are too long. FitToWidth("1.0 MiB of 2.0 MiB (50 %), 3 lines/s", 30) ==
// "1.0 MiB of 2.0 MiB (50 %)", FitToWidth("1.0 MiB of 2.0 MiB", 12) == "1.0 MiB".
std::string FitToWidth(std::string_view line, std::size_t width);

}  // namespace cli
