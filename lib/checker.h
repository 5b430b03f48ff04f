// One text's answer for the C interface: the core's judgment of a line as a veskaro_record, and
// the record's fields stored into the caller's columns.
#pragma once

#include <cstddef>
#include <string_view>

#include "judge_line.h"
#include "veskaro.h"

namespace veskaro {

// Checks texts one after the other, each as the batch checks a line, keeping the judgment's
// storage from one text to the next so that no text allocates. One checker for each thread.
class TChecker {
 public:
  // A checker that makes the region lookups of lookups only: the others' fields stay missing.
  explicit TChecker(lookup::TRegionLookups lookups = {}) noexcept : lookups_(lookups) {}

  // Overwrites record with the answer for text: bytes that are not UTF-8 get reason encoding and
  // their error_byte, texts too long to be a number reason length, the others the judgment of
  // lookup::JudgeLine. The error text is left "": veskaro_check writes it from error_byte, as
  // veskaro_error_message does.
  void Check(std::string_view text, veskaro_record& record);

 private:
  lookup::TRegionLookups lookups_;
  lookup::TLineRecord line_;
};

// The region lookups that the arrays of columns need: the table's name for region, the history
// for region_at_birth, region_dated and region_now.
lookup::TRegionLookups LookupsFor(const veskaro_columns& columns) noexcept;

// Stores the fields of record into element row of each array of columns that is not NULL.
void StoreRow(const veskaro_record& record, const veskaro_columns& columns,
              std::size_t row) noexcept;

}  // namespace veskaro
