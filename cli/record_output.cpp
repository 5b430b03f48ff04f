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
TIntegerDigits IntegerDigits(double wholeNumber) noexcept {
  TIntegerDigits digits{};
  const char* const end =
      std::to_chars(digits.chars.data(), digits.chars.data() + digits.chars.size(),
                    static_cast<std::int32_t>(wholeNumber))
          .ptr;
  digits.size = static_cast<std::size_t>(end - digits.chars.data());
  return digits;
}

std::string_view ViewOf(const TIntegerDigits& digits) noexcept {
  return {digits.chars.data(), digits.size};
}

// A field and its name: the TSV column's and the JSON member's.
struct TFieldName {
  TField field;
  std::string_view name;
};

// The fields in their order, each with its name. To add a field: add it to TField and here, say
// in WriteField what it holds, and in Longest how long that can be.
constexpr TFieldName kFields[] = {
    {TField::text, "text"},
    {TField::valid, "valid"},
    {TField::type, "type"},
    {TField::regionCode, "region_code"},
    {TField::region, "region"},
    {TField::birthDate, "birth_date"},
    {TField::birthDay, "birth_day"},
    {TField::sex, "sex"},
    {TField::checksum, "checksum"},
    {TField::upgraded, "upgraded"},
    {TField::error, "error"},
    {TField::reason, "reason"},
    {TField::expectedCheck, "expected_check"},
    {TField::regionAtBirth, "region_at_birth"},
    {TField::regionDated, "region_dated"},
    {TField::regionNow, "region_now"},
};
constexpr std::size_t kFieldCount = std::size(kFields);

// The position of field among the fields, from 0.
constexpr std::size_t IndexOf(TField field) noexcept { return static_cast<std::size_t>(field); }

// True when every field of kFields stands at the index of its TField, the last one included.
constexpr bool EachFieldAtItsIndex() noexcept {
  for (std::size_t i = 0; i < kFieldCount; ++i) {
    if (IndexOf(kFields[i].field) != i) return false;
  }
  return IndexOf(TField::regionNow) + 1 == kFieldCount;
}
static_assert(EachFieldAtItsIndex(),
              "kFields must list every TField once, in the order of TField, and end with its last");

// The words of the fields that hold one of a few, by the number WordOf gives them; the
// region_dated words are lookup::DatedName's.
constexpr std::array<std::string_view, 2> kValidWords = {"false", "true"};
constexpr std::array<std::string_view, 2> kTypeWords = {"idnum15", "idnum18"};
constexpr std::array<std::string_view, 2> kSexWords = {"female", "male"};
constexpr std::array<std::string_view, 2> kChecksumWords = {"none", "correct"};
constexpr std::size_t kDatedWordCount = 4;  // TRegionDated's values

// The number of the word that a valid record's field holds, in the field's list of words.
std::size_t TypeWordOf(const ascidnum::TIDNumInfo& info) noexcept {
  return info.IDNumType == ascidnum::TIDNumType::idnum18;
}
std::size_t SexWordOf(const ascidnum::TIDNumInfo& info) noexcept {
  return info.Sex == ascidnum::TSex::sexMale;
}
std::size_t ChecksumWordOf(const ascidnum::TIDNumInfo& info) noexcept {
  return info.ChecksumRst == ascidnum::TChecksumRst::csChecksumCorrect;
}

// The words of field, or none when its values are free.
std::vector<std::string_view> WordsOf(TField field) {
  switch (field) {
    case TField::valid: return {kValidWords.begin(), kValidWords.end()};
    case TField::type: return {kTypeWords.begin(), kTypeWords.end()};
    case TField::sex: return {kSexWords.begin(), kSexWords.end()};
    case TField::checksum: return {kChecksumWords.begin(), kChecksumWords.end()};
    case TField::regionDated: {
      std::vector<std::string_view> words;
      for (std::size_t i = 0; i < kDatedWordCount; ++i) {
        words.push_back(lookup::DatedName(static_cast<lookup::TRegionDated>(i)));
      }
      return words;
    }
    default: return {};
  }
}

// The most bytes a name of the region history can take: as many parts as a name has at most, each
// as long as a stored part can be.
constexpr std::size_t kLongestPlaceName =
    std::tuple_size<decltype(regionhistory::TPlaceName::parts)>::value *
    std::numeric_limits<decltype(regionhistory::TStoredName::partLength)>::max();

using TPrepared = TRecordWriter::TPrepared;

// Where a record is put together: the pieces are copied into scratch, which has room for the
// record but for what goes through Appended(), and reach out in one append at the end.
class TRecordRoom {
 public:
  TRecordRoom(std::string& out, std::string& scratch) noexcept
      : out_(out), scratch_(scratch), at_(scratch.data()), end_(scratch.data() + scratch.size()) {}
  TRecordRoom(const TRecordRoom&) = delete;
  TRecordRoom& operator=(const TRecordRoom&) = delete;
  ~TRecordRoom() { Flush(); }

  void Put(std::string_view piece) noexcept {
    if (piece.empty()) return;
    assert(piece.size() <= static_cast<std::size_t>(end_ - at_));  // Longest is too short
    // A TAB or a quote alone is stored, not copied by a call.
    if (piece.size() == 1) {
      *at_++ = piece[0];
      return;
    }
    std::memcpy(at_, piece.data(), piece.size());
    at_ += piece.size();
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
  const char* end_;
};

// Writes the fields of one record, JSON members or TSV cells, from the writer's prepared pieces.
// Every piece of a field starts with the separator (a comma, a TAB), which the record's first
// cell or member goes without.
class TFieldWriter {
 public:
  TFieldWriter(std::string& out, std::string& scratch, const TPrepared& prepared)
      : room_(out, scratch), prepared_(prepared) {}

  // Starts the record: "{" for JSON.
  void Begin() noexcept { room_.Put(prepared_.begin); }
  // Ends it and its line.
  void End() noexcept { room_.Put(prepared_.end); }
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
  void Token(TField field, std::string_view token) noexcept {
    Piece(prepared_.quotedStarts[IndexOf(field)]);
    room_.Put(token);
    room_.Put(prepared_.quote);
  }
  // A number, true or false, which JSON does not quote.
  void Literal(TField field, std::string_view literal) noexcept {
    Start(field);
    room_.Put(literal);
  }
  // The word of number index among those of the field.
  void Word(TField field, std::size_t index) noexcept {
    Piece(prepared_.words[IndexOf(field)][index]);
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
    for (std::size_t i = 0; i < name.partCount; ++i) room_.Put(name.parts[i]);
    room_.Put(prepared_.quote);
  }

 private:
  // The separator and the key of field.
  void Start(TField field) noexcept { Piece(prepared_.starts[IndexOf(field)]); }
  // A piece that starts with the separator, without it when it is the record's first.
  void Piece(std::string_view piece) noexcept {
    if (piece.empty()) return;
    room_.Put(first_ ? piece.substr(1) : piece);
    first_ = false;
  }

  TRecordRoom room_;
  const TPrepared& prepared_;
  bool first_ = true;
};

// True when the record's text passed the characters test: then it is ASCII digits and at most an
// X or x, which neither form escapes.
bool IsDigitsText(const lookup::TLineRecord& record) noexcept {
  return record.valid || record.expectedCheck != 0 || record.reason == "date"sv;
}

// Writes one field of the record: what each field holds, and for which records, in both forms.
void WriteField(TFieldWriter& writer, TField field, const lookup::TLineRecord& record) {
  const ascidnum::TIDNumInfo& info = record.info;
  const lookup::TRegionHistory& history = record.regionHistory;
  switch (field) {
    case TField::text:
      if (IsDigitsText(record)) {
        writer.Token(field, record.line);
      } else {
        writer.Text(field, record.line);
      }
      return;
    case TField::valid: writer.Word(field, record.valid); return;
    case TField::error:
      if (record.error.empty()) {
        writer.Absent(field);
      } else {
        writer.Text(field, record.error);
      }
      return;
    case TField::reason:
      if (record.valid) {
        writer.Absent(field);
      } else {
        writer.Token(field, record.reason);
      }
      return;
    case TField::expectedCheck:
      if (record.expectedCheck == 0) {
        writer.Absent(field);
      } else {
        writer.Token(field, lookup::ExpectedCheck(record));
      }
      return;
    default: break;
  }
  // The other fields are those of a valid number.
  if (!record.valid) {
    writer.Absent(field);
    return;
  }
  switch (field) {
    case TField::type: writer.Word(field, TypeWordOf(info)); return;
    case TField::regionCode: writer.Token(field, record.line.substr(0, 6)); return;
    case TField::region:
      if (record.region) {
        writer.Region(*record.region);
      } else {
        writer.Null(field);
      }
      return;
    case TField::birthDate:
      writer.Token(field, ViewOf(lookup::BirthDate(record.birthYear, record.birthMonth,
                                                   record.birthDayOfMonth)));
      return;
    case TField::birthDay: writer.Literal(field, ViewOf(IntegerDigits(info.BirthDay))); return;
    case TField::sex: writer.Word(field, SexWordOf(info)); return;
    case TField::checksum: writer.Word(field, ChecksumWordOf(info)); return;
    case TField::upgraded:
      if (info.IDNumType == ascidnum::TIDNumType::idnum15) {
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
      if (history.atBirth) {
        writer.Word(field, static_cast<std::size_t>(history.atBirth->dated));
      } else {
        writer.Null(field);
      }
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

// The longest that field can take in a record, its separator, key and quotes included, but for
// what goes through TFieldWriter::Text.
std::size_t Longest(TField field, const TPrepared& prepared) {
  // The longest of the free values but the names: the birth day's digits.
  constexpr std::size_t kLongestFreeValue = 24;
  std::size_t longest = prepared.starts[IndexOf(field)].size() + 2 + kLongestFreeValue;
  switch (field) {
    case TField::region:
      for (const std::string_view piece : prepared.regionNames) {
        longest = std::max(longest, piece.size());
      }
      break;
    case TField::regionAtBirth:
    case TField::regionNow: longest += kLongestPlaceName; break;
    default: break;
  }
  for (const std::string& piece : prepared.words[IndexOf(field)]) {
    longest = std::max(longest, piece.size());
  }
  return std::max(longest, prepared.nulls[IndexOf(field)].size());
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

// The name a list names as its message quotes it: 'age', or nothing when it is long or no text.
std::string QuotedName(std::string_view name) {
  constexpr std::size_t kLongestQuoted = 64;
  if (name.size() > kLongestQuoted || unicode::Utf8ErrorOffset(name) != unicode::kDecodedWhole)
    return {};
  return " '" + std::string(name) + "'";
}

// The end of every message about a field list: ": the fields are text, valid, ...".
std::string FieldNamesSentence() {
  std::string sentence = ": the fields are ";
  for (const TFieldName& field : kFields) {
    if (field.field != TField::text) sentence += ", ";
    sentence += field.name;
  }
  return sentence;
}

// The field named name; nullptr when none is.
const TFieldName* FieldNamed(std::string_view name) noexcept {
  for (const TFieldName& field : kFields) {
    if (field.name == name) return &field;
  }
  return nullptr;
}

}  // namespace

TFieldList AllFields() {
  TFieldList fields;
  for (const TFieldName& field : kFields) fields.push_back(field.field);
  return fields;
}

std::vector<std::string_view> RecordFieldNames() {
  std::vector<std::string_view> names;
  for (const TFieldName& field : kFields) names.push_back(field.name);
  return names;
}

TFieldListReading ReadFieldList(std::string_view list) {
  TFieldListReading reading;
  const auto refuse = [&reading](std::string fault) {
    reading.fields.clear();
    reading.error = std::move(fault) + FieldNamesSentence();
    return reading;
  };
  bool listed[kFieldCount] = {};
  for (std::size_t start = 0;;) {
    const std::size_t end = std::min(list.find(',', start), list.size());
    const std::string_view name = list.substr(start, end - start);
    if (name.empty())
      return refuse(list.empty() ? "no field given" : "empty field name in the list");
    const TFieldName* const field = FieldNamed(name);
    if (field == nullptr) return refuse("unknown field" + QuotedName(name));
    if (listed[IndexOf(field->field)]) return refuse("field" + QuotedName(name) + " given twice");
    listed[IndexOf(field->field)] = true;
    reading.fields.push_back(field->field);
    if (end == list.size()) return reading;
    start = end + 1;
  }
}

std::string TsvHeader(const TFieldList& fields) {
  std::string line;
  for (const TField field : fields) {
    if (!line.empty()) line += '\t';
    line += kFields[IndexOf(field)].name;
  }
  return line + '\n';
}

TRecordWriter::TRecordWriter(const lookup::TRegionNames& regionNames, bool json, TFieldList fields)
    : json_(json),
      fields_(std::move(fields)),
      textPosition_(static_cast<std::size_t>(
          std::find(fields_.begin(), fields_.end(), TField::text) - fields_.begin())),
      errorOrReasonBeforeText_(std::any_of(
          fields_.begin(), fields_.begin() + static_cast<std::ptrdiff_t>(textPosition_),
          [](TField field) { return field == TField::error || field == TField::reason; })) {
  const auto listed = [this](TField field) {
    return std::find(fields_.begin(), fields_.end(), field) != fields_.end();
  };
  lookups_ = {listed(TField::region), listed(TField::regionAtBirth) ||
                                          listed(TField::regionDated) || listed(TField::regionNow)};
  TPrepared& p = prepared_;
  p.begin = json ? "{" : "";
  p.end = json ? "}\n" : "\n";
  p.quote = json ? "\"" : "";
  p.appendText = json ? AppendJsonString : AppendTsvCell;
  p.starts.resize(kFieldCount);
  p.quotedStarts.resize(kFieldCount);
  p.words.resize(kFieldCount);
  p.nulls.resize(kFieldCount);
  p.absents.resize(kFieldCount);
  for (const TFieldName& field : kFields) {
    const std::size_t index = IndexOf(field.field);
    // JSON: ,"name": before the value; TSV: a TAB.
    std::string& start = p.starts[index];
    start = json ? ",\"" + std::string(field.name) + "\":" : "\t";
    p.quotedStarts[index] = start + std::string(p.quote);
    p.nulls[index] = json ? start + "null" : start;
    p.absents[index] = json ? "" : start;
    for (const std::string_view word : WordsOf(field.field)) {
      // Only valid's words, true and false, are no JSON strings.
      const std::string_view quote = field.field == TField::valid ? "" : p.quote;
      std::string piece = start;
      piece.append(quote).append(word).append(quote);
      p.words[index].push_back(std::move(piece));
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
  std::size_t room = p.begin.size() + p.end.size();
  for (const TField field : fields_) room += Longest(field, p);
  scratch_.resize(room);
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
  const bool afterFields = writer_.AppendFieldsBeforeText(out, record_);
  if (writer_.Json()) {
    out += afterFields ? R"(,"text":")"sv : R"("text":")"sv;
  } else if (afterFields) {
    out += '\t';
  }
}

void TLongLineRecord::Append(std::string& out, std::string_view piece) {
  if (utf8Error_.empty()) {
    const std::size_t errorAt = unicode::Utf8ErrorOffset(piece);
    if (errorAt != unicode::kDecodedWhole) utf8Error_ = lookup::InvalidUtf8Error(length_ + errorAt);
  }
  length_ += piece.size();
  if (writer_.TextPosition() == writer_.FieldCount()) return;
  if (HoldsLine()) {
    held_ += piece;
  } else if (writer_.Json()) {
    AppendJsonStringPiece(out, piece);
  } else {
    AppendTsvCell(out, piece);
  }
}

void TLongLineRecord::End(std::string& out, bool cutShort) {
  record_.valid = false;
  // Whatever bytes are missing, the line is too long already, or is no text already.
  record_.reason = utf8Error_.empty() ? lookup::kReasonLength : lookup::kReasonEncoding;
  record_.error = utf8Error_.empty() && cutShort ? "cut short by a read error" : utf8Error_;
  if (writer_.TextPosition() == writer_.FieldCount() || HoldsLine()) {
    record_.line = held_;
    writer_.Append(out, record_);
    return;
  }
  if (writer_.Json()) out += '"';
  writer_.AppendFieldsAfterText(out, record_);
}

bool TLongLineRecord::HoldsLine() const noexcept { return writer_.ErrorOrReasonBeforeText(); }

}  // namespace cli
