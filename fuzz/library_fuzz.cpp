// Fuzzes libveskaro's C interface. The input, cut at LF, is a column of texts: the three column
// calls answer as the one-number call does for each text, and each record holds together (a
// valid record has every field of a valid number and they agree with its digits, an invalid one
// none of them and its reason's). The whole input, as a field list, is taken or refused with the
// name at fault inside it.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "VeskaroColumns.h"
#include "fuzz_support.h"
#include "veskaro.h"

namespace {

using fuzz::Expect;

// The value of count ASCII digits at text.
std::int32_t DigitsValue(const char* text, std::size_t count) {
  std::int32_t value = 0;
  // Callers pass only characters of a valid record's text, and at most six at a time, so each is a
  // digit and the sum fits.
  for (std::size_t i = 0; i < count; ++i) value = value * 10 + (text[i] - '0');
  return value;
}

void CheckRecord(const veskaro_record& record) {
  const std::string_view text(record.text.data, record.text.size);
  // valid is compared with 1 itself, so any other nonzero value also breaks the property.
  Expect((record.reason == VESKARO_REASON_MISSING) == (record.valid == 1),
         "a record has a reason exactly when it is invalid");
  Expect((record.error_byte != 0) == (record.reason == VESKARO_REASON_ENCODING),
         "an error byte exactly for bytes that are not UTF-8");
  // The offset may equal the text's size; it is never past it.
  Expect(record.error_byte >= 0 && static_cast<std::size_t>(record.error_byte) <= text.size(),
         "the error byte lies in the text");
  Expect((record.expected_check != 0) == (record.reason == VESKARO_REASON_CHECKSUM),
         "an expected check character exactly for a wrong one");
  Expect((record.region_dated == VESKARO_DATED_MISSING) == (record.region_at_birth.data == nullptr),
         "a name at birth exactly with its dated status");
  // An invalid record stops here because the digit readings below assume a well-formed number.
  if (!record.valid) {
    Expect(record.type == VESKARO_TYPE_MISSING && record.region_code == VESKARO_MISSING_INT &&
               record.birth_day == VESKARO_MISSING_INT && record.region.data == nullptr &&
               record.region_now.data == nullptr && record.upgraded[0] == '\0',
           "an invalid record has none of a valid number's fields");
    return;
  }
  const bool is18 = record.type == VESKARO_TYPE_IDNUM18;
  Expect(text.size() == (is18 ? 18u : 15u), "a valid number has 15 or 18 characters");
  Expect(record.region_code == DigitsValue(text.data(), 6), "the region code is digits 1 to 6");
  // An 18-character number holds a four-digit year at offset 6 and a 15-character one a two-digit
  // year plus 1900. For example, 15-character 110101800101001 gives 1980, month 01 at offset 8 and
  // day 01 at offset 10.
  const std::int32_t year =
      is18 ? DigitsValue(text.data() + 6, 4) : 1900 + DigitsValue(text.data() + 6, 2);
  const std::size_t monthAt = is18 ? 10 : 8;
  Expect(record.birth_year == year && record.birth_month == DigitsValue(text.data() + monthAt, 2) &&
             record.birth_day_of_month == DigitsValue(text.data() + monthAt + 2, 2),
         "the birth date is the number's digits");
  Expect(
      record.birth_day == veskaro_day_of_date(year, record.birth_month, record.birth_day_of_month),
      "birth_day counts the days of the birth date");
  // The sex digit is the 17th character of an 18-character number and the last of a 15-character
  // one.
  const char sexDigit = text[is18 ? 16 : 14];
  Expect(record.sex == ((sexDigit - '0') % 2 == 1 ? VESKARO_SEX_MALE : VESKARO_SEX_FEMALE),
         "the sex is the parity of the sex digit");
  Expect(record.checksum == (is18 ? VESKARO_CHECKSUM_CORRECT : VESKARO_CHECKSUM_NONE),
         "an 18-character number's check character is right, a 15-character one has none");
  // record.upgraded is a NUL-terminated 18-character form for a 15-character number and empty for
  // an 18-character one.
  Expect(std::strlen(record.upgraded) == (is18 ? 0u : 18u), "only a 15-character number upgrades");
  if (!is18) {
    veskaro_record upgraded{};
    upgraded.size = sizeof upgraded;
    // The status of this call is not checked; the property rests only on the fields it fills.
    veskaro_check(record.upgraded, 18, &upgraded);
    Expect(upgraded.valid && upgraded.birth_day == record.birth_day,
           "the upgraded form is a valid number of the same birth");
  }
}

// True when the column's row i holds what record holds.
bool RowIsRecord(const veskaro_columns& columns, std::size_t i, const veskaro_record& record) {
  // Strings are compared by pointer and size, so a row must point at the same storage as the
  // one-number call, not merely equal bytes.
  const auto same = [](veskaro_string a, veskaro_string b) {
    return a.data == b.data && a.size == b.size;
  };
  return columns.valid[i] == record.valid && columns.type[i] == record.type &&
         columns.region_code[i] == record.region_code && same(columns.region[i], record.region) &&
         columns.birth_year[i] == record.birth_year &&
         columns.birth_month[i] == record.birth_month &&
         columns.birth_day_of_month[i] == record.birth_day_of_month &&
         columns.birth_day[i] == record.birth_day && columns.sex[i] == record.sex &&
         columns.checksum[i] == record.checksum &&
         std::memcmp(columns.upgraded + 18 * i, record.upgraded, 18) == 0 &&
         columns.error_byte[i] == record.error_byte && columns.reason[i] == record.reason &&
         columns.expected_check[i] == record.expected_check &&
         same(columns.region_at_birth[i], record.region_at_birth) &&
         columns.region_dated[i] == record.region_dated &&
         same(columns.region_now[i], record.region_now);
}

void CheckFieldList(std::string_view list) {
  veskaro_field_list fields{};
  fields.size = sizeof fields;
  const veskaro_status status = veskaro_parse_fields(list.data(), list.size(), &fields);
  char message[64];
  const std::size_t length = veskaro_field_list_message(status, list.data(), list.size(), &fields,
                                                        message, sizeof message);
  // length is the full message length. The buffer keeps at most 63 characters plus the terminator,
  // as snprintf does.
  Expect(std::strlen(message) == std::min(length, sizeof message - 1),
         "the message is cut as snprintf cuts");
  if (status != VESKARO_OK) {
    // On refusal, the span at fault must lie within the list, checked by end offset.
    Expect(fields.bad_offset + fields.bad_size <= list.size(),
           "the name at fault lies in the list");
    return;
  }
  std::string joined;
  for (std::size_t i = 0; i < fields.count; ++i)
    joined += (i == 0 ? "" : ",") + std::string(veskaro_field_name(fields.fields[i]));
  // Names taken and joined with commas must reproduce the list byte for byte. Any spacing, case or
  // order the parser accepted but did not keep breaks this.
  Expect(joined == list, "a list taken is its names");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = fuzz::BytesOf(data, size);
  std::vector<const char*> texts;
  std::vector<std::size_t> sizes;
  std::vector<std::int64_t> offsets = {0};
  // The test is <= so that an empty input, or one ending in LF, still yields a final empty text.
  // For "ab\ncd" the texts are "ab" and "cd" and the offsets are {0,2,3,5,6}.
  for (std::size_t start = 0; start <= input.size();) {
    // find gives npos once no LF is left, and min turns that into the input's end.
    const std::size_t end = std::min(input.find('\n', start), input.size());
    // An empty text is a text of no bytes, which a NULL pointer is not: that is a missing text.
    texts.push_back(end == start ? "" : input.data() + start);
    sizes.push_back(end - start);
    offsets.push_back(static_cast<std::int64_t>(end));
    // Each text adds its own end and the next text's start. The last start lies one past the
    // input, beyond the bufferCount texts handed to the buffer calls.
    offsets.push_back(static_cast<std::int64_t>(end + 1));
    start = end + 1;
  }
  // Every other text of the buffer is the LF between two texts, which the column skips.
  const std::size_t count = texts.size();
  std::vector<std::int32_t> offsets32(offsets.begin(), offsets.end());
  // The buffer columns get a row for each text and each separator between texts. For "ab\ncd", the
  // three buffer texts are "ab", "\n" and "cd".
  testsupport::TColumns fromTexts(count), fromBuffer(2 * count), fromBuffer32(2 * count);
  const veskaro_columns textsColumns = fromTexts.Pointers();
  const veskaro_columns bufferColumns = fromBuffer.Pointers();
  const veskaro_columns buffer32Columns = fromBuffer32.Pointers();
  const std::size_t bufferCount = 2 * count - 1;
  Expect(veskaro_check_texts(texts.data(), sizes.data(), count, &textsColumns) == VESKARO_OK &&
             veskaro_check_buffer(input.data(), offsets.data(), bufferCount, &bufferColumns) ==
                 VESKARO_OK &&
             veskaro_check_buffer32(input.data(), offsets32.data(), bufferCount,
                                    &buffer32Columns) == VESKARO_OK,
         "the column calls take sound columns");
  for (std::size_t i = 0; i < count; ++i) {
    veskaro_record record{};
    record.size = sizeof record;
    // Row i of the text columns and row 2i of each buffer column hold the same text, because the
    // odd buffer rows are the separators.
    Expect(veskaro_check(texts[i], sizes[i], &record) == VESKARO_OK, "a text is checked");
    CheckRecord(record);
    Expect(RowIsRecord(textsColumns, i, record) && RowIsRecord(bufferColumns, 2 * i, record) &&
               RowIsRecord(buffer32Columns, 2 * i, record),
           "the columns answer as the one-number call");
  }
  // The whole input, LFs included, is also parsed as one field list.
  CheckFieldList(input);
  return 0;
}
