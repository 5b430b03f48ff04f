// Test helper: a region-table holder over a few lines of a test's own, for what the built-in
// table cannot show.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "lookup.h"

class TLineTable final : public lookup::TLineHolder {
 public:
  TLineTable(std::initializer_list<const char16_t*> lines) : lines_(lines.begin(), lines.end()) {}
  std::size_t LineCount() const override { return lines_.size(); }
  std::u16string_view LineAt(std::size_t index) const override { return lines_.at(index); }

 private:
  std::vector<std::u16string> lines_;
};
