// The place names of a region table by code, in UTF-8, made once when a batch run starts: a
// line's region is then found by a binary search over numbers and, as nearly every name needs no
// escape, written as it stands, with no conversion and no escaping scan per line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lookup.h"

namespace lookup {

// A place name in UTF-8, and whether it is plain: well-formed UTF-8 with no control character
// (U+0000 to U+001F, U+007F to U+009F), quote or backslash, which JSON and TSV write as it stands.
struct TRegionName {
  std::string_view utf8;
  bool plain;
  std::uint32_t index;  // its place among the names, from 0: TRegionNames::NameAt(index) is it
};

class TRegionNames {
 public:
  // Reads every line of table whose code is six ASCII digits; table must stay ordered by code, as
  // RegionNameOf asks.
  explicit TRegionNames(const TLineHolder& table);

  // The name that RegionNameOf finds for the six-digit code of value code, or nothing.
  // NameOf(110101)->utf8 == "北京市东城区" over the built-in table. The view lives as long as this
  // object.
  std::optional<TRegionName> NameOf(std::uint32_t code) const noexcept;

  // How many names there are, and the name at index (below Count()), so that a writer can prepare
  // each name once.
  std::size_t Count() const noexcept { return entries_.size(); }
  TRegionName NameAt(std::size_t index) const noexcept;

 private:
  struct TEntry {
    std::uint32_t code;
    std::uint32_t nameStart;  // in names_
    std::uint32_t nameLength;
    bool plain;
  };
  std::vector<TEntry> entries_;  // in ascending order of code
  // Where the entries of each code prefix (the first four digits) begin, as in the region history:
  // those of XXYY00 to XXYY99 are entries_[firstOfPrefix_[XXYY]] up to firstOfPrefix_[XXYY + 1].
  std::vector<std::uint32_t> firstOfPrefix_;
  std::string names_;  // every name, one after the other
};

}  // namespace lookup
