// The names a region code has had, as rows of the C interface: what `tovrand-lookup --history`
// prints, one row a name.
#pragma once

#include <cstddef>
#include <cstdint>

#include "veskaro.h"

namespace veskaro {

// Writes the rows of code into rows[0] to rows[capacity - 1], in time order, and returns how many
// there are, even when more than capacity: 0 for a code in no list, 1 for a code known only
// without dates. HistoryRows(220602, ...) gives {220602, "吉林省白山市浑江区", 201012, 202604, 1}
// among others.
std::size_t HistoryRows(std::uint32_t code, veskaro_history_row* rows, std::size_t capacity);

}  // namespace veskaro
