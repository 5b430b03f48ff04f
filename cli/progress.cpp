#include "progress.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <iterator>

namespace cli {
namespace {

// bytes with a binary unit, one decimal: "512 B", "12.5 KiB", "300.0 MiB", "1.2 GiB".
std::string ByteCount(std::uint64_t bytes) {
  constexpr const char* kUnits[] = {"KiB", "MiB", "GiB", "TiB"};
  if (bytes < 1024) return std::to_string(bytes) + " B";
  double value = static_cast<double>(bytes) / 1024;
  std::size_t unit = 0;
  while (value >= 1024 && unit + 1 < std::size(kUnits)) {
    value /= 1024;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %s", value, kUnits[unit]);
  return text;
}

// A rate of lines per second, short: "12 lines/s", "512.3 k lines/s", "3.0 M lines/s".
std::string LineRate(double perSecond) {
  char text[32];
  if (perSecond >= 1e6) {
    std::snprintf(text, sizeof text, "%.1f M lines/s", perSecond / 1e6);
  } else if (perSecond >= 1e3) {
    std::snprintf(text, sizeof text, "%.1f k lines/s", perSecond / 1e3);
  } else {
    std::snprintf(text, sizeof text, "%.0f lines/s", perSecond);
  }
  return text;
}

// Whole seconds as M:SS, or H:MM:SS from an hour on.
std::string Duration(std::uint64_t seconds) {
  char text[32];
  if (seconds >= 3600) {
    std::snprintf(text, sizeof text, "%" PRIu64 ":%02u:%02u", seconds / 3600,
                  static_cast<unsigned>(seconds / 60 % 60), static_cast<unsigned>(seconds % 60));
  } else {
    std::snprintf(text, sizeof text, "%u:%02u", static_cast<unsigned>(seconds / 60),
                  static_cast<unsigned>(seconds % 60));
  }
  return text;
}

// True when text begins a part of the progress line after the first: ", " before the rate and
// the time left, " of " before the total, " (" before the share done.
bool StartsPart(std::string_view text) {
  for (const std::string_view separator : {", ", " of ", " ("}) {
    if (text.substr(0, separator.size()) == separator) return true;
  }
  return false;
}

}  // namespace

std::string ProgressLine(std::uint64_t bytesDone, std::uint64_t totalBytes, std::uint64_t lines,
                         double seconds) {
  std::string line = ByteCount(bytesDone);
  if (totalBytes > 0) {
    const std::uint64_t percent = std::min<std::uint64_t>(100, bytesDone * 100 / totalBytes);
    line += " of " + ByteCount(totalBytes) + " (" + std::to_string(percent) + " %)";
  }
  if (seconds <= 0) return line;
  line += ", " + LineRate(static_cast<double>(lines) / seconds);
  if (totalBytes > bytesDone && bytesDone > 0) {
    const double left =
        static_cast<double>(totalBytes - bytesDone) * seconds / static_cast<double>(bytesDone);
    line += ", " + Duration(static_cast<std::uint64_t>(std::llround(left))) + " left";
  }
  return line;
}

std::string FitToWidth(std::string_view line, std::size_t width) {
  if (line.size() <= width) return std::string(line);
  std::size_t fits = 0;  // the end of the whole parts that fit
  for (std::size_t at = 1; at <= width; ++at) {
    if (StartsPart(line.substr(at))) fits = at;
  }
  return std::string(line.substr(0, fits));
}

}  // namespace cli
