// The batch check of one line: what a line is, as the record that the batch writes for it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ascidnum.h"
#include "history_lookup.h"
#include "region_names.h"

namespace cli {

// What the batch finds out about one input line.
struct TBatchRecord {
  std::string_view line;      // the line's bytes, without its line end
  std::string error;          // why the line is no text, e.g. "invalid UTF-8 at byte 3"; else empty
  std::u16string text;        // the line as UTF-16 text, when it is text
  bool valid = false;         // the line is a well-formed identity number
  ascidnum::TIDNumInfo info;  // its fields, when valid
  std::optional<TRegionName> region;     // when valid: the table's place name of its code, if any
  lookup::TRegionHistory regionHistory;  // when valid (only then set): the code at birth and now
  std::string_view
      reason;  // when not valid: "encoding", "length", "characters", "date" or "checksum"
  char expectedCheck = 0;  // when the reason is "checksum": the check character that would be right
};

// Judges one line into record, overwriting it but keeping its storage for the next line: decodes
// the line as UTF-8 and, when it is text, runs the parser on it and looks the region code up in
// the table's names and, as at the birth month and now, in the region history. After
// JudgeLine("110101194912310024", regionNames, record), record.valid == true. An invalid line gets
// the reason of the first test it fails, in this order: encoding (not UTF-8), then the parser's own
// order: length, characters, date, checksum.
void JudgeLine(std::string_view line, const TRegionNames& regionNames, TBatchRecord& record);

// The reasons whose names the record of a long line needs as well.
inline constexpr std::string_view kReasonEncoding = "encoding";
inline constexpr std::string_view kReasonLength = "length";

// The error of a line whose byte at offset (from 0) starts no UTF-8 sequence.
// InvalidUtf8Error(2) == "invalid UTF-8 at byte 3".
std::string InvalidUtf8Error(std::size_t offset);

// No line longer than this many bytes can be a number, whatever its characters: 18 UTF-16 code
// units take at most 54 bytes of UTF-8.
inline constexpr std::size_t kLongestPossibleNumber = 54;

}  // namespace cli
