/*
 * Converts between the C interface's field types and lookup's field table and field-list reader.
 * ParseFieldList copies a lookup::TFieldListReading into a veskaro_field_list and maps its fault
 * to a status. FieldListMessage goes the other way: from that status and the list's bad offset and
 * size it rebuilds a reading, so that lookup words the message.
 */
#include "field_list.h"

#include "record_fields.h"

namespace veskaro {
namespace {

// The index cast in FieldName and the TField-to-veskaro_field cast in ParseFieldList both rely on
// these two counts agreeing.
static_assert(VESKARO_FIELD_COUNT == lookup::kFieldCount,
              "veskaro_field has a value for each row of the field table");

using TFault = lookup::TFieldListReading::TFault;

// The status of a list refused with fault, and the fault of a status.
veskaro_status StatusOf(TFault fault) noexcept {
  switch (fault) {
    case TFault::none: return VESKARO_OK;
    case TFault::unknown: return VESKARO_ERROR_UNKNOWN_FIELD;
    case TFault::repeated: return VESKARO_ERROR_REPEATED_FIELD;
    case TFault::empty: return VESKARO_ERROR_EMPTY_FIELD;
  }
  return VESKARO_ERROR_INTERNAL;
}

}  // namespace

std::string_view FieldName(veskaro_field field) noexcept {
  const auto index = static_cast<std::size_t>(field);
  return index < lookup::kFieldCount ? lookup::kFieldTable[index].name : std::string_view();
}

veskaro_status ParseFieldList(std::string_view list, veskaro_field_list& fields) {
  const lookup::TFieldListReading reading = lookup::ReadFieldList(list);
  // Reset first, so that count starts at 0 and the entries past the last name read stay zero.
  fields = veskaro_field_list{};
  for (const lookup::TField field : reading.fields) {
    fields.fields[fields.count++] = static_cast<veskaro_field>(field);
  }
  fields.bad_offset = reading.badOffset;
  fields.bad_size = reading.badSize;
  return StatusOf(reading.fault);
}

std::string FieldListMessage(veskaro_status status, std::string_view list,
                             const veskaro_field_list& fields) {
  lookup::TFieldListReading reading;
  reading.badOffset = fields.bad_offset;
  reading.badSize = fields.bad_size;
  switch (status) {
    case VESKARO_OK: return {};
    case VESKARO_ERROR_UNKNOWN_FIELD: reading.fault = TFault::unknown; break;
    case VESKARO_ERROR_REPEATED_FIELD: reading.fault = TFault::repeated; break;
    case VESKARO_ERROR_EMPTY_FIELD: reading.fault = TFault::empty; break;
    // Any status that is not a field-list fault gets its generic words followed by the sentence
    // that names the fields.
    default: return veskaro_status_message(status) + lookup::FieldNamesSentence();
  }
  return lookup::FieldListMessage(list, reading);
}

}  // namespace veskaro
