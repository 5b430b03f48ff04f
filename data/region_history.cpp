#include "region_history.h"

#include <algorithm>
#include <iterator>

namespace regionhistory {

// The tables of region-history.tsv, region-undated.tsv and region-editions.txt, embedded by
// embed_region_history at build time.
#include "region_history_rows.inc"

const std::size_t kDatedRowCount = std::size(kDatedRows);
const std::size_t kUndatedRowCount = std::size(kUndatedRows);
const std::size_t kListCount = std::size(kListMonths);

TPlaceName PlaceNameOf(const TStoredName& name) noexcept {
  TPlaceName placeName;
  // The parts come innermost first, then are turned round.
  for (const TStoredName* part = &name;; part = &kDatedRows[part->parentRow].name) {
    placeName.parts[placeName.partCount++] =
        std::string_view(kNameParts + part->partOffset, part->partLength);
    if (part->parentRow == kNoParentRow || placeName.partCount == placeName.parts.size()) break;
  }
  std::reverse(placeName.parts.begin(), placeName.parts.begin() + placeName.partCount);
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
