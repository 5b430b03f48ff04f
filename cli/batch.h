// The batch check: one record per input line, written as a JSON line or as tab-separated columns.
#pragma once

#include <string>
#include <string_view>

#include "ascidnum.h"
#include "lookup.h"

namespace cli {

// What the batch finds out about one input line.
struct TBatchRecord {
  std::string_view line;      // the line's bytes, without its line end
  std::string error;          // why the line is no text, e.g. "invalid UTF-8 at byte 3"; else empty
  std::u16string text;        // the line as UTF-16 text, when it is text
  bool valid = false;         // the line is a well-formed identity number
  ascidnum::TIDNumInfo info;  // its fields, when valid
  bool regionFound = false;   // when valid: the table has its region code
  std::string region;         // then the UTF-8 place name of that code
  std::string_view
      reason;  // when not valid: "encoding", "length", "characters", "date" or "checksum"
  char expectedCheck = 0;  // when the reason is "checksum": the check character that would be right
};

// Judges one line into record, overwriting it but keeping its storage for the next line: decodes
// the line as UTF-8 and, when it is text, runs the parser on it and looks the region code up in
// table. After JudgeLine("110101194912310024", table, record), record.valid == true. An invalid
// line gets the reason of the first test it fails, in this order: encoding (not UTF-8), then the
// parser's own order: length, characters, date, checksum.
void JudgeLine(std::string_view line, const lookup::TLineHolder& table, TBatchRecord& record);

// Appends bytes as a JSON string with its quotes. Control characters (U+0000 to U+001F, U+007F to
// U+009F), the quote and the backslash are escaped; other UTF-8 is copied; each byte that starts no
// UTF-8 sequence becomes U+FFFD. AppendJsonString(out, "a\tb") appends "\"a\\tb\"".
void AppendJsonString(std::string& out, std::string_view bytes);

// Appends bytes as one TSV cell that a TAB or line break inside cannot split: the backslash, TAB,
// CR and LF become \\ \t \r \n, every other byte of a control character and every byte that starts
// no UTF-8 sequence becomes \xHH; other UTF-8 is copied. AppendTsvCell(out, "a\tb\xFF") appends
// "a\\tb\\xFF".
void AppendTsvCell(std::string& out, std::string_view bytes);

// Appends the record as one JSON object and an LF, for example
// {"text":"110101000101120","valid":true,"type":"idnum15","region_code":"110101","region":"北京市东城区",
//  "birth_date":"1900-01-01","birth_day":2,"sex":"female","checksum":"none","upgraded":"110101190001011201"}
// or {"text":"110105194912310021","valid":false,"reason":"checksum","expected_check":"X"}.
void AppendJsonRecord(std::string& out, const TBatchRecord& record);

// The header line of the TSV output, LF included; its columns are those of AppendTsvRecord.
std::string_view TsvHeader() noexcept;

// Appends the record as one TSV line and an LF: text, valid, type, region_code, region,
// birth_date, birth_day, sex, checksum, upgraded, error, reason, expected_check; cells that do not
// apply are empty.
void AppendTsvRecord(std::string& out, const TBatchRecord& record);

// The record of a line too long to be a number (over kLongestPossibleNumber bytes), written while
// its bytes arrive, so that the line is never held whole: Begin, Append the bytes in pieces, End.
// The output is that of AppendJsonRecord or AppendTsvRecord for the whole line.
class TLongLineRecord {
 public:
  // Starts the record of a new line: JSON when json, else TSV.
  void Begin(std::string& out, bool json);

  // Appends the next bytes of the line and returns how many it used: all of them when lineEnds,
  // else all but an unfinished UTF-8 sequence at their end (at most 3 bytes), which must come
  // again at the start of the next piece.
  std::size_t Append(std::string& out, std::string_view bytes, bool lineEnds);

  // Ends the record. cutShort: a read error ended the line before its end, which the record says.
  void End(std::string& out, bool cutShort);

  // Why the bytes so far are no text, as TBatchRecord::error for a whole line; empty while they
  // are.
  const std::string& Error() const noexcept { return utf8Error_; }

 private:
  bool json_ = false;
  std::size_t length_ = 0;  // bytes of the line so far
  std::string utf8Error_;
  std::u16string decoded_;  // scratch for the UTF-8 test of each piece
  TBatchRecord record_;
};

// No line longer than this many bytes can be a number, whatever its characters: 18 UTF-16 code
// units take at most 54 bytes of UTF-8. TLongLineRecord is for such lines only.
inline constexpr std::size_t kLongestPossibleNumber = 54;

}  // namespace cli
