#include "region_names.h"

#include <algorithm>
#include <tuple>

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

// True when neither output form escapes a byte of the UTF-8 name.
bool IsPlain(std::string_view name) {
  std::string escaped;
  AppendJsonStringPiece(escaped, name);
  if (escaped != name) return false;
  escaped.clear();
  AppendTsvCell(escaped, name);
  return escaped == name;
}

}  // namespace

TRegionNames::TRegionNames(const lookup::TLineHolder& table) {
  const std::size_t lineCount = table.LineCount();
  entries_.reserve(lineCount);
  for (std::size_t i = 0; i < lineCount; ++i) {
    const std::u16string_view line = table.LineAt(i);
    const auto code = SixDigitCodeOf(line);
    if (!code) continue;
    const std::size_t nameStart = names_.size();
    unicode::AppendUtf8(names_, line.substr(std::min<std::size_t>(7, line.size())));
    const std::string_view name = std::string_view(names_).substr(nameStart);
    entries_.push_back({*code, static_cast<std::uint32_t>(nameStart),
                        static_cast<std::uint32_t>(name.size()), IsPlain(name)});
  }
  // By code, and in table order among equal codes, though an ordered table has none.
  std::sort(entries_.begin(), entries_.end(), [](const TEntry& a, const TEntry& b) {
    return std::tie(a.code, a.nameStart) < std::tie(b.code, b.nameStart);
  });
}

std::optional<TRegionName> TRegionNames::NameOf(std::uint32_t code) const noexcept {
  const auto entry = std::lower_bound(
      entries_.begin(), entries_.end(), code,
      [](const TEntry& candidate, std::uint32_t wanted) { return candidate.code < wanted; });
  if (entry == entries_.end() || entry->code != code) return std::nullopt;
  return TRegionName{std::string_view(names_).substr(entry->nameStart, entry->nameLength),
                     entry->plain};
}

}  // namespace cli
