// The region a code names as at a date, read from the dated history of the region codes: the
// name in the list in force at a birth, and the name in the current list. Plain values in and
// out, no allocation; the names point into the embedded history.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "region_history.h"

namespace lookup {

using regionhistory::TPlaceName;

// How the name as at the birth was found.
enum class TRegionDated : std::uint8_t {
  atBirth,  // a row of the code was in force in the list in force at the birth
  later,    // the code's first row after that list: the code was made, or named so, later
  earlier,  // the code's last row: the code had ended before that list
  undated,  // the code is known only without dates
};

// The name of a code as at a birth and how it was found.
struct TRegionAtBirth {
  TPlaceName name;
  TRegionDated dated;
};

// The code of six ASCII digits as a number, or nothing. RegionCodeValue(u"110101") == 110101.
std::optional<std::uint32_t> RegionCodeValue(std::u16string_view code) noexcept;

// The list in force in a month of a year: the latest list not after it; the first list (198012)
// before that. ListInForceAt(2001, 11) is the list 200012.
regionhistory::TMonth ListInForceAt(int year, int month) noexcept;

// What the region history says of a code for a person born in a month.
struct TRegionHistory {
  // The code's name in the list in force at the birth; else the name of its first row after that
  // list; else the name of its last row; for a code the dated history lacks, its undated name;
  // nothing for a code in neither.
  std::optional<TRegionAtBirth> atBirth;
  // The code's name in the current list; nothing when it is no longer in force or never was.
  std::optional<TPlaceName> now;
};

// The region history of code for a birth in month of year, found by one binary search.
// RegionHistoryOf(110115, 1995, 6) == {{北京市大兴区, later}, 北京市大兴区};
// RegionHistoryOf(110103, 2012, 1) == {{北京市崇文区, earlier}, nothing}.
TRegionHistory RegionHistoryOf(std::uint32_t code, int year, int month) noexcept;

// The dated rows of code, in time order; empty when the dated history lacks the code.
struct TDatedRows {
  const regionhistory::TDatedRow* begin;
  const regionhistory::TDatedRow* end;
  bool empty() const noexcept { return begin == end; }
};
TDatedRows DatedRowsOf(std::uint32_t code) noexcept;

// The undated name of code, or nothing when the undated list lacks it.
std::optional<TPlaceName> UndatedNameOf(std::uint32_t code) noexcept;

// True when month is the newest list, the one called current.
bool IsCurrentList(regionhistory::TMonth month) noexcept;

}  // namespace lookup
