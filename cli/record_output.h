// How a batch record is written: the fields of lookup's field table give the TSV columns and the
// JSON members alike, and --fields picks some of them in an order of its own. A field that does
// not apply to a record has an empty TSV cell and no JSON member.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "judge_line.h"
#include "record_fields.h"

namespace cli {

using lookup::AllFields;
using lookup::TField;
using lookup::TFieldList;

// The names of the record's fields in their order: the TSV columns and the JSON keys.
// RecordFieldNames().front() == "text".
std::vector<std::string_view> RecordFieldNames();

// A comma-separated list of field names read into fields, or the message that refuses it.
struct TFieldListReading {
  TFieldList fields;
  std::string error;  // empty when the list is good
};

// Reads a list such as "valid,region,birth_date" as lookup::ReadFieldList does, with
// lookup::FieldListMessage for a list it refuses: "unknown field 'age': the fields are text,
// valid, ...".
TFieldListReading ReadFieldList(std::string_view list);

// The header line of the TSV output, LF included: the names of fields, TAB-separated.
std::string TsvHeader(const TFieldList& fields = AllFields());

// The names of fields as CSV cells, comma-separated, without a line end: the field names that
// --csv writes after an input's header cells.
std::string CsvHeaderCells(const TFieldList& fields = AllFields());

// The forms a record is written in: a TSV line, a JSON line, or CSV cells, comma-separated, each
// quoted where RFC 4180 needs it.
enum class TRecordForm { tsv, json, csv };

// Writes records, JSON or TSV, with the fields of a list. Made once per run: every name that a
// record can carry is escaped here once, so that a record is mostly copies of prepared pieces into
// the output.
class TRecordWriter {
 public:
  // The pieces that the writer prepares once. Those by field start with the separator and the
  // key: ",\"sex\":\"male\"" in JSON, "\tmale" in TSV.
  struct TPrepared {
    std::string_view begin;  // of a record: "{" or nothing
    std::string_view end;    // "}\n" or "\n"
    std::string_view quote;  // around a string: '"' or nothing
    void (*appendText)(std::string& out, std::string_view bytes) = nullptr;  // the escape
    std::vector<std::string> starts;        // by field: the separator and the key
    std::vector<std::string> quotedStarts;  // by field: those and a string's opening quote
    // By field: the pieces of its values by number: false and true for a boolean, a word's
    // value from 1 (0: no value, JSON null or nothing as the field's row says).
    std::vector<std::vector<std::string>> words;
    std::vector<std::string> nulls;    // by field: its value that is missing
    std::vector<std::string> absents;  // by field: what stands for it not applying
    std::string regionNameBytes;  // the region field with each name of the 1998 table, in a row
    std::vector<std::string_view> regionNames;  // by TRegionName::index: its piece in those bytes
  };

  // For records judged with regionNames.
  TRecordWriter(const lookup::TRegionNames& regionNames, bool json,
                TFieldList fields = AllFields());
  TRecordWriter(const lookup::TRegionNames& regionNames, TRecordForm form,
                TFieldList fields = AllFields());
  // Its prepared pieces point into its own bytes.
  TRecordWriter(const TRecordWriter&) = delete;
  TRecordWriter& operator=(const TRecordWriter&) = delete;

  // Appends the record as one JSON object and an LF, for example
  // {"text":"110101000101120","valid":true,"type":"idnum15","region_code":"110101","region":"北京市东城区",
  //  "birth_date":"1900-01-01","birth_day":2,"sex":"female","checksum":"none","upgraded":"110101190001011201",...}
  // or {"text":"110105194912310021","valid":false,"reason":"checksum","expected_check":"X"};
  // or as one TSV line and an LF, a cell for each field; cells that do not apply are empty; or as
  // CSV cells and an LF, likewise.
  void Append(std::string& out, const lookup::TLineRecord& record) const;

  // For a record written in parts, the text in between: appends the fields of the list before its
  // text (all of them when it has none) and says whether it wrote a cell or member; then, after
  // the text, the fields after it. The parts together are Append.
  bool AppendFieldsBeforeText(std::string& out, const lookup::TLineRecord& record) const;
  void AppendFieldsAfterText(std::string& out, const lookup::TLineRecord& record) const;
  // Where the text field stands in the list; FieldCount() when it has none.
  std::size_t TextPosition() const noexcept { return textPosition_; }
  std::size_t FieldCount() const noexcept { return fields_.size(); }
  // True when error or reason, which need the whole line, come before its text.
  bool ErrorOrReasonBeforeText() const noexcept { return errorOrReasonBeforeText_; }
  bool Json() const noexcept { return json_; }
  // The lookups that the fields need, so that no other is made.
  lookup::TRegionLookups Lookups() const noexcept { return lookups_; }

 private:
  // Appends the fields of the list from position first to last (not included); true when it wrote
  // a cell or member.
  bool AppendFields(std::string& out, const lookup::TLineRecord& record, std::size_t first,
                    std::size_t last) const;

  bool json_;
  TFieldList fields_;
  std::size_t textPosition_;
  bool errorOrReasonBeforeText_;
  lookup::TRegionLookups lookups_;
  TPrepared prepared_;
  // Where a record is put together before one append to the output: as long as its fields can
  // take, measured from the prepared pieces, with a set room for each value of a record, which
  // is checked. Only Append's calls touch it, so that writing needs no allocation.
  mutable std::string scratch_;
};

// The record of a line too long to be a number (over lookup::kLongestPossibleNumber bytes), written
// while its bytes arrive, so that the line is never held whole: Begin, Append the bytes in pieces,
// End. The output is that of TRecordWriter::Append for the whole line. Only when the list puts
// error or reason, which depend on the whole line, before its text, are the bytes kept until End,
// once, in slices: End then escapes them slice by slice, calling writeWhenFull after each.
class TLongLineRecord {
 public:
  explicit TLongLineRecord(const TRecordWriter& writer) : writer_(writer) {}

  // Starts the record of a new line.
  void Begin(std::string& out);

  // Appends the next bytes of the line, which must not end inside a UTF-8 sequence unless the
  // line ends with them.
  void Append(std::string& out, std::string_view piece);

  // Ends the record. cutShort: a read error ended the line before its end, which the record says.
  // writeWhenFull: called while the kept bytes of a line are written, to pass out on.
  void End(std::string& out, bool cutShort, const std::function<void()>& writeWhenFull = {});

  // Why the bytes so far are no text, as lookup::TLineRecord::error for a whole line; empty while
  // they are.
  const std::string& Error() const noexcept { return utf8Error_; }

 private:
  // True when the record needs the whole line before its text can be written.
  bool HoldsLine() const noexcept;
  // Appends the fields before the text and the text's start: its key and quote in JSON.
  void BeginText(std::string& out) const;
  // Appends bytes of the line's text, escaped.
  void AppendTextPiece(std::string& out, std::string_view piece) const;

  // The bytes a slice of a held line is made for.
  static constexpr std::size_t kHeldSlice = std::size_t{1} << 20;

  const TRecordWriter& writer_;
  std::size_t length_ = 0;  // bytes of the line so far
  std::string utf8Error_;
  std::vector<std::string> held_;  // the line's bytes in slices, when HoldsLine()
  lookup::TLineRecord record_;     // the record without its text: not valid, and why
};

}  // namespace cli
