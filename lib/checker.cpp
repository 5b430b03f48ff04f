/*
 * Turns the core's judgment of one text into the C interface's veskaro_record, and spreads such a
 * record across caller-supplied column arrays. TChecker::Check resets the record to all-missing
 * and rejects bytes that are not UTF-8 and texts too long to be a number. It hands every other
 * text to lookup::JudgeLine, together with the shared region-name table and the checker's own
 * lookups, and then fills either the fields of a valid number or the reason it failed. LookupsFor
 * works out from which region columns are present which lookups a checker needs, and StoreRow
 * writes one record into one row of every non-null column.
 */
#include "checker.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>

#include "place_names.h"
#include "record_fields.h"
#include "region_names.h"
#include "utf8.h"

namespace veskaro {
namespace {

// The names of the built-in 1998 table by code, made at the first call and never destroyed, so
// that the names the records point to outlive every caller.
const lookup::TRegionNames& RegionNames() {
  // A function-local static is initialised once, even when the first calls come from several
  // threads at the same time.
  static const lookup::TRegionNames* const names = new lookup::TRegionNames(lookup::BuiltInTable());
  return *names;
}

// The record of text before any test: every field missing.
veskaro_record MissingRecord(std::string_view text) noexcept {
  veskaro_record record{};
  // record.text points into the caller's bytes, so it stays meaningful only while that text lives.
  record.text = {text.data(), text.size()};
  record.region_code = VESKARO_MISSING_INT;
  record.birth_year = VESKARO_MISSING_INT;
  record.birth_month = VESKARO_MISSING_INT;
  record.birth_day_of_month = VESKARO_MISSING_INT;
  record.birth_day = VESKARO_MISSING_INT;
  return record;
}

// The C enumerations hold the field table's numbers: a reason its TReason, a word its number
// from 1.
static_assert(VESKARO_REASON_ENCODING == static_cast<int>(lookup::TReason::encoding) &&
                  VESKARO_REASON_CHECKSUM == static_cast<int>(lookup::TReason::checksum) &&
                  VESKARO_REASON_NO_TEXT == static_cast<int>(lookup::TReason::missing) &&
                  VESKARO_REASON_ROW == static_cast<int>(lookup::TReason::row) &&
                  VESKARO_REASON_ROW == std::size(lookup::kReasonWords),
              "veskaro_reason has the values of lookup::TReason");
// Words are numbered from 1, so the last enumerator of each C enumeration must equal the number of
// words of its field.
static_assert(VESKARO_TYPE_IDNUM18 == std::size(lookup::kTypeWords) &&
                  VESKARO_SEX_FEMALE == std::size(lookup::kSexWords) &&
                  VESKARO_CHECKSUM_CORRECT == std::size(lookup::kChecksumWords) &&
                  VESKARO_DATED_UNDATED == std::size(lookup::kDatedWords),
              "each enumeration has a value for each word of its field");

// Points at the bytes without copying them; the region names stay valid because the table behind
// RegionNames is never freed.
veskaro_string StringOf(std::string_view text) noexcept { return {text.data(), text.size()}; }

// Fills the fields of a valid number from its judgment.
void FillValid(const lookup::TLineRecord& line, veskaro_record& record) {
  const ascidnum::TIDNumReading& reading = line.reading;
  record.valid = 1;
  record.type = static_cast<veskaro_type>(lookup::TypeWord(reading));
  record.region_code = static_cast<std::int32_t>(line.regionCode);
  // When no region was found, region keeps the empty value from MissingRecord.
  if (line.region) record.region = StringOf(line.region->utf8);
  record.birth_year = reading.year;
  record.birth_month = reading.month;
  record.birth_day_of_month = reading.day;
  record.birth_day = line.birthDay;
  record.sex = static_cast<veskaro_sex>(lookup::SexWord(reading));
  record.checksum = static_cast<veskaro_checksum>(lookup::ChecksumWord(reading));
  // Only the 15-character form gets an upgraded 18-character number; for an 18-character number
  // the zeros from the reset stay.
  if (reading.type == ascidnum::TIDNumType::idnum15) {
    const std::array<char, 18> upgraded = lookup::Upgraded(line.line);
    std::copy(upgraded.begin(), upgraded.end(), record.upgraded);
  }
  const lookup::TRegionHistory& history = line.regionHistory;
  // Without a birth-time entry, region_at_birth and region_dated keep their reset values.
  if (history.atBirth) {
    record.region_at_birth = WholeName(history.atBirth->name);
    record.region_dated = static_cast<veskaro_dated>(lookup::DatedWord(history.atBirth->dated));
  }
  if (history.now) record.region_now = WholeName(*history.now);
}

}  // namespace

void TChecker::CheckNoText(veskaro_record& record) noexcept {
  record = MissingRecord({});
  record.reason = VESKARO_REASON_NO_TEXT;
}

void TChecker::Check(std::string_view text, veskaro_record& record) {
  // Resetting first means no field from the previous text can survive into this answer.
  record = MissingRecord(text);
  // As the batch judges a long line while it reads it: first whether it is text, then its length.
  const std::size_t errorAt = unicode::Utf8ErrorOffset(text);
  if (errorAt != unicode::kDecodedWhole) {
    record.reason = VESKARO_REASON_ENCODING;
    // error_byte counts from 1: an error at offset 0 is reported as byte 1.
    record.error_byte = static_cast<std::int64_t>(errorAt) + 1;
    return;
  }
  if (text.size() > lookup::kLongestPossibleNumber) {
    record.reason = VESKARO_REASON_LENGTH;
    return;
  }
  // line_ and lookups_ are reused from call to call, which is why one checker must not be shared
  // between threads.
  lookup::JudgeLine(text, RegionNames(), line_, lookups_);
  if (line_.Valid()) {
    FillValid(line_, record);
  } else {
    // This cast is sound only because the static_assert above ties the veskaro_reason values to
    // those of lookup::TReason.
    record.reason = static_cast<veskaro_reason>(line_.reason);
    if (line_.reason == lookup::TReason::checksum)
      record.expected_check = line_.reading.expectedCheck;
  }
}

lookup::TRegionLookups LookupsFor(const veskaro_columns& columns) noexcept {
  // Both lookups start off, and each region column that is present can only turn on what its field
  // needs.
  lookup::TRegionLookups lookups{false, false};
  const auto ask = [&lookups](const void* array, lookup::TField field) {
    if (array == nullptr) return;
    lookups.tableName = lookups.tableName || lookup::RowOf(field).needs.tableName;
    lookups.history = lookups.history || lookup::RowOf(field).needs.history;
  };
  ask(columns.region, lookup::TField::region);
  ask(columns.region_at_birth, lookup::TField::regionAtBirth);
  ask(columns.region_dated, lookup::TField::regionDated);
  ask(columns.region_now, lookup::TField::regionNow);
  return lookups;
}

void StoreRow(const veskaro_record& record, const veskaro_columns& columns,
              std::size_t row) noexcept {
  // The generic lambda takes the element type from each column, and a null column is simply
  // skipped.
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
  // The upgraded column holds 18 chars per row with no terminator, so row n starts at byte 18 × n.
  if (columns.upgraded != nullptr) std::memcpy(columns.upgraded + 18 * row, record.upgraded, 18);
  store(columns.error_byte, record.error_byte);
  store(columns.reason, static_cast<std::uint8_t>(record.reason));
  store(columns.expected_check, record.expected_check);
  store(columns.region_at_birth, record.region_at_birth);
  store(columns.region_dated, static_cast<std::uint8_t>(record.region_dated));
  store(columns.region_now, record.region_now);
}

}  // namespace veskaro
