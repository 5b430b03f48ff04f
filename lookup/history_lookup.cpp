/*
 * Answers questions about a six-digit region code from embedded tables: which list was in force in
 * a birth month, which dated rows the code has, its undated name, and its names as at a birth and
 * now. RegionHistoryOf ties these together. It takes the code's rows from DatedRowsOf, falls back
 * to UndatedNameOf when there are none, and compares each row's span against the list
 * ListInForceAt picks. Every search is a binary search over a sorted array, with no allocation.
 */
#include "history_lookup.h"

#include <algorithm>

#include "ascidnum.h"

namespace lookup {
namespace {

using regionhistory::kDatedRows;
using regionhistory::kListCount;
using regionhistory::kListMonths;
using regionhistory::kUndatedRowCount;
using regionhistory::kUndatedRows;
using regionhistory::PlaceNameOf;
using regionhistory::TDatedRow;
using regionhistory::TMonth;

// Orders rows by their code, for the binary searches.
struct TByCode {
  // The row-first overload is the form lower_bound calls and the code-first one the form
  // upper_bound calls, so either search can take a bare code.
  template <class TRow>
  bool operator()(const TRow& row, std::uint32_t code) const noexcept {
    return row.code < code;
  }
  template <class TRow>
  bool operator()(std::uint32_t code, const TRow& row) const noexcept {
    return code < row.code;
  }
};

bool InForceAt(const TDatedRow& row, TMonth list) noexcept {
  // Both ends are inclusive, so a row whose last list is the list itself still counts as in force.
  return row.first <= list && list <= row.last;
}

// upper_bound below needs kListMonths in ascending order, so its last entry is the newest list.
TMonth CurrentList() noexcept { return kListMonths[kListCount - 1]; }

}  // namespace

std::optional<std::uint32_t> RegionCodeValue(std::u16string_view code) noexcept {
  if (code.size() != 6 || !ascidnum::IsAllDigits(code)) return std::nullopt;
  return ascidnum::DigitsValue(code);
}

TMonth ListInForceAt(int year, int month) noexcept {
  const TMonth* const lists = kListMonths;
  // Years before 1980 precede every list and take the first one.
  if (year < 1980) return lists[0];
  // Every year after the last list's is as good as the year 2999, which a month still holds.
  const TMonth at = regionhistory::MonthOfLabel(std::min(year, 2999) * 100 + month);
  // after is the first list later than the month, and the one before it is the latest not after.
  // For 2001-11, after is 200112 and the answer is 200012. When no list is that early, as 1980-11
  // against 198012, the first list stands in.
  const TMonth* const after = std::upper_bound(lists, lists + kListCount, at);
  return after == lists ? lists[0] : after[-1];
}

TDatedRows DatedRowsOf(std::uint32_t code) noexcept {
  // The bucket of the code's first four digits bounds the search, so 220602 searches only the rows
  // of prefix 2206. Larger codes use the last bucket.
  const std::size_t prefix = std::min<std::size_t>(code / 100, regionhistory::kPrefixCount - 1);
  const TDatedRow* const begin = kDatedRows + regionhistory::kFirstRowOfPrefix[prefix];
  const TDatedRow* const end = kDatedRows + regionhistory::kFirstRowOfPrefix[prefix + 1];
  const TDatedRow* const first = std::lower_bound(begin, end, code, TByCode{});
  // A code's rows sit next to each other, so a linear walk from the first match collects them all.
  const TDatedRow* last = first;
  while (last != end && last->code == code) ++last;
  return {first, last};
}

std::optional<TPlaceName> UndatedNameOf(std::uint32_t code) noexcept {
  const auto* const end = kUndatedRows + kUndatedRowCount;
  const auto* const row = std::lower_bound(kUndatedRows, end, code, TByCode{});
  if (row == end || row->code != code) return std::nullopt;
  return PlaceNameOf(row->name);
}

TRegionHistory RegionHistoryOf(std::uint32_t code, int year, int month) noexcept {
  const TDatedRows rows = DatedRowsOf(code);
  if (rows.empty()) {
    const auto undated = UndatedNameOf(code);
    if (!undated) return {};
    return {TRegionAtBirth{*undated, TRegionDated::undated}, std::nullopt};
  }
  const TDatedRow& newest = rows.end[-1];
  TRegionHistory history;
  // now holds a name only when the code's newest row reaches the current list.
  if (IsCurrentList(newest.last)) history.now = PlaceNameOf(newest.name);
  const TMonth list = ListInForceAt(year, month);
  // Rows run in time order, and the loop stops at the first row that is in force at the birth's
  // list or begins after it. For 419001 born 1996-05, the first row ended before that list and
  // matches neither, so the second row, begun in 1997, gives 济源市 as later.
  for (const TDatedRow* row = rows.begin; row != rows.end && !history.atBirth; ++row) {
    if (InForceAt(*row, list)) {
      history.atBirth = TRegionAtBirth{PlaceNameOf(row->name), TRegionDated::atBirth};
    } else if (row->first > list) {
      history.atBirth = TRegionAtBirth{PlaceNameOf(row->name), TRegionDated::later};
    }
  }
  // Every row ended before the birth's list, so the newest name is reported as earlier.
  if (!history.atBirth)
    history.atBirth = TRegionAtBirth{PlaceNameOf(newest.name), TRegionDated::earlier};
  return history;
}

bool IsCurrentList(TMonth month) noexcept { return month == CurrentList(); }

}  // namespace lookup
