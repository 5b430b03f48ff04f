// How a batch record is written: its fields, listed once in order, give the TSV columns and the
// JSON members alike. A field that does not apply to a record has an empty TSV cell and no JSON
// member.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "judge_line.h"

namespace cli {

// The names of the record's fields in their order: the TSV columns and the JSON keys.
// RecordFieldNames().front() == "text".
std::vector<std::string_view> RecordFieldNames();

// The header line of the TSV output, LF included: the field names, TAB-separated.
std::string_view TsvHeader() noexcept;

// Appends the record as one JSON object and an LF, for example
// {"text":"110101000101120","valid":true,"type":"idnum15","region_code":"110101","region":"北京市东城区",
//  "birth_date":"1900-01-01","birth_day":2,"sex":"female","checksum":"none","upgraded":"110101190001011201"}
// or {"text":"110105194912310021","valid":false,"reason":"checksum","expected_check":"X"}.
void AppendJsonRecord(std::string& out, const lookup::TLineRecord& record);

// Appends the record as one TSV line and an LF, a cell for each field; cells that do not apply
// are empty.
void AppendTsvRecord(std::string& out, const lookup::TLineRecord& record);

// The record of a line too long to be a number (over lookup::kLongestPossibleNumber bytes), written
// while its bytes arrive, so that the line is never held whole: Begin, Append the bytes in pieces,
// End. The output is that of AppendJsonRecord or AppendTsvRecord for the whole line.
class TLongLineRecord {
 public:
  // Starts the record of a new line: JSON when json, else TSV.
  void Begin(std::string& out, bool json);

  // Appends the next bytes of the line, which must not end inside a UTF-8 sequence unless the
  // line ends with them.
  void Append(std::string& out, std::string_view piece);

  // Ends the record. cutShort: a read error ended the line before its end, which the record says.
  void End(std::string& out, bool cutShort);

  // Why the bytes so far are no text, as lookup::TLineRecord::error for a whole line; empty while
  // they are.
  const std::string& Error() const noexcept { return utf8Error_; }

 private:
  bool json_ = false;
  std::size_t length_ = 0;  // bytes of the line so far
  std::string utf8Error_;
  lookup::TLineRecord record_;  // the record without its text: not valid, and why
};

}  // namespace cli
