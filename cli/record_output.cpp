#include "record_output.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <tuple>
#include <vector>

#include "escape.h"
#include "region_history.h"
#include "utf8.h"

namespace cli {
namespace {

using namespace std::string_view_literals;

template <std::size_t N>
std::string_view ViewOf(const std::array<char, N>& chars) noexcept {
  return std::string_view(chars.data(), N);
}

// The decimal digits of a whole number of days, with a minus sign when it is negative.
struct TIntegerDigits {
  std::array<char, 12> chars;
  std::size_t size;
};
TIntegerDigits IntegerDigits(std::int32_t wholeNumber) noexcept {
  TIntegerDigits digits{};
  const char* const end =
      std::to_chars(digits.chars.data(), digits.chars.data() + digits.chars.size(), wholeNumber)
          .ptr;
  digits.size = static_cast<std::size_t>(end - digits.chars.data());
  return digits;
}

std::string_view ViewOf(const TIntegerDigits& digits) noexcept {
  return {digits.chars.data(), digits.size};
}

using lookup::IndexOf;
using lookup::kFieldTable;
using lookup::TFieldKind;
using lookup::TFieldRow;

using TPrepared = TRecordWriter::TPrepared;

// The most bytes a name of the region history can take: as many parts as a name has at most, each
// as long as a stored part can be.
constexpr std::size_t kLongestPlaceName =
    std::tuple_size<decltype(regionhistory::TPlaceName::parts)>::value *
    std::numeric_limits<decltype(regionhistory::TStoredName::partLength)>::max();

// The bytes a field's value of the record (a token or a literal) has in the room: the longest
// ones, the 18-character text and upgraded form, fit; a longer one goes out on its own.
constexpr std::size_t kValueRoom = 24;

// Where a record is put together: its pieces are copied into scratch and reach out in one append
// at the end. Scratch is as long as the record's fields can take (MeasuredRoom): the writer's
// prepared pieces and the history's names by their measure, every other value by kValueRoom,
// which is checked for each value.
class TRecordRoom {
 public:
  TRecordRoom(std::string& out, std::string& scratch) noexcept
      : out_(out), scratch_(scratch), at_(scratch.data()) {}
  TRecordRoom(const TRecordRoom&) = delete;
  TRecordRoom& operator=(const TRecordRoom&) = delete;
  ~TRecordRoom() { Flush(); }

  // A piece that the room was measured for: one of the writer's prepared pieces, or a part of a
  // history name.
  void PutMeasured(std::string_view piece) noexcept {
    assert(piece.size() <= static_cast<std::size_t>(scratch_.data() + scratch_.size() - at_));
    if (piece.empty()) return;
    // A TAB or a quote alone is stored, not copied by a call.
    if (piece.size() == 1) {
      *at_++ = piece[0];
      return;
    }
    std::memcpy(at_, piece.data(), piece.size());
    at_ += piece.size();
  }

  // A value of the record, which has kValueRoom bytes: a longer one goes out on its own.
  void PutValue(std::string_view value) {
    if (value.size() > kValueRoom) {
      Appended([value](std::string& out) { out += value; });
      return;
    }
    PutMeasured(value);
  }

  // Calls append(out) for bytes that code of its own appends to a std::string.
  template <class TAppend>
  void Appended(TAppend append) {
    Flush();
    append(out_);
  }

 private:
  void Flush() {
    out_.append(scratch_.data(), static_cast<std::size_t>(at_ - scratch_.data()));
    at_ = scratch_.data();
  }

  std::string& out_;
  std::string& scratch_;
  char* at_;
};

// Writes the fields of one record, JSON members or TSV cells, from the writer's prepared pieces.
// Every piece of a field starts with the separator (a comma, a TAB), which the record's first
// cell or member goes without.
class TFieldWriter {
 public:
  TFieldWriter(std::string& out, std::string& scratch, const TPrepared& prepared)
      : room_(out, scratch), prepared_(prepared) {}

  // Starts the record: "{" for JSON.
  void Begin() noexcept { room_.PutMeasured(prepared_.begin); }
  // Ends it and its line.
  void End() noexcept { room_.PutMeasured(prepared_.end); }
  // For a record written in parts: its text has been written.
  void ContinueAfterText() noexcept { first_ = false; }
  // True once a cell or member has been written.
  bool Wrote() const noexcept { return !first_; }

  // Bytes that may hold any character, escaped.
  void Text(TField field, std::string_view bytes) {
    Start(field);
    room_.Appended([this, bytes](std::string& out) { prepared_.appendText(out, bytes); });
  }
  // ASCII letters, digits and signs, which neither form escapes: quoted in JSON.
  void Token(TField field, std::string_view token) {
    Piece(prepared_.quotedStarts[IndexOf(field)]);
    room_.PutValue(token);
    room_.PutMeasured(prepared_.quote);
  }
  // A number, which JSON does not quote.
  void Literal(TField field, std::string_view literal) {
    Start(field);
    room_.PutValue(literal);
  }
  // The value of number value of a word or boolean field: a word from 1 (0: no value), false or
  // true.
  void Word(TField field, std::size_t value) noexcept {
    Piece(prepared_.words[IndexOf(field)][value]);
  }
  // A value that is missing: JSON null, an empty cell.
  void Null(TField field) noexcept { Piece(prepared_.nulls[IndexOf(field)]); }
  // A field that does not apply: no JSON member, an empty cell.
  void Absent(TField field) noexcept { Piece(prepared_.absents[IndexOf(field)]); }
  // The field region with a name of the 1998 table.
  void Region(const lookup::TRegionName& name) noexcept {
    Piece(prepared_.regionNames[name.index]);
  }
  // A name of the region history, which holds nothing that JSON or TSV escapes.
  void PlaceName(TField field, const regionhistory::TPlaceName& name) noexcept {
    Piece(prepared_.quotedStarts[IndexOf(field)]);
    for (std::size_t i = 0; i < name.partCount; ++i) room_.PutMeasured(name.parts[i]);
    room_.PutMeasured(prepared_.quote);
  }

 private:
  // The separator and the key of field.
  void Start(TField field) noexcept { Piece(prepared_.starts[IndexOf(field)]); }
  // A prepared piece that starts with the separator, without it when it is the record's first.
  void Piece(std::string_view piece) noexcept {
    if (piece.empty()) return;
    room_.PutMeasured(first_ ? piece.substr(1) : piece);
    first_ = false;
  }

  TRecordRoom room_;
  const TPrepared& prepared_;
  bool first_ = true;
};

// True when the record's text passed the characters test: then it is ASCII digits and at most an
// X or x, which neither form escapes.
bool IsDigitsText(const lookup::TLineRecord& record) noexcept {
  return record.reason == lookup::TReason::none || record.reason == lookup::TReason::date ||
         record.reason == lookup::TReason::checksum;
}

// Writes one field of the record: what each field holds, and for which records, in both forms.
void WriteField(TFieldWriter& writer, TField field, const lookup::TLineRecord& record) {
  const ascidnum::TIDNumReading& reading = record.reading;
  const lookup::TRegionHistory& history = record.regionHistory;
  switch (field) {
    case TField::text:
      if (IsDigitsText(record)) {
        writer.Token(field, record.line);
      } else {
        writer.Text(field, record.line);
      }
      return;
    case TField::valid: writer.Word(field, record.Valid()); return;
    case TField::error:
      if (record.error.empty()) {
        writer.Absent(field);
      } else {
        writer.Text(field, record.error);
      }
      return;
    case TField::reason:
      if (record.Valid()) {
        writer.Absent(field);
      } else {
        writer.Word(field, lookup::ReasonWord(record.reason));
      }
      return;
    case TField::expectedCheck:
      if (record.reason == lookup::TReason::checksum) {
        writer.Token(field, lookup::ExpectedCheck(record));
      } else {
        writer.Absent(field);
      }
      return;
    default: break;
  }
  // The other fields are those of a valid number.
  if (!record.Valid()) {
    writer.Absent(field);
    return;
  }
  switch (field) {
    case TField::type: writer.Word(field, lookup::TypeWord(reading)); return;
    case TField::regionCode: writer.Token(field, record.line.substr(0, 6)); return;
    case TField::region:
      if (record.region) {
        writer.Region(*record.region);
      } else {
        writer.Null(field);
      }
      return;
    case TField::birthDate:
      writer.Token(field, ViewOf(lookup::BirthDate(reading.year, reading.month, reading.day)));
      return;
    case TField::birthDay: writer.Literal(field, ViewOf(IntegerDigits(record.birthDay))); return;
    case TField::sex: writer.Word(field, lookup::SexWord(reading)); return;
    case TField::checksum: writer.Word(field, lookup::ChecksumWord(reading)); return;
    case TField::upgraded:
      if (reading.type == ascidnum::TIDNumType::idnum15) {
        writer.Token(field, ViewOf(lookup::Upgraded(record.line)));
      } else {
        writer.Absent(field);
      }
      return;
    case TField::regionAtBirth:
      if (history.atBirth) {
        writer.PlaceName(field, history.atBirth->name);
      } else {
        writer.Null(field);
      }
      return;
    case TField::regionDated:
      writer.Word(field, history.atBirth ? lookup::DatedWord(history.atBirth->dated) : 0);
      return;
    case TField::regionNow:
      if (history.now) {
        writer.PlaceName(field, *history.now);
      } else {
        writer.Null(field);
      }
      return;
    default: return;
  }
}

// The most bytes that field can take in the room: its longest prepared piece, a quote, and a value
// or a name of the history.
std::size_t FieldRoom(TField field, const TPrepared& prepared) {
  const std::size_t index = IndexOf(field);
  std::size_t longest =
      std::max({prepared.starts[index].size(), prepared.quotedStarts[index].size(),
                prepared.nulls[index].size(), prepared.absents[index].size()});
  for (const std::string& piece : prepared.words[index]) longest = std::max(longest, piece.size());
  if (field == TField::region) {
    for (const std::string_view piece : prepared.regionNames) {
      longest = std::max(longest, piece.size());
    }
  }
  return longest + prepared.quote.size() + std::max(kValueRoom, kLongestPlaceName);
}

// The room a record of fields takes, its start and end included.
std::size_t MeasuredRoom(const TFieldList& fields, const TPrepared& prepared) {
  std::size_t room = prepared.begin.size() + prepared.end.size();
  for (const TField field : fields) room += FieldRoom(field, prepared);
  return room;
}

// Writes the fields of fields from position first to last (not included); the record is begun
// when first is 0, else continued after its text, and ended when last is the list's size. True
// when it wrote a cell or member.
bool WriteFields(TFieldWriter writer, const TFieldList& fields, std::size_t first, std::size_t last,
                 const lookup::TLineRecord& record) {
  if (first == 0) {
    writer.Begin();
  } else {
    writer.ContinueAfterText();
  }
  for (std::size_t i = first; i < last; ++i) WriteField(writer, fields[i], record);
  if (last == fields.size()) writer.End();
  return writer.Wrote();
}

}  // namespace

std::vector<std::string_view> RecordFieldNames() {
  std::vector<std::string_view> names;
  for (const TFieldRow& row : kFieldTable) names.push_back(row.name);
  return names;
}

TFieldListReading ReadFieldList(std::string_view list) {
  lookup::TFieldListReading reading = lookup::ReadFieldList(list);
  if (reading.fault != lookup::TFieldListReading::TFault::none) reading.fields.clear();
  return {std::move(reading.fields), lookup::FieldListMessage(list, reading)};
}

std::string TsvHeader(const TFieldList& fields) {
  std::string line;
  for (const TField field : fields) {
    if (!line.empty()) line += '\t';
    line += lookup::RowOf(field).name;
  }
  return line + '\n';
}

std::string CsvHeaderCells(const TFieldList& fields) {
  std::string cells;
  for (const TField field : fields) {
    if (!cells.empty()) cells += ',';
    cells += lookup::RowOf(field).name;
  }
  return cells;
}

TRecordWriter::TRecordWriter(const lookup::TRegionNames& regionNames, bool json, TFieldList fields)
    : TRecordWriter(regionNames, json ? TRecordForm::json : TRecordForm::tsv, std::move(fields)) {}

TRecordWriter::TRecordWriter(const lookup::TRegionNames& regionNames, TRecordForm form,
                             TFieldList fields)
    : json_(form == TRecordForm::json),
      fields_(std::move(fields)),
      textPosition_(static_cast<std::size_t>(
          std::find(fields_.begin(), fields_.end(), TField::text) - fields_.begin())),
      errorOrReasonBeforeText_(std::any_of(
          fields_.begin(), fields_.begin() + static_cast<std::ptrdiff_t>(textPosition_),
          [](TField field) { return field == TField::error || field == TField::reason; })),
      lookups_(lookup::LookupsOf(fields_)) {
  const bool json = json_;
  TPrepared& p = prepared_;
  p.begin = json ? "{" : "";
  p.end = json ? "}\n" : "\n";
  p.quote = json ? "\"" : "";
  p.appendText = json ? AppendJsonString : form == TRecordForm::csv ? AppendCsvCell : AppendTsvCell;
  for (const TFieldRow& row : kFieldTable) {
    // JSON: ,"name": before the value; TSV: a TAB; CSV: a comma.
    const std::string start = json                       ? ",\"" + std::string(row.name) + "\":"
                              : form == TRecordForm::csv ? ","
                                                         : "\t";
    p.starts.push_back(start);
    p.quotedStarts.push_back(start + std::string(p.quote));
    p.nulls.push_back(json ? start + "null" : start);
    p.absents.push_back(json ? "" : start);
    std::vector<std::string>& words = p.words.emplace_back();
    if (row.kind == TFieldKind::boolean) {
      words = {start + "false", start + "true"};
    } else if (row.kind == TFieldKind::word) {
      words.push_back(row.noValue == lookup::TNoValue::null ? p.nulls.back() : p.absents.back());
      for (std::size_t value = 1; value <= row.wordCount; ++value) {
        words.push_back(start + std::string(p.quote) +
                        std::string(lookup::WordOf(row.field, value)) + std::string(p.quote));
      }
    }
  }
  std::vector<std::size_t> regionNameEnds;
  for (std::size_t i = 0; i < regionNames.Count(); ++i) {
    p.regionNameBytes += p.starts[IndexOf(TField::region)];
    p.appendText(p.regionNameBytes, regionNames.NameAt(i).utf8);
    regionNameEnds.push_back(p.regionNameBytes.size());
  }
  for (std::size_t i = 0; i < regionNameEnds.size(); ++i) {
    const std::size_t start = i == 0 ? 0 : regionNameEnds[i - 1];
    p.regionNames.push_back(
        std::string_view(p.regionNameBytes).substr(start, regionNameEnds[i] - start));
  }
  scratch_.resize(MeasuredRoom(fields_, p));
}

bool TRecordWriter::AppendFields(std::string& out, const lookup::TLineRecord& record,
                                 std::size_t first, std::size_t last) const {
  return WriteFields(TFieldWriter(out, scratch_, prepared_), fields_, first, last, record);
}

void TRecordWriter::Append(std::string& out, const lookup::TLineRecord& record) const {
  AppendFields(out, record, 0, fields_.size());
}

bool TRecordWriter::AppendFieldsBeforeText(std::string& out,
                                           const lookup::TLineRecord& record) const {
  return AppendFields(out, record, 0, textPosition_);
}

void TRecordWriter::AppendFieldsAfterText(std::string& out,
                                          const lookup::TLineRecord& record) const {
  AppendFields(out, record, std::min(textPosition_ + 1, fields_.size()), fields_.size());
}

void TLongLineRecord::Begin(std::string& out) {
  length_ = 0;
  utf8Error_.clear();
  held_.clear();
  record_ = lookup::TLineRecord{};
  if (writer_.TextPosition() == writer_.FieldCount() || HoldsLine()) return;
  // The fields before the text are those that an invalid record has from its start.
  BeginText(out);
}

void TLongLineRecord::Append(std::string& out, std::string_view piece) {
  if (utf8Error_.empty()) {
    const std::size_t errorAt = unicode::Utf8ErrorOffset(piece);
    if (errorAt != unicode::kDecodedWhole) utf8Error_ = lookup::InvalidUtf8Error(length_ + errorAt);
  }
  length_ += piece.size();
  if (writer_.TextPosition() == writer_.FieldCount()) return;
  if (HoldsLine()) {
    // Slices of a size of their own, so that the bytes are held once and no copy grows.
    if (held_.empty() || held_.back().size() + piece.size() > held_.back().capacity()) {
      held_.emplace_back().reserve(std::max(piece.size(), kHeldSlice));
    }
    held_.back() += piece;
  } else {
    AppendTextPiece(out, piece);
  }
}

void TLongLineRecord::End(std::string& out, bool cutShort,
                          const std::function<void()>& writeWhenFull) {
  // Whatever bytes are missing, the line is too long already, or is no text already.
  record_.reason = utf8Error_.empty() ? lookup::TReason::length : lookup::TReason::encoding;
  record_.error = utf8Error_.empty() && cutShort ? "cut short by a read error" : utf8Error_;
  if (writer_.TextPosition() == writer_.FieldCount()) {
    writer_.Append(out, record_);
    return;
  }
  if (HoldsLine()) {
    BeginText(out);
    for (const std::string& slice : held_) {
      AppendTextPiece(out, slice);
      if (writeWhenFull) writeWhenFull();
    }
    held_.clear();
  }
  if (writer_.Json()) out += '"';
  writer_.AppendFieldsAfterText(out, record_);
}

void TLongLineRecord::BeginText(std::string& out) const {
  const bool afterFields = writer_.AppendFieldsBeforeText(out, record_);
  if (writer_.Json()) {
    out += afterFields ? R"(,"text":")"sv : R"("text":")"sv;
  } else if (afterFields) {
    out += '\t';
  }
}

void TLongLineRecord::AppendTextPiece(std::string& out, std::string_view piece) const {
  if (writer_.Json()) {
    AppendJsonStringPiece(out, piece);
  } else {
    AppendTsvCell(out, piece);
  }
}

bool TLongLineRecord::HoldsLine() const noexcept { return writer_.ErrorOrReasonBeforeText(); }

}  // namespace cli
