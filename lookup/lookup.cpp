#include "lookup.h"

#include <algorithm>

#include "ascidnum.h"
#include "region_table.h"

namespace lookup {
namespace {

// How many code units of the typed text make the prefix.
constexpr std::size_t kPrefixLength = 6;

// The built-in region table behind the holder interface.
class TBuiltInTable final : public TLineHolder {
 public:
  std::size_t LineCount() const override { return regiontable::LineCount(); }
  std::u16string_view LineAt(std::size_t index) const override { return regiontable::LineAt(index); }
};

// ASCII 'a' to 'z' upper-cased, every other code unit unchanged. ToUpperAscii(u'x') == u'X'.
char16_t ToUpperAscii(char16_t c) noexcept {
  return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

// The text with ASCII 'a' to 'z' upper-cased: SearchKey(u"a1b") == u"A1B".
std::u16string SearchKey(std::u16string_view text) {
  std::u16string key(text);
  for (char16_t& c : key) c = ToUpperAscii(c);
  return key;
}

// True when key (already upper-cased) occurs in line with the line's ASCII letters upper-cased.
// An empty key occurs nowhere. ContainsUpperCased(u"1x2", u"X2") == true.
bool ContainsUpperCased(std::u16string_view line, std::u16string_view key) noexcept {
  if (key.empty() || key.size() > line.size()) return false;
  for (std::size_t start = 0; start + key.size() <= line.size(); ++start) {
    std::size_t k = 0;
    while (k < key.size() && ToUpperAscii(line[start + k]) == key[k]) ++k;
    if (k == key.size()) return true;
  }
  return false;
}

// The line with each exact occurrence of pattern, left to right and not overlapping, replaced by
// replacement. ReplaceEach(u"aXaXa", u"a", u"bb") == u"bbXbbXbb". An empty pattern replaces nothing.
std::u16string ReplaceEach(std::u16string_view line, std::u16string_view pattern,
                           std::u16string_view replacement) {
  if (pattern.empty()) return std::u16string(line);
  std::u16string result;
  std::size_t copied = 0;
  for (std::size_t found = line.find(pattern); found != std::u16string_view::npos;
       found = line.find(pattern, copied)) {
    result.append(line.substr(copied, found - copied)).append(replacement);
    copied = found + pattern.size();
  }
  result.append(line.substr(copied));
  return result;
}

}  // namespace

const TLineHolder& BuiltInTable() noexcept {
  static const TBuiltInTable table;
  return table;
}

std::vector<std::u16string> LookUp(std::u16string_view typedText, const TLineHolder& table) {
  const std::u16string_view prefix = typedText.substr(0, kPrefixLength);
  const std::u16string key = SearchKey(prefix);
  std::vector<std::u16string> result;
  const std::size_t lineCount = table.LineCount();
  for (std::size_t i = 0; i < lineCount; ++i) {
    const std::u16string_view line = table.LineAt(i);
    if (ContainsUpperCased(line, key)) result.push_back(ReplaceEach(line, prefix, typedText));
  }
  const bool listedNone = result.empty();
  result.emplace_back(ascidnum::IsValidIDNum(typedText) ? kValidLine : kInvalidLine);
  if (listedNone) result.emplace_back(kNotFoundLine);
  return result;
}

std::optional<std::u16string_view> RegionNameOf(std::u16string_view code, const TLineHolder& table) {
  // Binary search over the lines, which stand in ascending order of their codes.
  std::size_t low = 0;
  std::size_t high = table.LineCount();
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    const std::u16string_view line = table.LineAt(middle);
    const std::size_t tab = std::min(line.find(u'\t'), line.size());
    const std::u16string_view lineCode = line.substr(0, tab);
    if (lineCode == code) return line.substr(std::min(tab + 1, line.size()));
    if (lineCode < code) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return std::nullopt;
}

}  // namespace lookup
