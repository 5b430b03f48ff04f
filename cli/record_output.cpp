#include "record_output.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <iterator>
#include <vector>

#include "escape.h"
#include "utf8.h"

namespace cli {
namespace {

using namespace std::string_view_literals;

template <std::size_t N>
std::string_view ViewOf(const std::array<char, N>& chars) noexcept {
  return std::string_view(chars.data(), N);
}

// The decimal digits of a whole number, with a minus sign when it is negative.
struct TIntegerDigits {
  std::array<char, 24> chars;
  std::size_t size;
};
TIntegerDigits IntegerDigits(double wholeNumber) noexcept {
  TIntegerDigits digits{};
  const char* const end =
      std::to_chars(digits.chars.data(), digits.chars.data() + digits.chars.size(),
                    static_cast<long long>(wholeNumber))
          .ptr;
  digits.size = static_cast<std::size_t>(end - digits.chars.data());
  return digits;
}

std::string_view ViewOf(const TIntegerDigits& digits) noexcept {
  return {digits.chars.data(), digits.size};
}

std::string_view TypeName(ascidnum::TIDNumType type) noexcept {
  return type == ascidnum::TIDNumType::idnum18 ? "idnum18" : "idnum15";
}

std::string_view SexName(ascidnum::TSex sex) noexcept {
  return sex == ascidnum::TSex::sexMale ? "male" : "female";
}

std::string_view ChecksumName(ascidnum::TChecksumRst checksum) noexcept {
  return checksum == ascidnum::TChecksumRst::csChecksumCorrect ? "correct" : "none";
}

// The record's fields in their order: the TSV columns and the JSON members.
enum class TField : std::size_t {
  text,
  valid,
  type,
  regionCode,
  region,
  birthDate,
  birthDay,
  sex,
  checksum,
  upgraded,
  error,
  reason,
  expectedCheck,
  regionAtBirth,
  regionDated,
  regionNow,
};

// The position of field among the fields, from 0.
constexpr std::size_t IndexOf(TField field) noexcept { return static_cast<std::size_t>(field); }

// A field and its name: the TSV column's and the JSON member's.
struct TFieldName {
  TField field;
  std::string_view name;
};

// The fields in their order, each with its name.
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

// True when every field of kFields stands at the index of its TField, the last one included, so
// that a field's name and member start are found by its index.
constexpr bool EachFieldAtItsIndex() noexcept {
  for (std::size_t i = 0; i < kFieldCount; ++i) {
    if (IndexOf(kFields[i].field) != i) return false;
  }
  return IndexOf(TField::regionNow) + 1 == kFieldCount;
}
static_assert(EachFieldAtItsIndex());

// What starts each field's JSON member: "{" or a comma, the quoted name and a colon. Made once,
// so that a member's start is one piece.
const std::vector<std::string> kJsonMemberStarts = [] {
  std::vector<std::string> starts;
  for (const TFieldName& field : kFields) {
    starts.push_back((starts.empty() ? "{\"" : ",\"") + std::string(field.name) + "\":");
  }
  return starts;
}();

// Collects the short pieces of a record and appends them to out at once: std::string's append is
// a call into the library for each piece, and a record has some thirty of them.
class TPieces {
 public:
  explicit TPieces(std::string& out) noexcept : out_(out) {}

  void Add(std::string_view piece) {
    if (piece.size() > sizeof buffer_ - size_) {
      Flush();
      if (piece.size() > sizeof buffer_) {
        out_ += piece;
        return;
      }
    }
    std::memcpy(buffer_ + size_, piece.data(), piece.size());
    size_ += piece.size();
  }
  void Add(char c) { Add(std::string_view(&c, 1)); }

  // Appends the pieces so far to out.
  void Flush() {
    out_.append(buffer_, size_);
    size_ = 0;
  }

  // out with every piece so far appended, for what other code appends.
  std::string& Flushed() {
    Flush();
    return out_;
  }

 private:
  std::string& out_;
  char buffer_[256];
  std::size_t size_ = 0;
};

// Writes fields as the members of one JSON object: text as escaped strings, tokens quoted,
// literals as they stand, and null for a value that is missing.
class TJsonWriter {
 public:
  explicit TJsonWriter(std::string& out) noexcept : pieces_(out) {}

  // Bytes that may hold any character.
  void Text(TField field, std::string_view bytes) {
    Start(field);
    AppendJsonString(pieces_.Flushed(), bytes);
  }
  // ASCII letters, digits and signs, which a string holds as they stand.
  void Token(TField field, std::string_view token) {
    Start(field);
    pieces_.Add('"');
    pieces_.Add(token);
    pieces_.Add('"');
  }
  // A number, true or false.
  void Literal(TField field, std::string_view literal) {
    Start(field);
    pieces_.Add(literal);
  }
  // A value that is missing.
  void Null(TField field) { Literal(field, "null"); }
  // A name of the 1998 table.
  void Region(TField field, const lookup::TRegionName& name) {
    if (name.plain) {
      Token(field, name.utf8);
    } else {
      Text(field, name.utf8);
    }
  }
  // A name of the region history, which holds nothing that JSON escapes.
  void PlaceName(TField field, const regionhistory::TPlaceName& name) {
    Start(field);
    pieces_.Add('"');
    for (std::size_t i = 0; i < name.partCount; ++i) pieces_.Add(name.parts[i]);
    pieces_.Add('"');
  }
  // Ends the object and its line.
  void End() {
    pieces_.Add("}\n"sv);
    pieces_.Flush();
  }

 private:
  void Start(TField field) { pieces_.Add(kJsonMemberStarts[IndexOf(field)]); }

  TPieces pieces_;
};

// Writes fields as the cells of one TSV line: a TAB before each cell but the text's, and an
// empty cell for every field not written and for a value that is missing. Its calls are those of
// TJsonWriter, for the fields in their order.
class TTsvWriter {
 public:
  explicit TTsvWriter(std::string& out) noexcept : pieces_(out) {}

  // Bytes that may hold any character, escaped so that they cannot split the line.
  void Text(TField field, std::string_view bytes) {
    MoveTo(field);
    AppendTsvCell(pieces_.Flushed(), bytes);
  }
  // A token or a literal, as it stands.
  void Token(TField field, std::string_view token) {
    MoveTo(field);
    pieces_.Add(token);
  }
  void Literal(TField field, std::string_view literal) { Token(field, literal); }
  // A value that is missing: an empty cell.
  void Null(TField field) { MoveTo(field); }
  // A name of the 1998 table.
  void Region(TField field, const lookup::TRegionName& name) {
    if (name.plain) {
      Token(field, name.utf8);
    } else {
      Text(field, name.utf8);
    }
  }
  // A name of the region history, which holds nothing that a cell escapes.
  void PlaceName(TField field, const regionhistory::TPlaceName& name) {
    MoveTo(field);
    for (std::size_t i = 0; i < name.partCount; ++i) pieces_.Add(name.parts[i]);
  }
  // Ends the line, with the empty cells of the fields after the last one written.
  void End() {
    MoveTo(TField::regionNow);
    pieces_.Add('\n');
    pieces_.Flush();
  }

 private:
  // Starts the cell of field, after the empty cells of the fields between; field must come after
  // the field written last.
  void MoveTo(TField field) {
    constexpr std::string_view kTabs = "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t";
    static_assert(kTabs.size() >= kFieldCount);
    pieces_.Add(kTabs.substr(0, IndexOf(field) - cell_));
    cell_ = IndexOf(field);
  }

  TPieces pieces_;
  std::size_t cell_ = 0;  // the field whose cell was begun last: the text's, at first
};

// Writes the fields of the record after its text, in their order, through writer (JSON or TSV):
// which fields a record has and what they hold, for both forms.
template <class TWriter>
void WriteFieldsAfterText(TWriter& writer, const lookup::TLineRecord& record) {
  const ascidnum::TIDNumInfo& info = record.info;
  writer.Literal(TField::valid, record.valid ? "true"sv : "false"sv);
  if (record.valid) {
    writer.Token(TField::type, TypeName(info.IDNumType));
    writer.Token(TField::regionCode, record.line.substr(0, 6));
    if (record.region) {
      writer.Region(TField::region, *record.region);
    } else {
      writer.Null(TField::region);
    }
    writer.Token(TField::birthDate, ViewOf(lookup::BirthDate(record.birthYear, record.birthMonth,
                                                             record.birthDayOfMonth)));
    writer.Literal(TField::birthDay, ViewOf(IntegerDigits(info.BirthDay)));
    writer.Token(TField::sex, SexName(info.Sex));
    writer.Token(TField::checksum, ChecksumName(info.ChecksumRst));
    if (info.IDNumType == ascidnum::TIDNumType::idnum15) {
      writer.Token(TField::upgraded, ViewOf(lookup::Upgraded(record.line)));
    }
  }
  if (!record.error.empty()) writer.Text(TField::error, record.error);
  if (!record.valid) {
    writer.Token(TField::reason, record.reason);
    const std::string_view expectedCheck = lookup::ExpectedCheck(record);
    if (!expectedCheck.empty()) writer.Token(TField::expectedCheck, expectedCheck);
  }
  if (record.valid) {
    // The history's names and labels hold nothing that JSON or TSV escapes.
    const lookup::TRegionHistory& history = record.regionHistory;
    if (history.atBirth) {
      writer.PlaceName(TField::regionAtBirth, history.atBirth->name);
      writer.Token(TField::regionDated, lookup::DatedName(history.atBirth->dated));
    } else {
      writer.Null(TField::regionAtBirth);
      writer.Null(TField::regionDated);
    }
    if (history.now) {
      writer.PlaceName(TField::regionNow, *history.now);
    } else {
      writer.Null(TField::regionNow);
    }
  }
  writer.End();
}

}  // namespace

std::vector<std::string_view> RecordFieldNames() {
  std::vector<std::string_view> names;
  for (const TFieldName& field : kFields) names.push_back(field.name);
  return names;
}

std::string_view TsvHeader() noexcept {
  static const std::string header = [] {
    std::string line;
    for (const TFieldName& field : kFields) {
      if (!line.empty()) line += '\t';
      line += field.name;
    }
    return line + '\n';
  }();
  return header;
}

void AppendJsonRecord(std::string& out, const lookup::TLineRecord& record) {
  TJsonWriter writer(out);
  writer.Text(TField::text, record.line);
  WriteFieldsAfterText(writer, record);
}

void AppendTsvRecord(std::string& out, const lookup::TLineRecord& record) {
  TTsvWriter writer(out);
  writer.Text(TField::text, record.line);
  WriteFieldsAfterText(writer, record);
}

void TLongLineRecord::Begin(std::string& out, bool json) {
  json_ = json;
  length_ = 0;
  utf8Error_.clear();
  if (json_) out += R"({"text":")"sv;
}

void TLongLineRecord::Append(std::string& out, std::string_view piece) {
  if (utf8Error_.empty()) {
    const std::size_t errorAt = unicode::Utf8ErrorOffset(piece);
    if (errorAt != unicode::kDecodedWhole) utf8Error_ = lookup::InvalidUtf8Error(length_ + errorAt);
  }
  if (json_) {
    AppendJsonStringPiece(out, piece);
  } else {
    AppendTsvCell(out, piece);
  }
  length_ += piece.size();
}

void TLongLineRecord::End(std::string& out, bool cutShort) {
  record_.valid = false;
  // Whatever bytes are missing, the line is too long already, or is no text already.
  record_.reason = utf8Error_.empty() ? lookup::kReasonLength : lookup::kReasonEncoding;
  record_.error = utf8Error_.empty() && cutShort ? "cut short by a read error" : utf8Error_;
  if (json_) {
    out += '"';
    TJsonWriter writer(out);
    WriteFieldsAfterText(writer, record_);
  } else {
    TTsvWriter writer(out);
    WriteFieldsAfterText(writer, record_);
  }
}

}  // namespace cli
