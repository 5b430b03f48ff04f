#include "field_list.h"

#include <iterator>

#include "utf8.h"

namespace veskaro {
namespace {

// The names in the order of veskaro_field's values.
constexpr std::string_view kFieldNames[] = {
    "text",           "valid",           "type",         "region_code",
    "region",         "birth_date",      "birth_day",    "sex",
    "checksum",       "upgraded",        "error",        "reason",
    "expected_check", "region_at_birth", "region_dated", "region_now",
};
static_assert(std::size(kFieldNames) == VESKARO_FIELD_COUNT);

// The field named name, or VESKARO_FIELD_COUNT for none.
std::size_t FieldIndexOf(std::string_view name) noexcept {
  std::size_t index = 0;
  while (index < VESKARO_FIELD_COUNT && kFieldNames[index] != name) ++index;
  return index;
}

// True when every character of name is printable UTF-8: no control character (U+0000 to
// U+001F, U+007F to U+009F), which would cut the message short or act on a terminal.
bool IsPrintable(std::string_view name) {
  bool printable = true;
  const std::size_t errorAt = unicode::ForEachCodePoint(name, [&printable](char32_t c) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) printable = false;
  });
  return printable && errorAt == unicode::kDecodedWhole;
}

// A name at fault as the message quotes it: 'age', or nothing when it is long or not printable.
std::string QuotedName(std::string_view name) {
  constexpr std::size_t kLongestQuoted = 64;
  if (name.size() > kLongestQuoted || !IsPrintable(name)) return {};
  return " '" + std::string(name) + "'";
}

}  // namespace

std::string_view FieldName(TRaw<veskaro_field> field) noexcept {
  const auto index = static_cast<std::size_t>(field);
  return index < VESKARO_FIELD_COUNT ? kFieldNames[index] : std::string_view();
}

veskaro_status ParseFieldList(std::string_view list, veskaro_field_list& fields) noexcept {
  fields = veskaro_field_list{};
  bool listed[VESKARO_FIELD_COUNT] = {};
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = list.find(',', start);
    const std::size_t end = comma == std::string_view::npos ? list.size() : comma;
    const std::string_view name = list.substr(start, end - start);
    fields.bad_offset = start;
    fields.bad_size = name.size();
    if (name.empty()) return VESKARO_ERROR_EMPTY_FIELD;
    const std::size_t index = FieldIndexOf(name);
    if (index == VESKARO_FIELD_COUNT) return VESKARO_ERROR_UNKNOWN_FIELD;
    if (listed[index]) return VESKARO_ERROR_REPEATED_FIELD;
    listed[index] = true;
    fields.fields[fields.count++] = static_cast<veskaro_field>(index);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  fields.bad_offset = 0;
  fields.bad_size = 0;
  return VESKARO_OK;
}

std::string FieldListMessage(TRaw<veskaro_status> status, std::string_view list,
                             const veskaro_field_list& fields) {
  const std::string_view name =
      fields.bad_offset <= list.size() ? list.substr(fields.bad_offset, fields.bad_size) : "";
  std::string message;
  switch (status) {
    case VESKARO_OK: return {};
    case VESKARO_ERROR_UNKNOWN_FIELD: message = "unknown field" + QuotedName(name); break;
    case VESKARO_ERROR_REPEATED_FIELD: message = "field" + QuotedName(name) + " given twice"; break;
    case VESKARO_ERROR_EMPTY_FIELD:
      message = list.empty() ? "no field given" : "empty field name in the list";
      break;
    default: message = StatusMessage(status); break;
  }
  message += ": the fields are ";
  for (std::size_t i = 0; i < VESKARO_FIELD_COUNT; ++i) {
    if (i > 0) message += ", ";
    message += kFieldNames[i];
  }
  return message;
}

}  // namespace veskaro
