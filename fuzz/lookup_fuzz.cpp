// Fuzzes the lookup with arbitrary text against the built-in table and holds each result against
// the rules of the query, restated here plainly: the listed lines are the table lines that contain
// the first six code units (ASCII letters upper-cased on both sides), in table order, each with
// every exact occurrence of those six replaced by the whole text; since the table holds no Latin
// letters, every listed line contains the whole text. Then the validity line of the whole text,
// then the not-found line exactly when nothing was listed.
#include <cstdint>
#include <string>
#include <vector>

#include "ascidnum.h"
#include "fuzz_support.h"
#include "lookup.h"

namespace {

using fuzz::Expect;

std::u16string UpperCased(std::u16string_view text) {
  std::u16string upper(text);
  for (char16_t& c : upper) {
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  }
  return upper;
}

// The table's lines, as stored and upper-cased, read once.
struct TTableCopy {
  std::vector<std::u16string> lines;
  std::vector<std::u16string> upper;
};

const TTableCopy& TableCopy() {
  static const TTableCopy copy = [] {
    TTableCopy made;
    const lookup::TLineHolder& table = lookup::BuiltInTable();
    for (std::size_t i = 0; i < table.LineCount(); ++i) {
      made.lines.emplace_back(table.LineAt(i));
      made.upper.push_back(UpperCased(made.lines.back()));
    }
    return made;
  }();
  return copy;
}

// line with each occurrence of prefix, scanned left to right without overlap, replaced by text.
std::u16string Replaced(const std::u16string& line, std::u16string_view prefix, std::u16string_view text) {
  std::u16string listed;
  std::size_t at = 0;
  while (at < line.size()) {
    if (line.compare(at, prefix.size(), prefix) == 0) {
      listed += text;
      at += prefix.size();
    } else {
      listed += line[at++];
    }
  }
  return listed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::u16string text = fuzz::TextOf(fuzz::BytesOf(data, size));
  const std::vector<std::u16string> result = lookup::LookUp(text, lookup::BuiltInTable());

  const std::u16string_view prefix = std::u16string_view(text).substr(0, 6);
  const std::u16string key = UpperCased(prefix);
  const TTableCopy& table = TableCopy();
  std::size_t next = 0;  // the result line that the next matching table line must give
  for (std::size_t i = 0; i < table.lines.size() && !key.empty(); ++i) {
    if (table.upper[i].find(key) == std::u16string::npos) continue;
    Expect(next < result.size(), "every matching table line is listed");
    Expect(result[next] == Replaced(table.lines[i], prefix, text),
           "a listed line is its table line with the prefix replaced by the text");
    Expect(result[next].find(text) != std::u16string::npos, "a listed line contains the text");
    ++next;
  }
  const bool listedNone = next == 0;
  Expect(result.size() == next + (listedNone ? 2 : 1), "the listed lines, the validity line, the not-found line");
  Expect(result[next] == (ascidnum::IsValidIDNum(text) ? lookup::kValidLine : lookup::kInvalidLine),
         "the validity line judges the whole text");
  if (listedNone) Expect(result.back() == lookup::kNotFoundLine, "the not-found line ends an empty result");
  return 0;
}
