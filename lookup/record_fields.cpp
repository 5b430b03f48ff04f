/*
 * Reads, lists and explains the field names of kFieldTable. ReadFieldList splits a comma-separated
 * list from left to right, matches each piece exactly against the table's names, and stops at the
 * first empty, unknown or repeated name, giving its offset and size. FieldListMessage turns such a
 * refusal back into text. It quotes the name at fault from the same list only when the name is
 * short and printable, and it always ends with FieldNamesSentence. AllFields and LookupsOf work
 * over TField values through RowOf.
 */
#include "record_fields.h"

#include <algorithm>

#include "utf8.h"

namespace lookup {
namespace {

// The field named name, or kFieldCount for none.
std::size_t FieldIndexOf(std::string_view name) noexcept {
  // A linear search over the table; no match leaves index at kFieldCount, which ReadFieldList
  // takes as unknown.
  std::size_t index = 0;
  while (index < kFieldCount && kFieldTable[index].name != name) ++index;
  return index;
}

// True when every character of name is printable UTF-8: no control character (U+0000 to
// U+001F, U+007F to U+009F), which would cut a message short or act on a terminal.
bool IsPrintable(std::string_view name) {
  bool printable = true;
  // The name is quoted only when it decodes whole as UTF-8 and holds no C0, DEL or C1 control
  // character.
  const std::size_t errorAt = unicode::ForEachCodePoint(name, [&printable](char32_t c) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) printable = false;
  });
  return printable && errorAt == unicode::kDecodedWhole;
}

// A name at fault as a message quotes it: " 'age'", or nothing when it is long or not printable.
std::string QuotedName(std::string_view name) {
  // The limit counts bytes, not characters.
  constexpr std::size_t kLongestQuoted = 64;
  if (name.size() > kLongestQuoted || !IsPrintable(name)) return {};
  return " '" + std::string(name) + "'";
}

}  // namespace

TFieldList AllFields() {
  TFieldList fields;
  for (const TFieldRow& row : kFieldTable) fields.push_back(row.field);
  return fields;
}

TRegionLookups LookupsOf(const TFieldList& fields) noexcept {
  // Both start false, not at the struct's defaults of true, so an empty list needs neither lookup.
  TRegionLookups lookups{false, false};
  for (const TField field : fields) {
    lookups.tableName = lookups.tableName || RowOf(field).needs.tableName;
    lookups.history = lookups.history || RowOf(field).needs.history;
  }
  return lookups;
}

TFieldListReading ReadFieldList(std::string_view list) {
  TFieldListReading reading;
  // Marks the names already read, to refuse a repeated one.
  bool listed[kFieldCount] = {};
  for (std::size_t start = 0;;) {
    // With no comma left, find gives npos and min makes the piece run to the end. "a," reads "a",
    // then an empty piece at offset 2.
    const std::size_t end = std::min(list.find(',', start), list.size());
    const std::string_view name = list.substr(start, end - start);
    const std::size_t index = FieldIndexOf(name);
    using TFault = TFieldListReading::TFault;
    // Empty is tested first, so an empty piece is never reported as unknown.
    const TFault fault = name.empty()           ? TFault::empty
                         : index == kFieldCount ? TFault::unknown
                         : listed[index]        ? TFault::repeated
                                                : TFault::none;
    if (fault != TFault::none) {
      reading.fault = fault;
      reading.badOffset = start;
      reading.badSize = name.size();
      return reading;
    }
    listed[index] = true;
    reading.fields.push_back(kFieldTable[index].field);
    if (end == list.size()) return reading;
    start = end + 1;
  }
}

std::string FieldNamesSentence() {
  std::string sentence = ": the fields are ";
  for (const TFieldRow& row : kFieldTable) {
    // A comma goes before every name but text's, which is the table's first row: ": the fields are
    // text, valid, type, ...".
    if (row.field != TField::text) sentence += ", ";
    sentence += row.name;
  }
  return sentence;
}

std::string FieldListMessage(std::string_view list, const TFieldListReading& reading) {
  // An offset past the list gives no name rather than a throw from substr; substr clamps the size
  // on its own.
  const std::string_view name =
      reading.badOffset <= list.size() ? list.substr(reading.badOffset, reading.badSize) : "";
  std::string message;
  switch (reading.fault) {
    case TFieldListReading::TFault::none: return {};
    case TFieldListReading::TFault::unknown: message = "unknown field" + QuotedName(name); break;
    case TFieldListReading::TFault::repeated:
      message = "field" + QuotedName(name) + " given twice";
      break;
    case TFieldListReading::TFault::empty:
      // An empty fault on an empty list means no field at all; otherwise a piece between commas is
      // empty, as in "valid,,sex".
      message = list.empty() ? "no field given" : "empty field name in the list";
      break;
  }
  return message + FieldNamesSentence();
}

}  // namespace lookup
