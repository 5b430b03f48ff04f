#include "region_names.h"

#include <algorithm>
#include <optional>

#include "escape.h"
#include "history_lookup.h"
#include "utf8.h"

namespace cli {
namespace {

// The code of a table line as lookup::RegionNameOf can match it with a six-digit code, or nothing:
// its first six characters when they are digits and the line ends or has its TAB after them.
std::optional<std::uint32_t> SixDigitCodeOf(std::u16string_view line) noexcept {
  if (line.size() < 6 || (line.size() > 6 && line[6] != u'\t')) return std::nullopt;
  return lookup::RegionCodeValue(line.substr(0, 6));
}

}  // namespace

TRegionNames::TRegionNames(const lookup::TLineHolder& table) {
  // Where each name's forms start and end in names_, which grows meanwhile; the views come after.
  struct TPlacing {
    std::uint32_t code;
    std::size_t jsonStart, tsvStart, tsvEnd;
  };
  std::vector<TPlacing> placings;
  std::string utf8;
  const std::size_t lineCount = table.LineCount();
  for (std::size_t i = 0; i < lineCount; ++i) {
    const std::u16string_view line = table.LineAt(i);
    const auto code = SixDigitCodeOf(line);
    if (!code) continue;
    utf8.clear();
    unicode::AppendUtf8(utf8, line.substr(std::min<std::size_t>(7, line.size())));
    const std::size_t jsonStart = names_.size();
    AppendJsonString(names_, utf8);
    const std::size_t tsvStart = names_.size();
    AppendTsvCell(names_, utf8);
    placings.push_back({*code, jsonStart, tsvStart, names_.size()});
  }
  entries_.reserve(placings.size());
  const auto view = [this](std::size_t start, std::size_t end) {
    return std::string_view(names_).substr(start, end - start);
  };
  for (const TPlacing& p : placings) {
    entries_.push_back({p.code, {view(p.jsonStart, p.tsvStart), view(p.tsvStart, p.tsvEnd)}});
  }
  // Kept in table order among equal codes, though an ordered table has none.
  std::stable_sort(entries_.begin(), entries_.end(),
                   [](const TEntry& a, const TEntry& b) { return a.code < b.code; });
}

const TRegionName* TRegionNames::NameOf(std::uint32_t code) const noexcept {
  const auto entry = std::lower_bound(
      entries_.begin(), entries_.end(), code,
      [](const TEntry& candidate, std::uint32_t wanted) { return candidate.code < wanted; });
  if (entry == entries_.end() || entry->code != code) return nullptr;
  return &entry->name;
}

}  // namespace cli
