#include "region_names.h"

#include <algorithm>
#include <tuple>

#include "history_lookup.h"
#include "utf8.h"

namespace lookup {
namespace {

// The four-digit prefixes of six-digit codes: 0 to 9999.
constexpr std::uint32_t kPrefixCount = 10000;

// The code of a table line as RegionNameOf can match it with a six-digit code, or nothing:
// its first six characters when they are digits and the line ends or has its TAB after them.
std::optional<std::uint32_t> SixDigitCodeOf(std::u16string_view line) noexcept {
  if (line.size() < 6 || (line.size() > 6 && line[6] != u'\t')) return std::nullopt;
  return RegionCodeValue(line.substr(0, 6));
}

// True when name is well-formed UTF-8 without a control character, quote or backslash: the bytes
// that the batch's JSON and TSV forms write as they stand. IsPlain("北京") == true.
bool IsPlain(std::string_view name) noexcept {
  for (std::size_t at = 0; at < name.size();) {
    const unsigned char byte = static_cast<unsigned char>(name[at]);
    const std::size_t length = unicode::Utf8SequenceLength(name.substr(at));
    const bool c1Control =
        length == 2 && byte == 0xC2 && static_cast<unsigned char>(name[at + 1]) <= 0x9F;
    if (length == 0 || byte < 0x20 || byte == 0x7F || byte == '"' || byte == '\\' || c1Control)
      return false;
    at += length;
  }
  return true;
}

}  // namespace

TRegionNames::TRegionNames(const TLineHolder& table) {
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
  firstOfPrefix_.resize(kPrefixCount + 1);
  std::size_t entry = 0;
  for (std::uint32_t prefix = 0; prefix <= kPrefixCount; ++prefix) {
    while (entry < entries_.size() && entries_[entry].code / 100 < prefix) ++entry;
    firstOfPrefix_[prefix] = static_cast<std::uint32_t>(entry);
  }
}

std::optional<TRegionName> TRegionNames::NameOf(std::uint32_t code) const noexcept {
  const std::uint32_t prefix = code / 100;
  if (prefix >= kPrefixCount) return std::nullopt;
  const auto end = entries_.begin() + firstOfPrefix_[prefix + 1];
  const auto entry = std::lower_bound(
      entries_.begin() + firstOfPrefix_[prefix], end, code,
      [](const TEntry& candidate, std::uint32_t wanted) { return candidate.code < wanted; });
  if (entry == end || entry->code != code) return std::nullopt;
  return NameAt(static_cast<std::size_t>(entry - entries_.begin()));
}

TRegionName TRegionNames::NameAt(std::size_t index) const noexcept {
  const TEntry& entry = entries_[index];
  return TRegionName{std::string_view(names_).substr(entry.nameStart, entry.nameLength),
                     entry.plain, static_cast<std::uint32_t>(index)};
}

}  // namespace lookup
