// The built-in region table: 3,466 lines of a six-digit administrative-division code, one TAB
// and the joined place name, in ascending order of the codes. Compiled into the program.
#pragma once

#include <cstddef>
#include <string_view>

namespace regiontable {

// The lines themselves, embedded at build time. Read them through LineCount and LineAt.
extern const std::u16string_view kLines[];
extern const std::size_t kLineCount;

// The number of lines: 3,466.
inline std::size_t LineCount() noexcept { return kLineCount; }

// The line at index 0 to LineCount() - 1, whole: LineAt(0) == u"110000\t北京市".
// The view lives as long as the program; an index past the end gives an empty view.
// Inline, because the lookup asks for every line on every query.
inline std::u16string_view LineAt(std::size_t index) noexcept {
  return index < kLineCount ? kLines[index] : std::u16string_view{};
}

}  // namespace regiontable
