// The fields of a line's record, named once for every door that writes or hands them out: the
// batch's TSV columns and JSON members, the C library's field enumeration and names, its field
// lists, and the bindings over it. Also the reason a line is no valid number, and the words of
// every field that holds one of a few.
//
// To add a field: a row in kFieldTable (and its TField), then how its value is found (TLineRecord
// and JudgeLine) and how each door writes it (cli/record_output.cpp's WriteField, the library's
// record and columns). To add a reason: a TReason and its word in kReasonWords.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ascidnum.h"
#include "history_lookup.h"

namespace lookup {

// Why a line is no valid number: the first test it fails. The parser's faults, in its order, after
// encoding, which comes first; then missing, for a value that is no text at all, which a line
// never is; last, row, for a CSV row that cannot be read as the header's cells. The C library's
// veskaro_reason has the same values; TableIsWhole names the last one.
enum class TReason : std::uint8_t {
  none,        // the line is a valid number
  encoding,    // the bytes are not UTF-8
  length,      // not 15 or 18 characters
  characters,  // a non-digit where a digit belongs
  date,        // no real calendar date
  checksum,    // the check character does not match
  missing,     // no text at all: the library's NULL text, Python's None, NaN or NA
  row,         // a CSV row with other than the header's number of cells, or an unclosed quote
};

// The words of the reasons from encoding on, as records write them: kReasonWords[0] is encoding's.
inline constexpr std::string_view kReasonWords[] = {"encoding", "length",  "characters", "date",
                                                    "checksum", "missing", "row"};

// The reason of a text that fails the parser's test fault; TReason::none for nfNone.
constexpr TReason ReasonOf(ascidnum::TIDNumFault fault) noexcept {
  switch (fault) {
    case ascidnum::TIDNumFault::nfNone: return TReason::none;
    case ascidnum::TIDNumFault::nfLength: return TReason::length;
    case ascidnum::TIDNumFault::nfCharacters: return TReason::characters;
    case ascidnum::TIDNumFault::nfDate: return TReason::date;
    case ascidnum::TIDNumFault::nfChecksum: return TReason::checksum;
  }
  return TReason::none;
}

// The record's fields in their order: the TSV columns, the JSON members, the library's fields.
// TableIsWhole names the last one, so that none goes without its row.
enum class TField : std::uint8_t {
  text,
  valid,
  type,
  regionCode,
  region,
  birthDate,
  birthDay,
  sex,
  checksum,
  upgraded,
  error,
  reason,
  expectedCheck,
  regionAtBirth,
  regionDated,
  regionNow,
};

// What a field holds. Where a record has no value for it, the library holds: for text, a string
// without data; for a word, 0; for an integer or a date (its year, month and day),
// VESKARO_MISSING_INT.
enum class TFieldKind : std::uint8_t {
  text,     // any characters, escaped as the output needs
  word,     // one of the field's words, numbered from 1
  integer,  // a whole number, unquoted in JSON
  date,     // YYYY-MM-DD
  boolean,  // false or true, unquoted in JSON
};

// What the batch writes for a field that has no value in a record.
enum class TNoValue : std::uint8_t {
  absent,  // the field does not apply to the record: an empty TSV cell, no JSON member
  null,    // a valid number's lookup found nothing: an empty TSV cell, JSON null
};

// Which lookups of a valid number's region code a judgment makes: fields that need neither the
// table's name nor the history's need neither lookup.
struct TRegionLookups {
  bool tableName = true;  // TLineRecord::region
  bool history = true;    // TLineRecord::regionHistory
};

// One field: what it is called and holds.
struct TFieldRow {
  std::string_view name;  // the TSV column, the JSON key, the library's field name
  // The words of a word field, for its values 1, 2, ...; a value of 0 is no value.
  const std::string_view* words = nullptr;
  std::size_t wordCount = 0;
  TField field = TField::text;
  TFieldKind kind = TFieldKind::text;
  TNoValue noValue = TNoValue::absent;  // when a valid number's field has no value: null or absent
  TRegionLookups needs = {false, false};
};

// The row of a field that holds no word.
constexpr TFieldRow Row(TField field, std::string_view name, TFieldKind kind,
                        TNoValue noValue = TNoValue::absent,
                        TRegionLookups needs = {false, false}) noexcept {
  TFieldRow row;
  row.name = name;
  row.field = field;
  row.kind = kind;
  row.noValue = noValue;
  row.needs = needs;
  return row;
}

// The words of the fields that hold one of a few, for their values from 1 on.
inline constexpr std::string_view kTypeWords[] = {"idnum15", "idnum18"};
inline constexpr std::string_view kSexWords[] = {"male", "female"};
inline constexpr std::string_view kChecksumWords[] = {"none", "correct"};
inline constexpr std::string_view kDatedWords[] = {"at_birth", "later", "earlier", "undated"};

// The row of a word field.
template <std::size_t N>
constexpr TFieldRow WordRow(TField field, std::string_view name, const std::string_view (&words)[N],
                            TNoValue noValue = TNoValue::absent,
                            TRegionLookups needs = {false, false}) noexcept {
  TFieldRow row = Row(field, name, TFieldKind::word, noValue, needs);
  row.words = words;
  row.wordCount = N;
  return row;
}

// The fields in their order, one row each.
inline constexpr TFieldRow kFieldTable[] = {
    Row(TField::text, "text", TFieldKind::text),
    Row(TField::valid, "valid", TFieldKind::boolean),
    WordRow(TField::type, "type", kTypeWords),
    // Six digits as text; the library holds them as a number too.
    Row(TField::regionCode, "region_code", TFieldKind::text),
    Row(TField::region, "region", TFieldKind::text, TNoValue::null, {true, false}),
    Row(TField::birthDate, "birth_date", TFieldKind::date),
    Row(TField::birthDay, "birth_day", TFieldKind::integer),
    WordRow(TField::sex, "sex", kSexWords),
    WordRow(TField::checksum, "checksum", kChecksumWords),
    Row(TField::upgraded, "upgraded", TFieldKind::text),
    Row(TField::error, "error", TFieldKind::text),
    WordRow(TField::reason, "reason", kReasonWords),
    Row(TField::expectedCheck, "expected_check", TFieldKind::text),
    Row(TField::regionAtBirth, "region_at_birth", TFieldKind::text, TNoValue::null, {false, true}),
    WordRow(TField::regionDated, "region_dated", kDatedWords, TNoValue::null, {false, true}),
    Row(TField::regionNow, "region_now", TFieldKind::text, TNoValue::null, {false, true}),
};
inline constexpr std::size_t kFieldCount = std::size(kFieldTable);

// The position of field among the fields, from 0.
constexpr std::size_t IndexOf(TField field) noexcept { return static_cast<std::size_t>(field); }

// The row of field.
constexpr const TFieldRow& RowOf(TField field) noexcept { return kFieldTable[IndexOf(field)]; }

// The word of value (from 1) of a word field; empty for 0 and for values past its words.
// WordOf(TField::sex, 2) == "female".
constexpr std::string_view WordOf(TField field, std::size_t value) noexcept {
  const TFieldRow& row = RowOf(field);
  return value >= 1 && value <= row.wordCount ? row.words[value - 1] : std::string_view();
}

// The numbers of the words of a valid number's reading, from 1, as WordOf takes them.
constexpr std::uint8_t TypeWord(const ascidnum::TIDNumReading& reading) noexcept {
  return reading.type == ascidnum::TIDNumType::idnum18 ? 2 : 1;
}
constexpr std::uint8_t SexWord(const ascidnum::TIDNumReading& reading) noexcept {
  return reading.sex == ascidnum::TSex::sexMale ? 1 : 2;
}
constexpr std::uint8_t ChecksumWord(const ascidnum::TIDNumReading& reading) noexcept {
  return reading.checksum == ascidnum::TChecksumRst::csChecksumCorrect ? 2 : 1;
}
constexpr std::uint8_t DatedWord(TRegionDated dated) noexcept {
  return static_cast<std::uint8_t>(static_cast<std::uint8_t>(dated) + 1);
}
constexpr std::uint8_t ReasonWord(TReason reason) noexcept {
  return static_cast<std::uint8_t>(reason);
}

// True when every row stands at the index of its TField, each reason has its word and each
// enumeration its words.
constexpr bool TableIsWhole() noexcept {
  for (std::size_t i = 0; i < kFieldCount; ++i) {
    if (IndexOf(kFieldTable[i].field) != i) return false;
    if ((kFieldTable[i].kind == TFieldKind::word) != (kFieldTable[i].wordCount > 0)) return false;
  }
  return IndexOf(TField::regionNow) + 1 == kFieldCount &&
         std::size(kReasonWords) == static_cast<std::size_t>(TReason::row) &&
         std::size(kDatedWords) == static_cast<std::size_t>(TRegionDated::undated) + 1;
}
static_assert(TableIsWhole(),
              "kFieldTable lists every TField once in its order; kReasonWords every reason");

// The fields a record is written with, in the order written.
using TFieldList = std::vector<TField>;

// Every field in its order.
TFieldList AllFields();

// The lookups that the fields of a list need.
TRegionLookups LookupsOf(const TFieldList& fields) noexcept;

// A comma-separated list of field names, read; or why it is refused and where.
struct TFieldListReading {
  enum class TFault : std::uint8_t { none, unknown, repeated, empty };
  TFieldList fields;  // the names read, up to the one at fault when refused
  TFault fault = TFault::none;
  std::size_t badOffset = 0;  // when refused: where the name at fault starts, and its bytes
  std::size_t badSize = 0;
};

// Reads a list such as "valid,region,birth_date": names as they stand (no spaces), each once, none
// empty. ReadFieldList("valid,sex").fields == {TField::valid, TField::sex}; ReadFieldList("a")
// is refused with TFault::unknown at offset 0, size 1.
TFieldListReading ReadFieldList(std::string_view list);

// The end of every message about a field list: ": the fields are text, valid, ...".
std::string FieldNamesSentence();

// The message for a list refused with reading's fault: the fault, the name at fault quoted when it
// is at most 64 bytes of printable UTF-8 (no control character), then every field:
// "unknown field 'age': the fields are text, valid, ...", "field 'sex' given twice: ...",
// "empty field name in the list: ...", "no field given: ...". Empty for a list that is good.
std::string FieldListMessage(std::string_view list, const TFieldListReading& reading);

}  // namespace lookup
