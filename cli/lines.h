// Splitting input into lines: a line ends at LF, and one CR right before the LF is dropped.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

namespace cli {

// Calls onLine(text) for every line of data that ends with an LF, without the LF and without one
// CR right before it. When atEnd, the bytes after the last LF (if any) are the last line, kept
// whole. Returns how many bytes it used: the rest is the start of a line still to come.
// ForEachLine("a\r\n\nb", true, f) calls f("a"), f(""), f("b") and returns 5.
template <class OnLine>
std::size_t ForEachLine(std::string_view data, bool atEnd, OnLine&& onLine) {
  std::size_t start = 0;
  while (start < data.size()) {
    const void* found = std::memchr(data.data() + start, '\n', data.size() - start);
    if (found == nullptr) break;
    const std::size_t end = static_cast<const char*>(found) - data.data();
    std::string_view line = data.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    onLine(line);
    start = end + 1;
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
