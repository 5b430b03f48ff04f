// The record's field names and the comma-separated lists of them, as the C interface hands them
// out: lookup's field table and field-list reader in the interface's types.
#pragma once

#include <string>
#include <string_view>

#include "veskaro.h"

namespace veskaro {

// The column name of field, in the batch's words; empty for a value out of range.
// FieldName(VESKARO_FIELD_REGION_CODE) == "region_code".
std::string_view FieldName(veskaro_field field) noexcept;

// Reads the comma-separated names of list into fields, in their order, as lookup::ReadFieldList
// does. Returns VESKARO_OK, or the fault of the first name that is unknown, repeated or empty,
// with fields.bad_offset and fields.bad_size on it. ParseFieldList("valid,sex", fields) gives
// {VALID, SEX}.
veskaro_status ParseFieldList(std::string_view list, veskaro_field_list& fields);

// The message for a list that ParseFieldList refused with status, as lookup::FieldListMessage
// words it: "unknown field 'age': the fields are text, valid, ...".
std::string FieldListMessage(veskaro_status status, std::string_view list,
                             const veskaro_field_list& fields);

}  // namespace veskaro
