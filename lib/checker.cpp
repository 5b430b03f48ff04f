#include "checker.h"

#include <algorithm>
#include <cstring>

#include "place_names.h"
#include "region_names.h"
#include "utf8.h"

namespace veskaro {
namespace {

// The names of the built-in 1998 table by code, made at the first call and never destroyed, so
// that the names the records point to outlive every caller.
const lookup::TRegionNames& RegionNames() {
  static const lookup::TRegionNames* const names = new lookup::TRegionNames(lookup::BuiltInTable());
  return *names;
}

// The record of text before any test: every field missing.
veskaro_record MissingRecord(std::string_view text) noexcept {
  veskaro_record record{};
  record.text = {text.data(), text.size()};
  record.region_code = VESKARO_MISSING_INT;
  record.birth_year = VESKARO_MISSING_INT;
  record.birth_month = VESKARO_MISSING_INT;
  record.birth_day_of_month = VESKARO_MISSING_INT;
  record.birth_day = VESKARO_MISSING_INT;
  return record;
}

// The reason of the judgment's reason word, "checksum" and so on.
veskaro_reason ReasonOf(std::string_view word) noexcept {
  for (int reason = VESKARO_REASON_ENCODING; reason <= VESKARO_REASON_CHECKSUM; ++reason) {
    if (word == veskaro_reason_name(static_cast<veskaro_reason>(reason)))
      return static_cast<veskaro_reason>(reason);
  }
  return VESKARO_REASON_MISSING;
}

veskaro_dated DatedOf(lookup::TRegionDated dated) noexcept {
  switch (dated) {
    case lookup::TRegionDated::atBirth: return VESKARO_DATED_AT_BIRTH;
    case lookup::TRegionDated::later: return VESKARO_DATED_LATER;
    case lookup::TRegionDated::earlier: return VESKARO_DATED_EARLIER;
    case lookup::TRegionDated::undated: return VESKARO_DATED_UNDATED;
  }
  return VESKARO_DATED_MISSING;
}

veskaro_string StringOf(std::string_view text) noexcept { return {text.data(), text.size()}; }

// Fills the fields of a valid number from its judgment.
void FillValid(const lookup::TLineRecord& line, veskaro_record& record) {
  const ascidnum::TIDNumInfo& info = line.info;
  record.valid = 1;
  const bool is15 = info.IDNumType == ascidnum::TIDNumType::idnum15;
  record.type = is15 ? VESKARO_TYPE_IDNUM15 : VESKARO_TYPE_IDNUM18;
  // A valid number's region code is six digits.
  record.region_code = static_cast<std::int32_t>(*lookup::RegionCodeValue(info.RegionCode));
  if (line.region) record.region = StringOf(line.region->utf8);
  record.birth_year = line.birthYear;
  record.birth_month = line.birthMonth;
  record.birth_day_of_month = line.birthDayOfMonth;
  record.birth_day = static_cast<std::int32_t>(info.BirthDay);
  record.sex = info.Sex == ascidnum::TSex::sexMale ? VESKARO_SEX_MALE : VESKARO_SEX_FEMALE;
  record.checksum = is15 ? VESKARO_CHECKSUM_NONE : VESKARO_CHECKSUM_CORRECT;
  if (is15) {
    const std::array<char, 18> upgraded = lookup::Upgraded(line.line);
    std::copy(upgraded.begin(), upgraded.end(), record.upgraded);
  }
  const lookup::TRegionHistory& history = line.regionHistory;
  if (history.atBirth) {
    record.region_at_birth = WholeName(history.atBirth->name);
    record.region_dated = DatedOf(history.atBirth->dated);
  }
  if (history.now) record.region_now = WholeName(*history.now);
}

}  // namespace

void TChecker::Check(std::string_view text, veskaro_record& record) {
  record = MissingRecord(text);
  // As the batch judges a long line while it reads it: first whether it is text, then its length.
  const std::size_t errorAt = unicode::Utf8ErrorOffset(text);
  if (errorAt != unicode::kDecodedWhole) {
    record.reason = VESKARO_REASON_ENCODING;
    record.error_byte = static_cast<std::int64_t>(errorAt) + 1;
    return;
  }
  if (text.size() > lookup::kLongestPossibleNumber) {
    record.reason = VESKARO_REASON_LENGTH;
    return;
  }
  lookup::JudgeLine(text, RegionNames(), line_, lookups_);
  if (line_.valid) {
    FillValid(line_, record);
  } else {
    record.reason = ReasonOf(line_.reason);
    record.expected_check = line_.expectedCheck;
  }
}

lookup::TRegionLookups LookupsFor(const veskaro_columns& columns) noexcept {
  return {columns.region != nullptr, columns.region_at_birth != nullptr ||
                                         columns.region_dated != nullptr ||
                                         columns.region_now != nullptr};
}

void StoreRow(const veskaro_record& record, const veskaro_columns& columns,
              std::size_t row) noexcept {
  const auto store = [row](auto* column, auto value) {
    if (column != nullptr) column[row] = value;
  };
  store(columns.valid, record.valid);
  store(columns.type, static_cast<std::uint8_t>(record.type));
  store(columns.region_code, record.region_code);
  store(columns.region, record.region);
  store(columns.birth_year, record.birth_year);
  store(columns.birth_month, record.birth_month);
  store(columns.birth_day_of_month, record.birth_day_of_month);
  store(columns.birth_day, record.birth_day);
  store(columns.sex, static_cast<std::uint8_t>(record.sex));
  store(columns.checksum, static_cast<std::uint8_t>(record.checksum));
  if (columns.upgraded != nullptr) std::memcpy(columns.upgraded + 18 * row, record.upgraded, 18);
  store(columns.error_byte, record.error_byte);
  store(columns.reason, static_cast<std::uint8_t>(record.reason));
  store(columns.expected_check, record.expected_check);
  store(columns.region_at_birth, record.region_at_birth);
  store(columns.region_dated, static_cast<std::uint8_t>(record.region_dated));
  store(columns.region_now, record.region_now);
}

}  // namespace veskaro
