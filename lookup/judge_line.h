// The judgment of one line of a batch: what a line of bytes is, as the record that the batch
// writes for it. No state and no allocation per line for an ASCII line, so that many threads may
// judge lines at once, each into a record of its own.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ascidnum.h"
#include "history_lookup.h"
#include "record_fields.h"
#include "region_names.h"

namespace lookup {

// What the judgment finds out about one line: the parser's reading and the values the record's
// fields are written from.
struct TLineRecord {
  std::string_view line;             // the line's bytes, without its line end: the field text
  TReason reason = TReason::length;  // why the line is no valid number; TReason::none when it is
  std::string error;  // why the line is no text, e.g. "invalid UTF-8 at byte 3"; else empty
  // The parser's reading of the text: the number's parts when valid, the expected check
  // character for reason checksum; reset for reason encoding.
  ascidnum::TIDNumReading reading;
  std::uint32_t regionCode = 0;       // when valid: characters 1 to 6 as a number, 110101
  std::int32_t birthDay = 0;          // when valid: whole days since 1899-12-30, negative before it
  std::optional<TRegionName> region;  // when valid: the table's place name of its code, if any
  TRegionHistory regionHistory;       // when valid (only then set): the code at birth and now
  // The storage of a line's decoding to UTF-16, when it is text but not plain ASCII (an ASCII
  // line is judged from its bytes), kept for the next line.
  std::u16string utf16;

  bool Valid() const noexcept { return reason == TReason::none; }
};

// Judges one line into record, overwriting it but keeping its storage for the next line: reads
// an ASCII line as it stands and decodes any other as UTF-8, and when it is text runs the parser
// on it and looks the region code up in the table's names and, as at the birth month and now, in
// the region history. After JudgeLine("110101194912310024", regionNames, record), record.Valid().
// An invalid line gets the reason of the first test it fails, in this order: encoding (not
// UTF-8), then the parser's own order: length, characters, date, checksum. A lookup left out by
// lookups leaves its member of the record empty.
void JudgeLine(std::string_view line, const TRegionNames& regionNames, TLineRecord& record,
               TRegionLookups lookups = {});

// The error of a line whose byte at offset (from 0) starts no UTF-8 sequence.
// InvalidUtf8Error(2) == "invalid UTF-8 at byte 3".
std::string InvalidUtf8Error(std::size_t offset);

// No line longer than this many bytes can be a number, whatever its characters: 18 UTF-16 code
// units take at most 54 bytes of UTF-8.
inline constexpr std::size_t kLongestPossibleNumber = 54;

// A birth date as YYYY-MM-DD, for a year of 1 to 9999. BirthDate(1900, 2, 28) holds "1900-02-28".
std::array<char, 10> BirthDate(int year, int month, int day) noexcept;

// The 18-character form of a valid 15-character number (15 ASCII digits, which the caller has
// tested): "19" put before the year, the check character appended.
// Upgraded("110101000101120") holds "110101190001011201".
std::array<char, 18> Upgraded(std::string_view number15) noexcept;

// The expected check character of a record whose reason is checksum, as a text of one character;
// empty for every other record. ExpectedCheck(record) == "X" for 110105194912310021.
std::string_view ExpectedCheck(const TLineRecord& record) noexcept;

}  // namespace lookup
