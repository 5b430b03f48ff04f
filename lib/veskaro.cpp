// The C interface of veskaro.h: each function checks its arguments, hands plain values to the
// C++ pieces beside it and turns what could go wrong there into a status; no exception leaves.
#include "veskaro.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "ascidnum.h"
#include "checker.h"
#include "field_list.h"
#include "generate.h"
#include "history_lookup.h"
#include "history_rows.h"
#include "judge_line.h"
#include "record_fields.h"

namespace {

// Runs work, which returns a status, and turns the exceptions that must not cross the C interface
// into statuses.
template <class TWork>
veskaro_status Guarded(TWork&& work) noexcept {
  try {
    return work();
  } catch (const std::bad_alloc&) {
    return VESKARO_ERROR_OUT_OF_MEMORY;
  } catch (...) {
    return VESKARO_ERROR_INTERNAL;
  }
}

// Where the last member of each struct ends: in the first release, which a caller's size must
// reach, and in this library, past which a caller's struct holds only members of a later header.
// A member appended to a struct moves its second end, never its first.
constexpr std::size_t kRecordFirstEnd =
    offsetof(veskaro_record, region_now) + sizeof(veskaro_string);
constexpr std::size_t kRecordEnd = kRecordFirstEnd;
constexpr std::size_t kColumnsFirstEnd =
    offsetof(veskaro_columns, region_now) + sizeof(veskaro_string*);
constexpr std::size_t kColumnsEnd = kColumnsFirstEnd;
// The field list's array holds every field; the first release had 16.
constexpr std::size_t kFieldListFirstEnd =
    offsetof(veskaro_field_list, fields) + 16 * sizeof(veskaro_field);
constexpr std::size_t kHistoryRowFirstEnd =
    offsetof(veskaro_history_row, last_is_current) + sizeof(std::uint8_t);
constexpr std::size_t kHistoryRowEnd = kHistoryRowFirstEnd;
constexpr std::size_t kRequestFirstEnd =
    offsetof(veskaro_generate_request, region_digits) + sizeof(std::uint8_t);
constexpr std::size_t kRequestEnd = kRequestFirstEnd;

// Whether a caller's size member may be that of its struct, whose first release ended at firstEnd:
// no struct will be as big as 64 KiB, so that a size left unset is refused rather than written to.
constexpr bool SizeIsSound(std::size_t size, std::size_t firstEnd) noexcept {
  return size >= firstEnd && size <= 0x10000;
}

// Copies what the caller's struct given holds, size bytes of which this library knows end, into
// own, whose other members are 0. False when given holds a member past end that is not 0, which
// this library cannot honour.
template <class TStruct>
bool ReadGrown(const TStruct& given, std::size_t size, std::size_t end, TStruct& own) noexcept {
  own = TStruct{};
  const auto* const bytes = reinterpret_cast<const unsigned char*>(&given);
  std::memcpy(&own, bytes, std::min(size, end));
  own.size = sizeof own;
  return size <= end ||
         std::all_of(bytes + end, bytes + size, [](unsigned char byte) { return byte == 0; });
}

// Writes own, whose members end at end, into the size bytes at out for a caller built with
// another header: the members out's struct has, 0 for those this library lacks. Leaves out's
// first keep bytes alone (its size member).
void WriteGrown(const void* own, std::size_t end, void* out, std::size_t size,
                std::size_t keep) noexcept {
  const std::size_t written = std::min(size, end);
  if (written > keep) {
    std::memcpy(static_cast<char*>(out) + keep, static_cast<const char*>(own) + keep,
                written - keep);
  }
  if (size > written) std::memset(static_cast<char*>(out) + written, 0, size - written);
}

// Writes text into out as snprintf does: at most outSize - 1 bytes and a NUL, nothing when
// outSize is 0. Returns text's length.
std::size_t WriteText(std::string_view text, char* out, std::size_t outSize) noexcept {
  if (out == nullptr || outSize == 0) return text.size();
  const std::size_t written = std::min(text.size(), outSize - 1);
  // An empty view may have no data, which memcpy must not get even for no bytes.
  if (written > 0) std::memcpy(out, text.data(), written);
  out[written] = '\0';
  return text.size();
}

// The word of an enumeration's value of field, from the field table; NULL for 0 (the missing
// value) and for values past its words. The words are string literals, NUL-terminated.
const char* WordOf(lookup::TField field, int value) noexcept {
  if (value < 1) return nullptr;
  const std::string_view word = lookup::WordOf(field, static_cast<std::size_t>(value));
  return word.empty() ? nullptr : word.data();
}

// The text of error_byte's error: "invalid UTF-8 at byte 3", or "" for 0.
std::string ErrorText(std::int64_t errorByte) {
  if (errorByte <= 0) return {};
  return lookup::InvalidUtf8Error(static_cast<std::size_t>(errorByte - 1));
}

// Checks the count texts that textAt(i) gives into columns, with one checker for them all.
template <class TTextAt>
veskaro_status CheckColumn(std::size_t count, TTextAt&& textAt, const veskaro_columns& given) {
  if (!SizeIsSound(given.size, kColumnsFirstEnd)) return VESKARO_ERROR_BAD_SIZE;
  veskaro_columns columns;
  if (!ReadGrown(given, given.size, kColumnsEnd, columns)) return VESKARO_ERROR_UNKNOWN_FIELD;
  return Guarded([&] {
    veskaro::TChecker checker(veskaro::LookupsFor(columns));
    veskaro_record record;
    for (std::size_t i = 0; i < count; ++i) {
      checker.Check(textAt(i), record);
      veskaro::StoreRow(record, columns, i);
    }
    return VESKARO_OK;
  });
}

// Checks the count texts of data between offsets, as veskaro_check_buffer describes, after the
// offsets have been found sound.
template <class TOffset>
veskaro_status CheckBuffer(const char* data, const TOffset* offsets, std::size_t count,
                           const veskaro_columns* columns) {
  if (columns == nullptr || offsets == nullptr) return VESKARO_ERROR_NULL_POINTER;
  if (offsets[0] < 0) return VESKARO_ERROR_BAD_OFFSETS;
  for (std::size_t i = 0; i < count; ++i) {
    if (offsets[i + 1] < offsets[i]) return VESKARO_ERROR_BAD_OFFSETS;
  }
  if (data == nullptr && offsets[count] != offsets[0]) return VESKARO_ERROR_NULL_POINTER;
  const auto textAt = [data, offsets](std::size_t i) {
    if (offsets[i + 1] == offsets[i]) return std::string_view();
    return std::string_view(data + offsets[i],
                            static_cast<std::size_t>(offsets[i + 1] - offsets[i]));
  };
  return CheckColumn(count, textAt, *columns);
}

}  // namespace

extern "C" {

const char* veskaro_status_message(veskaro_status status) {
  switch (status) {
    case VESKARO_OK: return "success";
    case VESKARO_ERROR_NULL_POINTER: return "a pointer the call needs is NULL";
    case VESKARO_ERROR_BAD_OFFSETS: return "offsets that are negative or go backwards";
    case VESKARO_ERROR_BAD_ARGUMENT: return "a value out of its range";
    case VESKARO_ERROR_UNKNOWN_FIELD: return "a field list names an unknown field";
    case VESKARO_ERROR_REPEATED_FIELD: return "a field list names a field twice";
    case VESKARO_ERROR_EMPTY_FIELD: return "a field list is empty or has an empty name";
    case VESKARO_ERROR_TOO_SMALL: return "the rows given hold fewer than the answer has";
    case VESKARO_ERROR_BAD_REQUEST: return "no number meets the request";
    case VESKARO_ERROR_OUT_OF_MEMORY: return "out of memory";
    case VESKARO_ERROR_INTERNAL: return "an internal fault of libveskaro";
    case VESKARO_ERROR_BAD_SIZE: return "a struct's size is less than its first release's";
  }
  return "unknown status";
}

const char* veskaro_type_name(veskaro_type type) { return WordOf(lookup::TField::type, type); }

const char* veskaro_sex_name(veskaro_sex sex) { return WordOf(lookup::TField::sex, sex); }

const char* veskaro_checksum_name(veskaro_checksum checksum) {
  return WordOf(lookup::TField::checksum, checksum);
}

const char* veskaro_reason_name(veskaro_reason reason) {
  return WordOf(lookup::TField::reason, reason);
}

const char* veskaro_dated_name(veskaro_dated dated) {
  return WordOf(lookup::TField::regionDated, dated);
}

const char* veskaro_field_name(veskaro_field field) {
  // The names are string literals, NUL-terminated.
  const std::string_view name = veskaro::FieldName(field);
  return name.empty() ? nullptr : name.data();
}

veskaro_status veskaro_check(const char* text, size_t size, veskaro_record* record) {
  if (record == nullptr || (text == nullptr && size != 0)) return VESKARO_ERROR_NULL_POINTER;
  if (!SizeIsSound(record->size, kRecordFirstEnd)) return VESKARO_ERROR_BAD_SIZE;
  return Guarded([&] {
    veskaro_record own{};
    veskaro::TChecker().Check(std::string_view(text, size), own);
    WriteText(ErrorText(own.error_byte), own.error, sizeof own.error);
    WriteGrown(&own, kRecordEnd, record, record->size, sizeof record->size);
    return VESKARO_OK;
  });
}

veskaro_status veskaro_format_birth_date(const veskaro_record* record, char out[11]) {
  if (record == nullptr || out == nullptr) return VESKARO_ERROR_NULL_POINTER;
  if (!SizeIsSound(record->size, kRecordFirstEnd)) {
    out[0] = '\0';
    return VESKARO_ERROR_BAD_SIZE;
  }
  if (!record->valid ||
      !ascidnum::IsValidDate(record->birth_year, record->birth_month, record->birth_day_of_month)) {
    out[0] = '\0';
    return VESKARO_ERROR_BAD_ARGUMENT;
  }
  const std::array<char, 10> date =
      lookup::BirthDate(record->birth_year, record->birth_month, record->birth_day_of_month);
  std::copy(date.begin(), date.end(), out);
  out[date.size()] = '\0';
  return VESKARO_OK;
}

veskaro_status veskaro_check_texts(const char* const* texts, const size_t* sizes, size_t count,
                                   const veskaro_columns* columns) {
  if (columns == nullptr || (count != 0 && (texts == nullptr || sizes == nullptr)))
    return VESKARO_ERROR_NULL_POINTER;
  for (std::size_t i = 0; i < count; ++i) {
    if (texts[i] == nullptr && sizes[i] != 0) return VESKARO_ERROR_NULL_POINTER;
  }
  const auto textAt = [texts, sizes](std::size_t i) {
    return texts[i] == nullptr ? std::string_view() : std::string_view(texts[i], sizes[i]);
  };
  return CheckColumn(count, textAt, *columns);
}

veskaro_status veskaro_check_buffer(const char* data, const int64_t* offsets, size_t count,
                                    const veskaro_columns* columns) {
  return CheckBuffer(data, offsets, count, columns);
}

veskaro_status veskaro_check_buffer32(const char* data, const int32_t* offsets, size_t count,
                                      const veskaro_columns* columns) {
  return CheckBuffer(data, offsets, count, columns);
}

size_t veskaro_error_message(int64_t error_byte, char* out, size_t out_size) {
  try {
    return WriteText(ErrorText(error_byte), out, out_size);
  } catch (...) {
    return WriteText({}, out, out_size);
  }
}

veskaro_status veskaro_parse_fields(const char* list, size_t size, veskaro_field_list* fields) {
  if (fields == nullptr || (list == nullptr && size != 0)) return VESKARO_ERROR_NULL_POINTER;
  if (!SizeIsSound(fields->size, kFieldListFirstEnd)) return VESKARO_ERROR_BAD_SIZE;
  veskaro_field_list own{};
  veskaro_status status =
      Guarded([&] { return veskaro::ParseFieldList(std::string_view(list, size), own); });
  // The caller's array holds as many fields as its size leaves room for after the members before.
  const std::size_t room =
      (fields->size - offsetof(veskaro_field_list, fields)) / sizeof own.fields[0];
  if (status == VESKARO_OK && own.count > room) status = VESKARO_ERROR_TOO_SMALL;
  fields->count = own.count;
  fields->bad_offset = own.bad_offset;
  fields->bad_size = own.bad_size;
  std::copy_n(own.fields, std::min(own.count, room), fields->fields);
  return status;
}

size_t veskaro_field_list_message(veskaro_status status, const char* list, size_t size,
                                  const veskaro_field_list* fields, char* out, size_t out_size) {
  if (fields == nullptr || (list == nullptr && size != 0) ||
      !SizeIsSound(fields->size, kFieldListFirstEnd))
    return WriteText({}, out, out_size);
  try {
    return WriteText(veskaro::FieldListMessage(status, std::string_view(list, size), *fields), out,
                     out_size);
  } catch (...) {
    return WriteText({}, out, out_size);
  }
}

veskaro_status veskaro_history(int32_t code, veskaro_history_row* rows, size_t row_size,
                               size_t capacity, size_t* count) {
  if (count == nullptr || (rows == nullptr && capacity != 0)) return VESKARO_ERROR_NULL_POINTER;
  if (code < 0 || code > 999999) return VESKARO_ERROR_BAD_ARGUMENT;
  if (capacity != 0 && !SizeIsSound(row_size, kHistoryRowFirstEnd)) return VESKARO_ERROR_BAD_SIZE;
  return Guarded([&] {
    const auto codeNumber = static_cast<std::uint32_t>(code);
    std::vector<veskaro_history_row> own(
        std::min(veskaro::HistoryRows(codeNumber, nullptr, 0), capacity));
    *count = veskaro::HistoryRows(codeNumber, own.data(), own.size());
    for (std::size_t i = 0; i < own.size(); ++i) {
      WriteGrown(&own[i], kHistoryRowEnd, reinterpret_cast<char*>(rows) + i * row_size, row_size,
                 0);
    }
    return *count > capacity ? VESKARO_ERROR_TOO_SMALL : VESKARO_OK;
  });
}

veskaro_status veskaro_generate(const veskaro_generate_request* request, char* numbers,
                                size_t count, char* error, size_t error_size) {
  WriteText({}, error, error_size);
  if (request == nullptr || (numbers == nullptr && count != 0)) return VESKARO_ERROR_NULL_POINTER;
  if (!SizeIsSound(request->size, kRequestFirstEnd)) return VESKARO_ERROR_BAD_SIZE;
  veskaro_generate_request own;
  if (!ReadGrown(*request, request->size, kRequestEnd, own)) {
    WriteText("the request has a member this library does not know", error, error_size);
    return VESKARO_ERROR_BAD_REQUEST;
  }
  return Guarded([&] {
    const std::string problem = veskaro::GenerateNumbers(own, numbers, count);
    WriteText(problem, error, error_size);
    return problem.empty() ? VESKARO_OK : VESKARO_ERROR_BAD_REQUEST;
  });
}

int32_t veskaro_day_of_date(int32_t year, int32_t month, int32_t day) {
  if (!ascidnum::IsValidDate(year, month, day)) return VESKARO_MISSING_INT;
  return ascidnum::DaysSince18991230(year, month, day);
}

const char* veskaro_version(void) { return VESKARO_LIBRARY_VERSION; }

uint64_t veskaro_version_number(void) { return VESKARO_VERSION_NUMBER; }

}  // extern "C"
