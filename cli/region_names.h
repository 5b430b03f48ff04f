// The place names of a region table by code, escaped for the batch's output forms once, when a
// run starts: a line's region is then found by a binary search over numbers and written as it
// stands, with no conversion and no escaping scan per line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lookup.h"

namespace cli {

// A place name as a JSON string with its quotes and as a TSV cell, as AppendJsonString and
// AppendTsvCell write its UTF-8.
struct TRegionName {
  std::string_view json;
  std::string_view tsv;
};

class TRegionNames {
 public:
  // Reads every line of table whose code is six ASCII digits; table must stay ordered by code, as
  // lookup::RegionNameOf asks.
  explicit TRegionNames(const lookup::TLineHolder& table);
  TRegionNames(const TRegionNames&) = delete;
  TRegionNames& operator=(const TRegionNames&) = delete;

  // The name that lookup::RegionNameOf finds for the six-digit code of value code, or nullptr.
  // NameOf(110101)->json == "\"北京市东城区\"" over the built-in table. It lives as long as this
  // object.
  const TRegionName* NameOf(std::uint32_t code) const noexcept;

 private:
  struct TEntry {
    std::uint32_t code;
    TRegionName name;
  };
  std::vector<TEntry> entries_;  // in ascending order of code
  std::string names_;            // every name's two forms, one after the other
};

}  // namespace cli
