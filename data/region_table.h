// The built-in region table: 3,466 lines of a six-digit administrative-division code, one TAB
// and the joined place name, in ascending order of the codes. Compiled into the program.
#pragma once

#include <cstddef>
#include <string_view>

namespace regiontable {

// The number of lines: 3,466.
std::size_t LineCount() noexcept;

// The line at index 0 to LineCount() - 1, whole: LineAt(0) == u"110000\t北京市".
// The view lives as long as the program; an index past the end gives an empty view.
std::u16string_view LineAt(std::size_t index) noexcept;

}  // namespace regiontable
