#include "region_table.h"

#include <iterator>

namespace regiontable {
namespace {

using namespace std::string_view_literals;

// The lines of region-table-1998.txt, embedded by embed_region_table at build time.
constexpr std::u16string_view kLines[] = {
#include "region_table_lines.inc"
};

}  // namespace

std::size_t LineCount() noexcept { return std::size(kLines); }

std::u16string_view LineAt(std::size_t index) noexcept {
  return index < std::size(kLines) ? kLines[index] : std::u16string_view{};
}

}  // namespace regiontable
