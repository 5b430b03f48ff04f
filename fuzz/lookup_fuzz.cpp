// Fuzzes the lookup with arbitrary text against the built-in table and holds each result against
// the model of the query (tests/differential): the same listed lines in the same order, then the
// validity line of the whole text, then the not-found line exactly when nothing was listed. Since
// the table holds no Latin letters, each listed line must also contain the whole text.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "lookup.h"
#include "model.h"

namespace {

using fuzz::Expect;

const model::TQueryTable& Model() {
  static const model::TQueryTable table = [] {
    std::vector<std::u16string> lines;
    const lookup::TLineHolder& builtIn = lookup::BuiltInTable();
    for (std::size_t i = 0; i < builtIn.LineCount(); ++i) lines.emplace_back(builtIn.LineAt(i));
    return model::TQueryTable(std::move(lines));
  }();
  return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::u16string text = fuzz::TextOf(fuzz::BytesOf(data, size));
  const std::vector<std::u16string> result = lookup::LookUp(text, lookup::BuiltInTable());
  Expect(result == Model().Query(text), "the lookup gives the model's lines");
  const std::size_t listed = result.size() - (result.back() == lookup::kNotFoundLine ? 2 : 1);
  for (std::size_t i = 0; i < listed; ++i) {
    Expect(result[i].find(text) != std::u16string::npos, "a listed line contains the text");
  }
  return 0;
}
