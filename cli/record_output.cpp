#include "record_output.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "escape.h"
#include "utf8.h"

namespace cli {
namespace {

using namespace std::string_view_literals;

enum class TFormat { json, tsv };

// Appends bytes that may hold any character: as a JSON string, or as a TSV cell.
void AppendText(std::string& out, std::string_view bytes, TFormat format) {
  if (format == TFormat::json) {
    AppendJsonString(out, bytes);
  } else {
    AppendTsvCell(out, bytes);
  }
}

// Appends a value of the region history that holds no character JSON or TSV escapes (the
// embedder refuses control characters, quotes and backslashes in names): appendValue(out) writes
// it as it stands, quoted in JSON; when there is none, JSON's null or an empty TSV cell.
template <class AppendValue>
void AppendPlainOrNull(std::string& out, bool present, TFormat format, AppendValue appendValue) {
  if (!present) {
    if (format == TFormat::json) out += "null"sv;
    return;
  }
  if (format == TFormat::json) out += '"';
  appendValue(out);
  if (format == TFormat::json) out += '"';
}

// The birth date of a valid number as YYYY-MM-DD, read from its digits; 15-character numbers are
// of the 1900s. BirthDate("000000000228123") holds "1900-02-28".
std::array<char, 10> BirthDate(std::string_view number) {
  const bool is18 = number.size() == 18;
  const std::string_view year = is18 ? number.substr(6, 4) : number.substr(6, 2);
  const std::string_view monthAndDay = number.substr(is18 ? 10 : 8, 4);
  std::array<char, 10> date = {'1', '9', '0', '0', '-', '0', '0', '-', '0', '0'};
  std::copy(year.begin(), year.end(), date.begin() + 4 - year.size());
  std::copy(monthAndDay.begin(), monthAndDay.begin() + 2, date.begin() + 5);
  std::copy(monthAndDay.begin() + 2, monthAndDay.end(), date.begin() + 8);
  return date;
}

// The 18-character form of a valid 15-character number: "19" put before the year, the check
// character appended. Upgraded(u"110101000101120") holds "110101190001011201".
std::array<char, 18> Upgraded(std::u16string_view number15) {
  char16_t upgraded[18];
  std::copy(number15.begin(), number15.begin() + 6, upgraded);
  upgraded[6] = u'1';
  upgraded[7] = u'9';
  std::copy(number15.begin() + 6, number15.end(), upgraded + 8);
  upgraded[17] = ascidnum::CalcCheckCode(std::u16string_view(upgraded, 18));
  std::array<char, 18> ascii;
  std::copy(upgraded, upgraded + 18, ascii.begin());
  return ascii;
}

template <std::size_t N>
std::string_view ViewOf(const std::array<char, N>& chars) noexcept {
  return std::string_view(chars.data(), N);
}

void AppendInteger(std::string& out, double wholeNumber) {
  char digits[24];
  const auto end =
      std::to_chars(digits, digits + sizeof digits, static_cast<long long>(wholeNumber)).ptr;
  out.append(digits, end);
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

// When a field applies to a record: one bit for each condition a record may meet.
enum TCondition : unsigned {
  kAlways = 1u << 0,
  kIfValid = 1u << 1,
  kIfInvalid = 1u << 2,
  kIfFifteenCharacters = 1u << 3,  // valid, and of 15 characters
  kIfError = 1u << 4,
  kIfExpectedCheck = 1u << 5,
};

// The conditions the record meets, as TCondition bits.
unsigned ConditionsMet(const TBatchRecord& record) noexcept {
  unsigned met = kAlways | (record.valid ? kIfValid : kIfInvalid);
  if (record.valid && record.info.IDNumType == ascidnum::TIDNumType::idnum15) {
    met |= kIfFifteenCharacters;
  }
  if (!record.error.empty()) met |= kIfError;
  if (record.expectedCheck != 0) met |= kIfExpectedCheck;
  return met;
}

// What a field's value is: text, which the field escapes itself for the format; a token of plain
// ASCII letters, digits and signs, which JSON quotes; or a JSON literal (a number, true, false).
enum class TKind { text, token, literal };

// One field of the record: its name, the kind of its value, when it applies, and how its value is
// written.
struct TRecordField {
  std::string_view name;
  TKind kind;
  TCondition appliesWhen;
  void (*append)(std::string& out, const TBatchRecord& record, TFormat format);
};

// The fields in their order. The first, the text, applies to every record.
constexpr TRecordField kFields[] = {
    {"text", TKind::text, kAlways,
     [](std::string& out, const TBatchRecord& r, TFormat f) { AppendText(out, r.line, f); }},
    {"valid", TKind::literal, kAlways,
     [](std::string& out, const TBatchRecord& r, TFormat) {
       out += r.valid ? "true"sv : "false"sv;
     }},
    {"type", TKind::token, kIfValid,
     [](std::string& out, const TBatchRecord& r, TFormat) { out += TypeName(r.info.IDNumType); }},
    {"region_code", TKind::token, kIfValid,
     [](std::string& out, const TBatchRecord& r, TFormat) { out += r.line.substr(0, 6); }},
    {"region", TKind::text, kIfValid,
     [](std::string& out, const TBatchRecord& r, TFormat f) {
       if (r.region) {
         AppendText(out, *r.region, f);
       } else if (f == TFormat::json) {
         out += "null"sv;
       }
     }},
    {"birth_date", TKind::token, kIfValid,
     [](std::string& out, const TBatchRecord& r, TFormat) { out += ViewOf(BirthDate(r.line)); }},
    {"birth_day", TKind::literal, kIfValid,
     [](std::string& out, const TBatchRecord& r, TFormat) { AppendInteger(out, r.info.BirthDay); }},
    {"sex", TKind::token, kIfValid,
     [](std::string& out, const TBatchRecord& r, TFormat) { out += SexName(r.info.Sex); }},
    {"checksum", TKind::token, kIfValid,
     [](std::string& out, const TBatchRecord& r, TFormat) {
       out += ChecksumName(r.info.ChecksumRst);
     }},
    {"upgraded", TKind::token, kIfFifteenCharacters,
     [](std::string& out, const TBatchRecord& r, TFormat) { out += ViewOf(Upgraded(r.text)); }},
    {"error", TKind::text, kIfError,
     [](std::string& out, const TBatchRecord& r, TFormat f) { AppendText(out, r.error, f); }},
    {"reason", TKind::token, kIfInvalid,
     [](std::string& out, const TBatchRecord& r, TFormat) { out += r.reason; }},
    {"expected_check", TKind::token, kIfExpectedCheck,
     [](std::string& out, const TBatchRecord& r, TFormat) { out += r.expectedCheck; }},
    {"region_at_birth", TKind::text, kIfValid,
     [](std::string& out, const TBatchRecord& r, TFormat f) {
       const auto& atBirth = r.regionHistory.atBirth;
       AppendPlainOrNull(out, atBirth.has_value(), f,
                         [&](std::string& o) { regionhistory::AppendPlaceName(o, atBirth->name); });
     }},
    {"region_dated", TKind::text, kIfValid,
     [](std::string& out, const TBatchRecord& r, TFormat f) {
       const auto& atBirth = r.regionHistory.atBirth;
       AppendPlainOrNull(out, atBirth.has_value(), f,
                         [&](std::string& o) { o += lookup::DatedName(atBirth->dated); });
     }},
    {"region_now", TKind::text, kIfValid,
     [](std::string& out, const TBatchRecord& r, TFormat f) {
       const auto& now = r.regionHistory.now;
       AppendPlainOrNull(out, now.has_value(), f,
                         [&](std::string& o) { regionhistory::AppendPlaceName(o, *now); });
     }},
};

// What starts each field's JSON member: a comma (but before the text), the quoted name, a colon,
// and the opening quote of a token. Made once, so that a member's start is one append.
const std::vector<std::string> kJsonMemberStarts = [] {
  std::vector<std::string> starts;
  for (const TRecordField& field : kFields) {
    starts.push_back((starts.empty() ? "\"" : ",\"") + std::string(field.name) +
                     "\":" + (field.kind == TKind::token ? "\"" : ""));
  }
  return starts;
}();

// Appends the fields of the record from the one at index first on, and the record's end: JSON
// members and "}", or TSV cells (a TAB before each but the text); then an LF.
template <TFormat format>
void AppendFieldsFrom(std::string& out, const TBatchRecord& record, std::size_t first) {
  const unsigned met = ConditionsMet(record);
  for (std::size_t i = first; i < std::size(kFields); ++i) {
    const TRecordField& field = kFields[i];
    const bool applies = (field.appliesWhen & met) != 0;
    if constexpr (format == TFormat::tsv) {
      if (i > 0) out += '\t';
      if (applies) field.append(out, record, format);
    } else if (applies) {
      out += kJsonMemberStarts[i];
      field.append(out, record, format);
      if (field.kind == TKind::token) out += '"';
    }
  }
  out += format == TFormat::json ? "}\n"sv : "\n"sv;
}

}  // namespace

std::vector<std::string_view> RecordFieldNames() {
  std::vector<std::string_view> names;
  for (const TRecordField& field : kFields) names.push_back(field.name);
  return names;
}

std::string_view TsvHeader() noexcept {
  static const std::string header = [] {
    std::string line;
    for (const TRecordField& field : kFields) {
      if (!line.empty()) line += '\t';
      line += field.name;
    }
    return line + '\n';
  }();
  return header;
}

void AppendJsonRecord(std::string& out, const TBatchRecord& record) {
  out += '{';
  AppendFieldsFrom<TFormat::json>(out, record, 0);
}

void AppendTsvRecord(std::string& out, const TBatchRecord& record) {
  AppendFieldsFrom<TFormat::tsv>(out, record, 0);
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
    if (errorAt != unicode::kDecodedWhole) utf8Error_ = InvalidUtf8Error(length_ + errorAt);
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
  record_.reason = utf8Error_.empty() ? kReasonLength : kReasonEncoding;
  record_.error = utf8Error_.empty() && cutShort ? "cut short by a read error" : utf8Error_;
  if (json_) out += '"';
  if (json_) {
    AppendFieldsFrom<TFormat::json>(out, record_, 1);
  } else {
    AppendFieldsFrom<TFormat::tsv>(out, record_, 1);
  }
}

}  // namespace cli
