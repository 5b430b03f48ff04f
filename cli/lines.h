// Splitting input into lines: a line ends at LF, and one CR right before the LF is dropped.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

namespace cli {

// Where the first line of data that ends with an LF ends: the offset of its LF, or npos when
// data holds no LF. LineEndIn("ab\ncd\n") == 2.
inline std::size_t LineEndIn(std::string_view data) noexcept {
  const void* found = std::memchr(data.data(), '\n', data.size());
  return found == nullptr ? std::string_view::npos
                          : static_cast<std::size_t>(static_cast<const char*>(found) - data.data());
}

// The text of a line that ended with an LF, given without the LF: without one CR at its end.
// TextOfEndedLine("a\r") == "a".
inline std::string_view TextOfEndedLine(std::string_view line) noexcept {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// Calls onLine(text) for every line of data that ends with an LF, without the LF and without one
// CR right before it. When atEnd, the bytes after the last LF (if any) are the last line, kept
// whole. Returns how many bytes it used: the rest is the start of a line still to come.
// ForEachLine("a\r\n\nb", true, f) calls f("a"), f(""), f("b") and returns 5.
template <class OnLine>
std::size_t ForEachLine(std::string_view data, bool atEnd, OnLine&& onLine) {
  std::size_t start = 0;
  for (std::size_t end; (end = LineEndIn(data.substr(start))) != std::string_view::npos;) {
    onLine(TextOfEndedLine(data.substr(start, end)));
    start += end + 1;
  }
  if (atEnd && start < data.size()) {
    onLine(data.substr(start));
    start = data.size();
  }
  return start;
}

// The UTF-8 byte-order mark. Editors and spreadsheets on Windows often put one before the first
// line of a UTF-8 file; it is no part of that line.
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// The length of the byte-order mark at the start of data, or 0 when there is none.
// ByteOrderMarkLength("\xEF\xBB\xBF" "1\n") == 3.
inline std::size_t ByteOrderMarkLength(std::string_view data) noexcept {
  return data.substr(0, kUtf8ByteOrderMark.size()) == kUtf8ByteOrderMark ? kUtf8ByteOrderMark.size()
                                                                         : 0;
}

}  // namespace cli
