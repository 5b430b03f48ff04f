/*
 * Turns a code's dated history rows into C rows, falling back to its single undated name when it
 * has no dated row.
 */
#include "history_rows.h"

#include "history_lookup.h"
#include "place_names.h"

namespace veskaro {

std::size_t HistoryRows(std::uint32_t code, veskaro_history_row* rows, std::size_t capacity) {
  const lookup::TDatedRows dated = lookup::DatedRowsOf(code);
  std::size_t count = 0;
  for (const regionhistory::TDatedRow* row = dated.begin; row != dated.end; ++row, ++count) {
    // Rows past capacity are still counted, so that the return tells how many rows the caller
    // needs room for.
    if (count >= capacity) continue;
    rows[count] = veskaro_history_row{
        static_cast<std::int32_t>(code),
        WholeName(regionhistory::PlaceNameOf(row->name)),
        regionhistory::LabelOfMonth(row->first),
        regionhistory::LabelOfMonth(row->last),
        static_cast<std::uint8_t>(lookup::IsCurrentList(row->last)),
    };
  }
  if (count > 0) return count;
  const auto undated = lookup::UndatedNameOf(code);
  if (!undated) return 0;
  // With a capacity of 0, only the count of 1 is returned.
  if (capacity > 0)
    rows[0] = veskaro_history_row{static_cast<std::int32_t>(code), WholeName(*undated), 0, 0, 0};
  return 1;
}

}  // namespace veskaro
