// The functions that the browser binding calls in the WebAssembly module, beside those of
// veskaro.h: the command-line tool's own writers of records, lookup lines, history and test
// numbers, so that the package and the page answer with the tool's bytes. Each answer is kept in
// one buffer of this module until the next call that answers; the caller copies it out.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "batch_run.h"
#include "generate.h"
#include "history.h"
#include "lookup.h"
#include "record_fields.h"
#include "record_output.h"
#include "veskaro.h"

#define WEB_EXPORT extern "C" __attribute__((used, visibility("default")))
#define WEB_IMPORT(name) __attribute__((import_module("env"), import_name(name)))

// What the page's batch reads and writes: the caller's functions, for the input of one run and
// its output (and messages), so that no input is held whole in the module's memory.
extern "C" {
WEB_IMPORT("web_input_read") std::int32_t web_input_read(char* buffer, std::size_t size);
WEB_IMPORT("web_output_write")
std::int32_t web_output_write(std::int32_t stream, const char* bytes, std::size_t size);
}

namespace {

// The last answer, until the next call.
std::string& Answer() {
  static std::string answer;
  return answer;
}

// Gives the answer's bytes and their count.
const char* Give(std::string text, std::size_t* size) {
  Answer() = std::move(text);
  *size = Answer().size();
  return Answer().data();
}

class TCallerInput : public cli::TInput {
 public:
  cli::TReadResult Read(char* buffer, std::size_t size) override {
    const std::int32_t count = web_input_read(buffer, size);
    if (count < 0) return {0, -count};
    return {static_cast<std::size_t>(count), 0};
  }
  bool WouldWait() override { return false; }
};

class TCallerSink : public cli::TSink {
 public:
  explicit TCallerSink(std::int32_t stream) : stream_(stream) {}
  int Write(std::string_view bytes) override {
    return web_output_write(stream_, bytes.data(), bytes.size());
  }

 private:
  std::int32_t stream_;
};

}  // namespace

// ---- The record's fields, from the core's table, and where veskaro_columns holds each ---------

namespace {

// How veskaro_columns holds a field's elements.
enum class TStorage : std::uint8_t {
  none,       // no array: the text field, which the caller has
  byte,       // uint8_t: a boolean 0 or 1, or a word's number
  int32,      // int32_t, VESKARO_MISSING_INT for none
  string,     // veskaro_string into the module's tables, data 0 for none
  date,       // three int32_t arrays one after the other in the struct: year, month, day
  chars18,    // 18 bytes a text, all NUL for none
  errorByte,  // int64_t: the byte of "invalid UTF-8 at byte N", 0 for none
  character,  // char, 0 for none
};

struct TColumnPlace {
  TStorage storage;
  std::size_t member;  // offsetof(veskaro_columns, the field's first array)
};

TColumnPlace PlaceOf(veskaro_field field) noexcept {
  switch (field) {
    case VESKARO_FIELD_TEXT: return {TStorage::none, 0};
    case VESKARO_FIELD_VALID: return {TStorage::byte, offsetof(veskaro_columns, valid)};
    case VESKARO_FIELD_TYPE: return {TStorage::byte, offsetof(veskaro_columns, type)};
    case VESKARO_FIELD_REGION_CODE:
      return {TStorage::int32, offsetof(veskaro_columns, region_code)};
    case VESKARO_FIELD_REGION: return {TStorage::string, offsetof(veskaro_columns, region)};
    case VESKARO_FIELD_BIRTH_DATE: return {TStorage::date, offsetof(veskaro_columns, birth_year)};
    case VESKARO_FIELD_BIRTH_DAY: return {TStorage::int32, offsetof(veskaro_columns, birth_day)};
    case VESKARO_FIELD_SEX: return {TStorage::byte, offsetof(veskaro_columns, sex)};
    case VESKARO_FIELD_CHECKSUM: return {TStorage::byte, offsetof(veskaro_columns, checksum)};
    case VESKARO_FIELD_UPGRADED: return {TStorage::chars18, offsetof(veskaro_columns, upgraded)};
    case VESKARO_FIELD_ERROR: return {TStorage::errorByte, offsetof(veskaro_columns, error_byte)};
    case VESKARO_FIELD_REASON: return {TStorage::byte, offsetof(veskaro_columns, reason)};
    case VESKARO_FIELD_EXPECTED_CHECK:
      return {TStorage::character, offsetof(veskaro_columns, expected_check)};
    case VESKARO_FIELD_REGION_AT_BIRTH:
      return {TStorage::string, offsetof(veskaro_columns, region_at_birth)};
    case VESKARO_FIELD_REGION_DATED:
      return {TStorage::byte, offsetof(veskaro_columns, region_dated)};
    case VESKARO_FIELD_REGION_NOW: return {TStorage::string, offsetof(veskaro_columns, region_now)};
  }
  return {TStorage::none, 0};
}

// Where veskaro_record holds field, as PlaceOf's storage reads it there: the error as its text,
// the upgraded form NUL-terminated, the words as enumerations whose first byte is the value.
std::size_t RecordMemberOf(veskaro_field field) noexcept {
  switch (field) {
    case VESKARO_FIELD_TEXT: return offsetof(veskaro_record, text);
    case VESKARO_FIELD_VALID: return offsetof(veskaro_record, valid);
    case VESKARO_FIELD_TYPE: return offsetof(veskaro_record, type);
    case VESKARO_FIELD_REGION_CODE: return offsetof(veskaro_record, region_code);
    case VESKARO_FIELD_REGION: return offsetof(veskaro_record, region);
    case VESKARO_FIELD_BIRTH_DATE: return offsetof(veskaro_record, birth_year);
    case VESKARO_FIELD_BIRTH_DAY: return offsetof(veskaro_record, birth_day);
    case VESKARO_FIELD_SEX: return offsetof(veskaro_record, sex);
    case VESKARO_FIELD_CHECKSUM: return offsetof(veskaro_record, checksum);
    case VESKARO_FIELD_UPGRADED: return offsetof(veskaro_record, upgraded);
    case VESKARO_FIELD_ERROR: return offsetof(veskaro_record, error);
    case VESKARO_FIELD_REASON: return offsetof(veskaro_record, reason);
    case VESKARO_FIELD_EXPECTED_CHECK: return offsetof(veskaro_record, expected_check);
    case VESKARO_FIELD_REGION_AT_BIRTH: return offsetof(veskaro_record, region_at_birth);
    case VESKARO_FIELD_REGION_DATED: return offsetof(veskaro_record, region_dated);
    case VESKARO_FIELD_REGION_NOW: return offsetof(veskaro_record, region_now);
  }
  return 0;
}

static_assert(sizeof(veskaro_type) == 4 && sizeof(veskaro_sex) == 4 &&
                  sizeof(veskaro_checksum) == 4 && sizeof(veskaro_reason) == 4 &&
                  sizeof(veskaro_dated) == 4 && sizeof(veskaro_record::valid) == 1,
              "the words of the record are read by their first byte");

// The record of the size bytes at text, kept until the next check.
const veskaro_record& CheckedRecord(const char* text, std::size_t size) {
  static veskaro_record record{};
  record.size = sizeof record;
  veskaro_check(text, size, &record);
  return record;
}

}  // namespace

// How many fields the record has.
WEB_EXPORT std::size_t web_field_count() { return lookup::kFieldCount; }

// Field (from 0) as the core's table has it: its kind (lookup::TFieldKind), whether a valid
// number without its value writes JSON null (1) or no member (0), how many words it has, and how
// and where veskaro_columns holds it (TStorage and the member's offset), and where veskaro_record
// holds it (the member's offset).
WEB_EXPORT void web_field_row(std::size_t field, std::uint32_t* out) {
  const lookup::TFieldRow& row = lookup::kFieldTable[field];
  const TColumnPlace place = PlaceOf(static_cast<veskaro_field>(field));
  out[0] = static_cast<std::uint32_t>(row.kind);
  out[1] = row.noValue == lookup::TNoValue::null ? 1 : 0;
  out[2] = static_cast<std::uint32_t>(row.wordCount);
  out[3] = static_cast<std::uint32_t>(place.storage);
  out[4] = static_cast<std::uint32_t>(place.member);
  out[5] = static_cast<std::uint32_t>(RecordMemberOf(static_cast<veskaro_field>(field)));
}

// The name of field, or its word of value (from 1) when value is not 0: bytes and *size.
WEB_EXPORT const char* web_field_word(std::size_t field, std::size_t value, std::size_t* size) {
  const lookup::TFieldRow& row = lookup::kFieldTable[field];
  const std::string_view word = value == 0 ? row.name : row.words[value - 1];
  *size = word.size();
  return word.data();
}

// sizeof(veskaro_columns), which its size member must hold.
WEB_EXPORT std::size_t web_columns_size() { return sizeof(veskaro_columns); }

// Reads the comma-separated field names at list into fields (one byte each, *count of them):
// 0, or the status of a list the library refuses, with its message in *message and
// *message_size.
WEB_EXPORT std::int32_t web_read_fields(const char* list, std::size_t size, std::uint8_t* fields,
                                        std::size_t* count, const char** message,
                                        std::size_t* message_size) {
  veskaro_field_list parsed{};
  parsed.size = sizeof parsed;
  const veskaro_status status = veskaro_parse_fields(list, size, &parsed);
  if (status != VESKARO_OK) {
    std::string text(veskaro_field_list_message(status, list, size, &parsed, nullptr, 0), '\0');
    veskaro_field_list_message(status, list, size, &parsed, text.data(), text.size() + 1);
    *message = Give(std::move(text), message_size);
    return status;
  }
  *count = parsed.count;
  for (std::size_t i = 0; i < parsed.count; ++i)
    fields[i] = static_cast<std::uint8_t>(parsed.fields[i]);
  return 0;
}

// Memory for the caller's bytes: the texts in, the column arrays out.
WEB_EXPORT void* web_alloc(std::size_t size) { return ::operator new(size, std::nothrow); }
WEB_EXPORT void web_free(void* memory) { ::operator delete(memory); }

// The library's record of the size bytes at text, which stays until the next check: the caller
// reads its members where web_field_row says.
WEB_EXPORT const veskaro_record* web_check(const char* text, std::size_t size) {
  return &CheckedRecord(text, size);
}

// 1 when the size bytes at text are a valid number, else 0: the record's valid alone, which the
// library's columns give without looking the region code up.
WEB_EXPORT std::int32_t web_is_valid(const char* text, std::size_t size) {
  std::uint8_t valid = 0;
  const std::int32_t offsets[] = {0, static_cast<std::int32_t>(size)};
  veskaro_columns columns{};
  columns.size = sizeof columns;
  columns.valid = &valid;
  veskaro_check_buffer32(text, offsets, 1, &columns);
  return valid;
}

// The window's result lines for the size UTF-16 code units at text, each line ended by an LF,
// as UTF-16.
WEB_EXPORT const char16_t* web_look_up(const char16_t* text, std::size_t size,
                                       std::size_t* out_size) {
  static std::u16string lines;
  lines.clear();
  for (const std::u16string& line :
       lookup::LookUp(std::u16string_view(text, size), lookup::BuiltInTable())) {
    lines += line;
    lines += u'\n';
  }
  *out_size = lines.size();
  return lines.data();
}

// The lines of `tovrand-lookup --history CODE` for the size UTF-16 code units at text (six digits
// or a number); *known 1 when the code is in a list, -1 when the text is no CODE.
WEB_EXPORT const char* web_history(const char16_t* text, std::size_t size, std::int32_t* known,
                                   std::size_t* out_size) {
  const auto code = cli::HistoryCode(std::u16string_view(text, size));
  std::string out;
  *known = !code ? -1 : cli::AppendHistory(out, *code) ? 1 : 0;
  return Give(std::move(out), out_size);
}

// The numbers of `tovrand-lookup --generate COUNT` with the options given as text (size 0 for
// one not given, as the command line leaves it out), one a line; today and random_seed stand for
// a missing end of the births and a missing seed. *status 0 and the numbers, or 1 and the
// message, for options that the command line refuses or a request no number can meet.
WEB_EXPORT const char* web_generate(const char* count, std::size_t count_size, const char* region,
                                    std::size_t region_size, const char* born,
                                    std::size_t born_size, const char* sex, std::size_t sex_size,
                                    const char* seed, std::size_t seed_size, std::int32_t today,
                                    std::uint32_t random_seed_high, std::uint32_t random_seed_low,
                                    std::int32_t* status, std::size_t* out_size) {
  *status = 1;
  cli::TGenerateOptions options;
  const auto refuse = [&](std::string message) { return Give(std::move(message), out_size); };
  const auto countValue = cli::CountOption(std::string_view(count, count_size));
  if (!countValue) return refuse("count: not a whole number from 0 to 1000000000");
  options.count = *countValue;
  if (region_size > 0) {
    options.region = cli::RegionOption(std::string_view(region, region_size));
    if (!options.region) return refuse("region: not a code of 6, 4 or 2 digits");
  }
  if (born_size > 0) {
    const auto range = cli::BornOption(std::string_view(born, born_size));
    if (!range) return refuse("born: not a DATE, FROM..TO, FROM.. or ..TO (YYYY-MM-DD)");
    options.bornFrom = range->from;
    options.bornTo = range->to;
  }
  if (sex_size > 0) {
    options.sex = cli::SexOption(std::string_view(sex, sex_size));
    if (!options.sex) return refuse("sex: not male or female");
  }
  if (seed_size > 0) {
    options.seed = cli::SeedOption(std::string_view(seed, seed_size));
    if (!options.seed) return refuse("seed: not a whole number from 0 to 18446744073709551615");
  }
  const std::uint64_t randomSeed = std::uint64_t{random_seed_high} << 32 | random_seed_low;
  const lookup::TTestNumberRequest request = cli::RequestOf(options, today, randomSeed);
  if (const auto error = cli::GenerateError(options, request)) return refuse(*error);
  std::string numbers;
  struct TStringSink : cli::TSink {
    std::string* out;
    int Write(std::string_view bytes) override {
      out->append(bytes);
      return 0;
    }
  } sink;
  sink.out = &numbers;
  struct TNoSink : cli::TSink {
    int Write(std::string_view) override { return 0; }
  } noSink;
  *status = cli::RunGenerate(request, options.count, sink, noSink) == cli::kExitOk ? 0 : 1;
  return Give(std::move(numbers), out_size);
}

// One run of `tovrand-lookup --batch` over the caller's input (web_input_read) to its output
// (web_output_write stream 1, messages stream 2): TSV or JSON, with or without the header, with
// the comma-separated fields of fields (size 0 for all). Returns the run's exit status; 2 and a
// message on stream 2 for a field list that the command line refuses.
WEB_EXPORT std::int32_t web_batch(std::int32_t json, std::int32_t header, const char* fields,
                                  std::size_t fields_size) {
  TCallerSink out(1);
  TCallerSink err(2);
  cli::TBatchOptions options;
  options.json = json != 0;
  options.header = header != 0;
  options.progress = false;
  if (fields_size > 0) {
    cli::TFieldListReading reading = cli::ReadFieldList(std::string_view(fields, fields_size));
    if (!reading.error.empty()) {
      cli::TMessages(err).WriteMessage(reading.error);
      return cli::kExitUsageOrRead;
    }
    options.fields = std::move(reading.fields);
  }
  cli::TBatchRun run(options, lookup::BuiltInTable(), out, err);
  TCallerInput in;
  run.CheckOnThisThread(in, "<input>");
  return run.Finish();
}
