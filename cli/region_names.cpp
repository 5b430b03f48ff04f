#include "region_names.h"

#include <algorithm>

#include "history_lookup.h"
#include "utf8.h"

namespace cli {

TRegionNames::TRegionNames(const lookup::TLineHolder& table) {
  const std::size_t lineCount = table.LineCount();
  entries_.reserve(lineCount);
  for (std::size_t i = 0; i < lineCount; ++i) {
    const std::u16string_view line = table.LineAt(i);
    // RegionNameOf matches a six-digit code only with a line whose code (the part before its
    // TAB) is those six digits; the name is what follows the TAB.
    const bool sixDigitCode = line.size() == 6 || (line.size() > 6 && line[6] == u'\t');
    const auto code = sixDigitCode ? lookup::RegionCodeValue(line.substr(0, 6)) : std::nullopt;
    if (!code) continue;
    const std::size_t nameStart = names_.size();
    unicode::AppendUtf8(names_, line.substr(std::min<std::size_t>(7, line.size())));
    entries_.push_back({*code, static_cast<std::uint32_t>(nameStart),
                        static_cast<std::uint32_t>(names_.size() - nameStart)});
  }
  // Kept in table order among equal codes, though an ordered table has none.
  std::stable_sort(entries_.begin(), entries_.end(),
                   [](const TEntry& a, const TEntry& b) { return a.code < b.code; });
}

std::optional<std::string_view> TRegionNames::NameOf(std::uint32_t code) const noexcept {
  const auto entry = std::lower_bound(
      entries_.begin(), entries_.end(), code,
      [](const TEntry& candidate, std::uint32_t wanted) { return candidate.code < wanted; });
  if (entry == entries_.end() || entry->code != code) return std::nullopt;
  return std::string_view(names_.data() + entry->nameStart, entry->nameLength);
}

}  // namespace cli
