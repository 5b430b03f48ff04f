#include "lookup.h"

#include <algorithm>

#include "ascidnum.h"
#include "region_table.h"

// SSE2 speeds up the search where the target has it; TOVRAND_LOOKUP_PLAIN keeps the plain loop
// alone, so that the tests cover it on every machine.
#if !defined(TOVRAND_LOOKUP_PLAIN) && \
    (defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2))
#include <emmintrin.h>
#define TOVRAND_LOOKUP_SSE2 1
#endif

namespace lookup {
namespace {

// How many code units of the typed text make the prefix.
constexpr std::size_t kPrefixLength = 6;
// How many code units the code at the start of a table line has.
constexpr std::size_t kCodeLength = 6;

// The built-in region table behind the holder interface.
class TBuiltInTable final : public TLineHolder {
 public:
  std::size_t LineCount() const override { return regiontable::LineCount(); }
  std::u16string_view LineAt(std::size_t index) const override {
    return regiontable::LineAt(index);
  }
};

// The search key of a query, the prefix with ASCII 'a' to 'z' upper-cased, prepared once so
// that testing a line makes no copy of it: TSearchKey(u"x1").OccursIn(u"aX1") == true.
class TSearchKey {
 public:
  explicit TSearchKey(std::u16string_view prefix);

  // True when the key occurs in line once the line's ASCII letters are upper-cased.
  // An empty key occurs nowhere.
  bool OccursIn(std::u16string_view line) const noexcept;

 private:
  // True when text begins with the key once its letters are upper-cased; reads key-length units.
  bool MatchesAt(const char16_t* text) const noexcept;

  std::u16string units_;
#ifdef TOVRAND_LOOKUP_SSE2
  // How many start positions one block tests.
  static constexpr std::size_t kBlockStarts = 8;

  // One bit pair for each start position text[0] to text[7] at which the key's first and last
  // units match, case aside: a cheap filter ahead of MatchesAt. Reads text[0] to text[size + 6].
  unsigned CandidateStarts(const char16_t* text) const noexcept;

  // True when the key stands at a start that candidates marks: bit pair j of its low half
  // stands for text[j], of its high half for text[second + j].
  bool MatchesAtAny(const char16_t* text, std::size_t second, unsigned candidates) const noexcept;

  // A unit u matches key unit k, case aside, when (u | caseBit) == target: for a letter k the
  // case bit is 0x20 and the target the lower-case letter; otherwise they are 0 and k.
  __m128i firstCaseBit_, firstTarget_, lastCaseBit_, lastTarget_;
#endif
};

TSearchKey::TSearchKey(std::u16string_view prefix) : units_(prefix) {
  for (char16_t& c : units_) c = ascidnum::ToUpperAscii(c);
#ifdef TOVRAND_LOOKUP_SSE2
  const auto broadcast = [](int value) { return _mm_set1_epi16(static_cast<short>(value)); };
  const auto caseBit = [](char16_t k) { return k >= u'A' && k <= u'Z' ? 0x20 : 0; };
  const char16_t first = units_.empty() ? u'\0' : units_.front();
  const char16_t last = units_.empty() ? u'\0' : units_.back();
  firstCaseBit_ = broadcast(caseBit(first));
  firstTarget_ = broadcast(first | caseBit(first));
  lastCaseBit_ = broadcast(caseBit(last));
  lastTarget_ = broadcast(last | caseBit(last));
#endif
}

bool TSearchKey::MatchesAt(const char16_t* text) const noexcept {
  for (std::size_t k = 0; k < units_.size(); ++k) {
    if (ascidnum::ToUpperAscii(text[k]) != units_[k]) return false;
  }
  return true;
}

#ifdef TOVRAND_LOOKUP_SSE2
unsigned TSearchKey::CandidateStarts(const char16_t* text) const noexcept {
  const __m128i atFirst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
  const __m128i atLast =
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + units_.size() - 1));
  const __m128i firstMatches = _mm_cmpeq_epi16(_mm_or_si128(atFirst, firstCaseBit_), firstTarget_);
  const __m128i lastMatches = _mm_cmpeq_epi16(_mm_or_si128(atLast, lastCaseBit_), lastTarget_);
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(firstMatches, lastMatches)));
}

bool TSearchKey::MatchesAtAny(const char16_t* text, std::size_t second,
                              unsigned candidates) const noexcept {
  for (std::size_t j = 0; j < 2 * kBlockStarts; ++j) {
    const std::size_t start = j < kBlockStarts ? j : second + j - kBlockStarts;
    if ((candidates >> (2 * j) & 1u) != 0 && MatchesAt(text + start)) return true;
  }
  return false;
}
#endif

bool TSearchKey::OccursIn(std::u16string_view line) const noexcept {
  if (units_.empty() || units_.size() > line.size()) return false;
  const std::size_t starts = line.size() - units_.size() + 1;
  const char16_t* text = line.data();
  std::size_t start = 0;
#ifdef TOVRAND_LOOKUP_SSE2
  // The first block and the final one, moved back to end at the last start (any overlap is
  // harmless), are tested together with one branch; that covers lines of up to 16 starts, nearly
  // all of the table. Longer lines add the blocks between. Fewer starts take the plain loop.
  if (starts >= kBlockStarts) {
    const std::size_t finalStart = starts - kBlockStarts;
    const unsigned candidates = CandidateStarts(text) | CandidateStarts(text + finalStart) << 16;
    if (candidates != 0 && MatchesAtAny(text, finalStart, candidates)) return true;
    for (start = kBlockStarts; start < finalStart; start += kBlockStarts) {
      const unsigned between = CandidateStarts(text + start);
      if (between != 0 && MatchesAtAny(text + start, 0, between)) return true;
    }
    return false;
  }
#endif
  for (; start < starts; ++start) {
    if (MatchesAt(text + start)) return true;
  }
  return false;
}

// The indices of the lines of table that hold key, in table order. Visits every line.
std::vector<std::size_t> MatchingLines(const TLineHolder& table, const TSearchKey& key) {
  std::vector<std::size_t> matching;
  const std::size_t lineCount = table.LineCount();
  for (std::size_t i = 0; i < lineCount; ++i) {
    if (key.OccursIn(table.LineAt(i))) matching.push_back(i);
  }
  return matching;
}

// The line with each exact occurrence of pattern, left to right and not overlapping, replaced by
// replacement. ReplaceEach(u"aXaXa", u"a", u"bb") == u"bbXbbXbb". An empty pattern replaces
// nothing.
std::u16string ReplaceEach(std::u16string_view line, std::u16string_view pattern,
                           std::u16string_view replacement) {
  if (pattern.empty()) return std::u16string(line);
  std::u16string result;
  result.reserve(line.size() + replacement.size());  // room for one replacement without regrowth
  std::size_t copied = 0;
  for (std::size_t found = line.find(pattern); found != std::u16string_view::npos;
       found = line.find(pattern, copied)) {
    result.append(line.substr(copied, found - copied)).append(replacement);
    copied = found + pattern.size();
  }
  result.append(line.substr(copied));
  return result;
}

// The listed line for a matching line: each exact occurrence of prefix replaced by the typed
// text, or the line as it stands when the prefix is the whole typed text.
std::u16string ListedLine(std::u16string_view line, std::u16string_view prefix,
                          std::u16string_view typedText) {
  return prefix.size() == typedText.size() ? std::u16string(line)
                                           : ReplaceEach(line, prefix, typedText);
}

// The code of a table line, the part before its TAB: the first six units of a line that has
// the usual six-digit code. CodeOf(u"110101\t北京市东城区") == u"110101", CodeOf(u"7\tx") == u"7".
std::u16string_view CodeOf(std::u16string_view line) noexcept {
  if (line.size() > kCodeLength && line[kCodeLength] == u'\t') return line.substr(0, kCodeLength);
  return line.substr(0, std::min(line.find(u'\t'), line.size()));
}

}  // namespace

const TLineHolder& BuiltInTable() noexcept {
  static const TBuiltInTable table;
  return table;
}

std::vector<std::u16string> LookUp(std::u16string_view typedText, const TLineHolder& table) {
  const std::u16string_view prefix = typedText.substr(0, kPrefixLength);
  // The indices first, so that the result is allocated once, at its final size.
  const std::vector<std::size_t> matching = MatchingLines(table, TSearchKey(prefix));
  std::vector<std::u16string> result;
  result.reserve(matching.size() + 2);
  for (std::size_t i : matching) result.push_back(ListedLine(table.LineAt(i), prefix, typedText));
  result.emplace_back(ascidnum::IsValidIDNum(typedText) ? kValidLine : kInvalidLine);
  if (matching.empty()) result.emplace_back(kNotFoundLine);
  return result;
}

std::optional<std::u16string_view> RegionNameOf(std::u16string_view code,
                                                const TLineHolder& table) {
  // Binary search over the lines, which stand in ascending order of their codes.
  std::size_t low = 0;
  std::size_t high = table.LineCount();
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    const std::u16string_view line = table.LineAt(middle);
    const std::u16string_view lineCode = CodeOf(line);
    const int order = lineCode.compare(code);
    if (order == 0) return line.substr(std::min(lineCode.size() + 1, line.size()));
    if (order < 0) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return std::nullopt;
}

}  // namespace lookup
