// The dated history of the region codes (lists of 1980-12 to 2026-04) and the codes known without
// dates, compiled into the program from region-history.tsv, region-undated.tsv and
// region-editions.txt. Plain data: the reading rules are the lookup's.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace regionhistory {

// A month as the number of months since January 1980: 198012 is month 11, 200112 month 263.
using TMonth = std::uint16_t;

// The month of a list label YYYYMM from 1980 on. MonthOfLabel(200112) == 263.
constexpr TMonth MonthOfLabel(int label) noexcept {
  return static_cast<TMonth>((label / 100 - 1980) * 12 + label % 100 - 1);
}

// The list label YYYYMM of a month. LabelOfMonth(263) == 200112.
constexpr int LabelOfMonth(TMonth month) noexcept {
  return (1980 + month / 12) * 100 + month % 12 + 1;
}

// A place name, stored as its own part after the whole name of a parent row (a row of the code's
// prefecture or province whose name begins the name), when one has it: 110115 北京市大兴区 is
// 110000 北京市's name and "大兴区".
struct TStoredName {
  std::uint32_t partOffset;  // where its part starts in kNameParts
  std::uint16_t parentRow;   // the index in kDatedRows of its parent row, or kNoParentRow
  std::uint8_t partLength;   // the bytes of its part
};
inline constexpr std::uint16_t kNoParentRow = 0xFFFF;

// One code under one name, in force in every list from first to last, both included.
struct TDatedRow {
  std::uint32_t code;  // 110115
  TStoredName name;
  TMonth first;  // the first list with this code under this name
  TMonth last;   // the last; the newest list for a code still in force
};

// A code that only the undated list of every code that ever existed has.
struct TUndatedRow {
  std::uint32_t code;
  TStoredName name;
};

// The rows, embedded at build time: the dated ones by code, and for one code by first list; the
// undated ones by code, none of them a code of the dated rows.
extern const TDatedRow kDatedRows[];
extern const std::size_t kDatedRowCount;
extern const TUndatedRow kUndatedRows[];
extern const std::size_t kUndatedRowCount;

// Where the dated rows of each code prefix (its first four digits, 0 to 9999) begin: the rows of
// the codes XXYY00 to XXYY99 are kFirstRowOfPrefix[XXYY] to kFirstRowOfPrefix[XXYY + 1] - 1, so
// that a search by code starts among a few rows.
inline constexpr std::size_t kPrefixCount = 10000;
extern const std::uint16_t kFirstRowOfPrefix[kPrefixCount + 1];

// The lists of the timeline in time order; the last is the newest, called current.
extern const TMonth kListMonths[];
extern const std::size_t kListCount;

// The UTF-8 parts of all names, one after the other.
extern const char kNameParts[];

// A whole place name as its parts in order, outermost first: at most a province, a prefecture
// and a county part. The views live as long as the program.
struct TPlaceName {
  std::array<std::string_view, 3> parts{};
  std::size_t partCount = 0;
};

// The whole name of a stored name, its parent's parts first.
TPlaceName PlaceNameOf(const TStoredName& name) noexcept;

// Appends the parts of name to out: 北京市 and 大兴区 append "北京市大兴区".
void AppendPlaceName(std::string& out, const TPlaceName& name);

// The name as one UTF-8 string, as AppendPlaceName writes it.
std::string JoinedName(const TPlaceName& name);

}  // namespace regionhistory
