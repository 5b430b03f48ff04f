// The batch check: one record per input line, written as a JSON line or as tab-separated columns.
#pragma once

#include <string>
#include <string_view>

#include "ascidnum.h"
#include "lookup.h"

namespace cli {

// What the batch finds out about one input line.
struct TBatchRecord {
  std::string_view line;         // the line's bytes, without its line end
  std::string error;             // why the line is no text, e.g. "invalid UTF-8 at byte 3"; else empty
  std::u16string text;           // the line as UTF-16 text, when it is text
  bool valid = false;            // the line is a well-formed identity number
  ascidnum::TIDNumInfo info;     // its fields, when valid
  bool regionFound = false;      // when valid: the table has its region code
  std::string region;            // then the UTF-8 place name of that code
};

// Judges one line into record, overwriting it but keeping its storage for the next line: decodes
// the line as UTF-8 and, when it is text, runs the parser on it and looks the region code up in
// table. After JudgeLine("110101194912310024", table, record), record.valid == true.
void JudgeLine(std::string_view line, const lookup::TLineHolder& table, TBatchRecord& record);

// Appends bytes as a JSON string with its quotes. Control characters (U+0000 to U+001F, U+007F to
// U+009F), the quote and the backslash are escaped; other UTF-8 is copied; each byte that starts no
// UTF-8 sequence becomes U+FFFD. AppendJsonString(out, "a\tb") appends "\"a\\tb\"".
void AppendJsonString(std::string& out, std::string_view bytes);

// Appends bytes as one TSV cell that a TAB or line break inside cannot split: the backslash, TAB,
// CR and LF become \\ \t \r \n, every other byte of a control character and every byte that starts
// no UTF-8 sequence becomes \xHH; other UTF-8 is copied. AppendTsvCell(out, "a\tb\xFF") appends "a\\tb\\xFF".
void AppendTsvCell(std::string& out, std::string_view bytes);

// Appends the record as one JSON object and an LF, for example
// {"text":"110101000101120","valid":true,"type":"idnum15","region_code":"110101","region":"北京市东城区",
//  "birth_date":"1900-01-01","birth_day":2,"sex":"female","checksum":"none","upgraded":"110101190001011201"}
void AppendJsonRecord(std::string& out, const TBatchRecord& record);

// The header line of the TSV output, LF included; its columns are those of AppendTsvRecord.
std::string_view TsvHeader() noexcept;

// Appends the record as one TSV line and an LF: text, valid, type, region_code, region,
// birth_date, birth_day, sex, checksum, upgraded, error; cells that do not apply are empty.
void AppendTsvRecord(std::string& out, const TBatchRecord& record);

}  // namespace cli
