#include "region_table.h"

#include <iterator>

namespace regiontable {

using namespace std::string_view_literals;

// The lines of region-table-1998.txt, embedded by embed_region_table at build time.
const std::u16string_view kLines[] = {
#include "region_table_lines.inc"
};

const std::size_t kLineCount = std::size(kLines);

}  // namespace regiontable
