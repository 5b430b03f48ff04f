// The progress display of a batch run, as text.
#pragma once

#include <cstdint>
#include <string>

namespace cli {

// The progress display: bytes done, of the total when it is known, lines per second and, with a
// total, the time left at that pace. ProgressLine(300 << 20, 1200 << 20, 6'000'000, 2.0) ==
// "300.0 MiB of 1.2 GiB (25 %), 3.0 M lines/s, 0:06 left".
std::string ProgressLine(std::uint64_t bytesDone, std::uint64_t totalBytes, std::uint64_t lines,
                         double seconds);

}  // namespace cli
