#include "region_history.h"

#include <iterator>

namespace regionhistory {

// The tables of region-history.tsv, region-undated.tsv and region-editions.txt, embedded by
// embed_region_history at build time.
#include "region_history_rows.inc"

const std::size_t kDatedRowCount = std::size(kDatedRows);
const std::size_t kUndatedRowCount = std::size(kUndatedRows);
const std::size_t kListCount = std::size(kListMonths);

namespace {

// The parent of a stored name that has one.
const TStoredName& ParentOf(const TStoredName& name) noexcept {
  return kDatedRows[name.parentRow].name;
}

}  // namespace

TPlaceName PlaceNameOf(const TStoredName& name) noexcept {
  TPlaceName placeName;
  // The parts are counted, then put in place from the innermost, the last, outwards.
  placeName.partCount = 1;
  for (const TStoredName* part = &name;
       part->parentRow != kNoParentRow && placeName.partCount < placeName.parts.size();
       part = &ParentOf(*part)) {
    ++placeName.partCount;
  }
  const TStoredName* part = &name;
  for (std::size_t i = placeName.partCount; i-- > 0;) {
    placeName.parts[i] = std::string_view(kNameParts + part->partOffset, part->partLength);
    if (i > 0) part = &ParentOf(*part);
  }
  return placeName;
}

void AppendPlaceName(std::string& out, const TPlaceName& name) {
  for (std::size_t i = 0; i < name.partCount; ++i) out += name.parts[i];
}

std::string JoinedName(const TPlaceName& name) {
  std::string joined;
  AppendPlaceName(joined, name);
  return joined;
}

}  // namespace regionhistory
