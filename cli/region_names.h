// The place names of a region table by code, in UTF-8, made once for a batch run: a line's
// region is then found by a binary search over numbers and written without a conversion.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lookup.h"

namespace cli {

class TRegionNames {
 public:
  // Reads every line of table whose code is six ASCII digits; table must stay ordered by code, as
  // lookup::RegionNameOf asks.
  explicit TRegionNames(const lookup::TLineHolder& table);

  // The UTF-8 place name that lookup::RegionNameOf finds for the six-digit code of value code, or
  // nothing. NameOf(110101) == "北京市东城区" over the built-in table. The view lives as long as
  // this object.
  std::optional<std::string_view> NameOf(std::uint32_t code) const noexcept;

 private:
  struct TEntry {
    std::uint32_t code;
    std::uint32_t nameStart;  // in names_
    std::uint32_t nameLength;
  };
  std::vector<TEntry> entries_;  // in ascending order of code
  std::string names_;            // every name, one after the other
};

}  // namespace cli
