#include "batch.h"

#include <algorithm>
#include <charconv>

#include "utf8.h"

namespace cli {
namespace {

using namespace std::string_view_literals;

constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr std::string_view kReplacementChar = "\xEF\xBF\xBD";

void AppendHexByte(std::string& out, std::string_view prefix, unsigned char byte) {
  out += prefix;
  out += kHexDigits[byte >> 4];
  out += kHexDigits[byte & 0x0F];
}

// True for the bytes that stand for themselves in both output forms: printable ASCII other than
// the quote and the backslash.
bool IsPlainAscii(unsigned char byte) noexcept {
  return byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\';
}

// True for the two-byte UTF-8 sequences of the C1 control characters U+0080 to U+009F.
bool IsC1Control(std::string_view sequence) noexcept {
  return sequence.size() == 2 && static_cast<unsigned char>(sequence[0]) == 0xC2 &&
         static_cast<unsigned char>(sequence[1]) <= 0x9F;
}

// Copies bytes to out, but hands each piece that is not plain text to escape(out, piece,
// wellFormed): a one-byte sequence that is not plain ASCII, a C1 control character, and each byte
// that starts no UTF-8 sequence (as a one-byte piece with wellFormed false).
template <class Escape>
void AppendWithEscapes(std::string& out, std::string_view bytes, Escape escape) {
  std::size_t copiedTo = 0;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const unsigned char byte = static_cast<unsigned char>(bytes[at]);
    if (IsPlainAscii(byte)) {
      ++at;
      continue;
    }
    const std::size_t length = byte < 0x80 ? 1 : unicode::Utf8SequenceLength(bytes.substr(at));
    const std::string_view piece = bytes.substr(at, length == 0 ? 1 : length);
    if (length > 1 && !IsC1Control(piece)) {
      at += length;
      continue;
    }
    out.append(bytes.data() + copiedTo, at - copiedTo);
    escape(out, piece, length != 0);
    at += piece.size();
    copiedTo = at;
  }
  out.append(bytes.data() + copiedTo, at - copiedTo);
}

// The escape of AppendJsonString for one piece that AppendWithEscapes hands it.
void EscapeForJson(std::string& out, std::string_view piece, bool wellFormed) {
  const unsigned char byte = static_cast<unsigned char>(piece[0]);
  if (!wellFormed) {
    out += kReplacementChar;
  } else if (piece.size() == 2) {
    AppendHexByte(out, "\\u00", static_cast<unsigned char>(piece[1]));  // C1 control
  } else if (byte == '"' || byte == '\\') {
    out += '\\';
    out += static_cast<char>(byte);
  } else {
    switch (byte) {
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: AppendHexByte(out, "\\u00", byte);
    }
  }
}

// The escape of AppendTsvCell for one piece that AppendWithEscapes hands it.
void EscapeForTsv(std::string& out, std::string_view piece, bool wellFormed) {
  const unsigned char byte = static_cast<unsigned char>(piece[0]);
  if (wellFormed && piece.size() == 2) {  // C1 control
    AppendHexByte(out, "\\x", byte);
    AppendHexByte(out, "\\x", static_cast<unsigned char>(piece[1]));
  } else if (!wellFormed) {
    AppendHexByte(out, "\\x", byte);
  } else {
    switch (byte) {
      case '"': out += '"'; break;
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      default: AppendHexByte(out, "\\x", byte);
    }
  }
}

// Appends the birth date of a valid number as YYYY-MM-DD, read from its digits; 15-character
// numbers are of the 1900s. For "000000000228123" it appends "1900-02-28".
void AppendBirthDate(std::string& out, std::string_view number) {
  const bool is18 = number.size() == 18;
  const std::string_view year = is18 ? number.substr(6, 4) : number.substr(6, 2);
  const std::string_view monthAndDay = number.substr(is18 ? 10 : 8, 4);
  char date[10] = {'1', '9', '0', '0', '-', '0', '0', '-', '0', '0'};
  std::copy(year.begin(), year.end(), date + 4 - year.size());
  std::copy(monthAndDay.begin(), monthAndDay.begin() + 2, date + 5);
  std::copy(monthAndDay.begin() + 2, monthAndDay.end(), date + 8);
  out.append(date, sizeof date);
}

// Appends the 18-character form of a valid 15-character number: "19" put before the year, the
// check character appended. For "110101000101120" it appends "110101190001011201".
void AppendUpgraded(std::string& out, std::u16string_view number15) {
  char16_t upgraded[18];
  std::copy(number15.begin(), number15.begin() + 6, upgraded);
  upgraded[6] = u'1';
  upgraded[7] = u'9';
  std::copy(number15.begin() + 6, number15.end(), upgraded + 8);
  upgraded[17] = ascidnum::CalcCheckCode(std::u16string_view(upgraded, 18));
  char ascii[18];
  std::copy(upgraded, upgraded + 18, ascii);
  out.append(ascii, sizeof ascii);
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

void AppendInteger(std::string& out, double wholeNumber) {
  char digits[24];
  auto* const end =
      std::to_chars(digits, digits + sizeof digits, static_cast<long long>(wholeNumber)).ptr;
  out.append(digits, end);
}

constexpr std::string_view kReasonEncoding = "encoding";
constexpr std::string_view kReasonLength = "length";

// The reason of a record for a text that fails the parser's test fault.
std::string_view ReasonOf(ascidnum::TIDNumFault fault) noexcept {
  switch (fault) {
    case ascidnum::TIDNumFault::nfLength: return kReasonLength;
    case ascidnum::TIDNumFault::nfCharacters: return "characters";
    case ascidnum::TIDNumFault::nfDate: return "date";
    case ascidnum::TIDNumFault::nfChecksum: return "checksum";
    default: return {};
  }
}

// The error of a line whose byte at offset (from 0) starts no UTF-8 sequence.
std::string InvalidUtf8Error(std::size_t offset) {
  return "invalid UTF-8 at byte " + std::to_string(offset + 1);
}

// How many bytes at the end of bytes may be an unfinished UTF-8 sequence that later bytes
// complete: 0 to 3. UnfinishedSequenceLength("ab\xE4\xB8") == 2.
std::size_t UnfinishedSequenceLength(std::string_view bytes) noexcept {
  for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
    const unsigned char byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: its lead may stand further back
    const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    return length > back ? back : 0;
  }
  return 0;
}

// Appends the fields of the record's JSON object that follow "text", and the object's end.
void AppendJsonFieldsAfterText(std::string& out, const TBatchRecord& record) {
  out += record.valid ? R"(,"valid":true)"sv : R"(,"valid":false)"sv;
  if (!record.error.empty()) {
    out += R"(,"error":)"sv;
    AppendJsonString(out, record.error);
  }
  if (!record.valid) {
    out += R"(,"reason":")"sv;
    out += record.reason;
    out += '"';
    if (record.expectedCheck != 0) {
      out += R"(,"expected_check":")"sv;
      out += record.expectedCheck;
      out += '"';
    }
  } else {
    const ascidnum::TIDNumInfo& info = record.info;
    out += R"(,"type":")"sv;
    out += TypeName(info.IDNumType);
    out += R"(","region_code":")"sv;
    out += record.line.substr(0, 6);
    out += R"(","region":)"sv;
    if (record.regionFound) {
      AppendJsonString(out, record.region);
    } else {
      out += "null"sv;
    }
    out += R"(,"birth_date":")"sv;
    AppendBirthDate(out, record.line);
    out += R"(","birth_day":)"sv;
    AppendInteger(out, info.BirthDay);
    out += R"(,"sex":")"sv;
    out += SexName(info.Sex);
    out += R"(","checksum":")"sv;
    out += ChecksumName(info.ChecksumRst);
    out += '"';
    if (info.IDNumType == ascidnum::TIDNumType::idnum15) {
      out += R"(,"upgraded":")"sv;
      AppendUpgraded(out, record.text);
      out += '"';
    }
  }
  out += "}\n"sv;
}

// Appends the TSV cells of the record that follow its text, each after its TAB, and the LF.
void AppendTsvCellsAfterText(std::string& out, const TBatchRecord& record) {
  out += record.valid ? "\ttrue\t"sv : "\tfalse\t"sv;
  if (record.valid) {
    const ascidnum::TIDNumInfo& info = record.info;
    out += TypeName(info.IDNumType);
    out += '\t';
    out += record.line.substr(0, 6);
    out += '\t';
    AppendTsvCell(out, record.region);
    out += '\t';
    AppendBirthDate(out, record.line);
    out += '\t';
    AppendInteger(out, info.BirthDay);
    out += '\t';
    out += SexName(info.Sex);
    out += '\t';
    out += ChecksumName(info.ChecksumRst);
    out += '\t';
    if (info.IDNumType == ascidnum::TIDNumType::idnum15) AppendUpgraded(out, record.text);
    out += '\t';
  } else {
    out += "\t\t\t\t\t\t\t\t"sv;
  }
  AppendTsvCell(out, record.error);
  out += '\t';
  out += record.reason;
  out += '\t';
  if (record.expectedCheck != 0) out += record.expectedCheck;
  out += '\n';
}

}  // namespace

void JudgeLine(std::string_view line, const lookup::TLineHolder& table, TBatchRecord& record) {
  record.line = line;
  record.error.clear();
  record.valid = false;
  record.regionFound = false;
  record.region.clear();
  record.reason = {};
  record.expectedCheck = 0;
  const std::size_t errorAt = unicode::DecodeUtf8(line, record.text);
  if (errorAt != unicode::kDecodedWhole) {
    record.error = InvalidUtf8Error(errorAt);
    record.info = ascidnum::TIDNumInfo{};
    record.reason = kReasonEncoding;
    return;
  }
  record.valid = ascidnum::ParseIDNum(record.text, record.info);
  if (!record.valid) {
    const ascidnum::TIDNumFault fault = ascidnum::IDNumFaultOf(record.text);
    record.reason = ReasonOf(fault);
    // The parser has found characters 1 to 17 to be digits, so CalcCheckCode cannot throw.
    if (fault == ascidnum::TIDNumFault::nfChecksum) {
      record.expectedCheck = static_cast<char>(ascidnum::CalcCheckCode(record.text));
    }
    return;
  }
  if (const auto name = lookup::RegionNameOf(record.info.RegionCode, table)) {
    record.regionFound = true;
    unicode::AppendUtf8(record.region, *name);
  }
}

void AppendJsonString(std::string& out, std::string_view bytes) {
  out += '"';
  AppendWithEscapes(out, bytes, EscapeForJson);
  out += '"';
}

void AppendTsvCell(std::string& out, std::string_view bytes) {
  AppendWithEscapes(out, bytes, EscapeForTsv);
}

void AppendJsonRecord(std::string& out, const TBatchRecord& record) {
  out += R"({"text":)"sv;
  AppendJsonString(out, record.line);
  AppendJsonFieldsAfterText(out, record);
}

std::string_view TsvHeader() noexcept {
  return "text\tvalid\ttype\tregion_code\tregion\tbirth_date\tbirth_"
         "day\tsex\tchecksum\tupgraded\terror"
         "\treason\texpected_check\n";
}

void AppendTsvRecord(std::string& out, const TBatchRecord& record) {
  AppendTsvCell(out, record.line);
  AppendTsvCellsAfterText(out, record);
}

void TLongLineRecord::Begin(std::string& out, bool json) {
  json_ = json;
  length_ = 0;
  utf8Error_.clear();
  if (json_) out += R"({"text":")"sv;
}

std::size_t TLongLineRecord::Append(std::string& out, std::string_view bytes, bool lineEnds) {
  // A piece that ends where a sequence starts is escaped and tested as it would be in the whole
  // line.
  const std::string_view piece =
      bytes.substr(0, bytes.size() - (lineEnds ? 0 : UnfinishedSequenceLength(bytes)));
  if (utf8Error_.empty()) {
    const std::size_t errorAt = unicode::DecodeUtf8(piece, decoded_);
    if (errorAt != unicode::kDecodedWhole) utf8Error_ = InvalidUtf8Error(length_ + errorAt);
  }
  AppendWithEscapes(out, piece, json_ ? EscapeForJson : EscapeForTsv);
  length_ += piece.size();
  return piece.size();
}

void TLongLineRecord::End(std::string& out, bool cutShort) {
  record_.valid = false;
  // Whatever bytes are missing, the line is too long already, or is no text already.
  record_.reason = utf8Error_.empty() ? kReasonLength : kReasonEncoding;
  record_.error = utf8Error_.empty() && cutShort ? "cut short by a read error" : utf8Error_;
  if (json_) {
    out += '"';
    AppendJsonFieldsAfterText(out, record_);
  } else {
    AppendTsvCellsAfterText(out, record_);
  }
}

}  // namespace cli
