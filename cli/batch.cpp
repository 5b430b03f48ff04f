#include "batch.h"

#include <charconv>

#include "utf8.h"

namespace cli {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

void AppendHexByte(std::string& out, const char* prefix, unsigned char byte) {
  out += prefix;
  out += kHexDigits[byte >> 4];
  out += kHexDigits[byte & 0x0F];
}

// True for the two-byte UTF-8 sequences of the C1 control characters U+0080 to U+009F.
bool IsC1Control(std::string_view sequence) noexcept {
  return sequence.size() == 2 && static_cast<unsigned char>(sequence[0]) == 0xC2 &&
         static_cast<unsigned char>(sequence[1]) <= 0x9F;
}

bool IsC0ControlOrDelete(unsigned char byte) noexcept { return byte < 0x20 || byte == 0x7F; }

// The birth date of a valid number as "YYYY-MM-DD", read from its digits; 15-character numbers
// are of the 1900s. BirthDateOf("000000000228123") == "1900-02-28".
std::string BirthDateOf(std::string_view number) {
  const bool is18 = number.size() == 18;
  std::string date = is18 ? std::string(number.substr(6, 4)) : "19" + std::string(number.substr(6, 2));
  const std::string_view monthAndDay = number.substr(is18 ? 10 : 8, 4);
  date += '-';
  date += monthAndDay.substr(0, 2);
  date += '-';
  date += monthAndDay.substr(2, 2);
  return date;
}

// The 18-character form of a valid 15-character number: "19" put before the year, the check
// character appended. UpgradedOf("110101000101120") == "110101190001011201".
std::string UpgradedOf(std::string_view number15) {
  std::string upgraded = std::string(number15.substr(0, 6)) + "19" + std::string(number15.substr(6));
  const std::u16string digits(upgraded.begin(), upgraded.end());
  upgraded += static_cast<char>(ascidnum::CalcCheckCode(digits + u'0'));
  return upgraded;
}

const char* TypeName(ascidnum::TIDNumType type) noexcept {
  return type == ascidnum::TIDNumType::idnum18 ? "idnum18" : "idnum15";
}

const char* SexName(ascidnum::TSex sex) noexcept {
  return sex == ascidnum::TSex::sexMale ? "male" : "female";
}

const char* ChecksumName(ascidnum::TChecksumRst checksum) noexcept {
  return checksum == ascidnum::TChecksumRst::csChecksumCorrect ? "correct" : "none";
}

void AppendInteger(std::string& out, double wholeNumber) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, static_cast<long long>(wholeNumber)).ptr;
  out.append(digits, end);
}

// Appends ,"name":"value" with a value that needs no escaping.
void AppendJsonField(std::string& out, const char* name, std::string_view plainValue) {
  out += ",\"";
  out += name;
  out += "\":\"";
  out += plainValue;
  out += '"';
}

}  // namespace

TBatchRecord JudgeLine(std::string_view line, const lookup::TLineHolder& table) {
  TBatchRecord record;
  record.line = line;
  const TUtf8Decoding decoded = DecodeUtf8(line);
  if (decoded.errorAt != TUtf8Decoding::kNoError) {
    record.error = "invalid UTF-8 at byte " + std::to_string(decoded.errorAt + 1);
    return record;
  }
  record.valid = ascidnum::ParseIDNum(decoded.text, record.info);
  if (record.valid) {
    if (const auto name = lookup::RegionNameOf(record.info.RegionCode, table)) {
      record.region = EncodeUtf8(*name);
    }
  }
  return record;
}

void AppendJsonString(std::string& out, std::string_view bytes) {
  out += '"';
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t length = Utf8SequenceLength(bytes.substr(at));
    const unsigned char byte = static_cast<unsigned char>(bytes[at]);
    if (length == 0) {
      out += "\xEF\xBF\xBD";
      at += 1;
      continue;
    }
    const std::string_view sequence = bytes.substr(at, length);
    at += length;
    if (length == 1 && (byte == '"' || byte == '\\')) {
      out += '\\';
      out += static_cast<char>(byte);
    } else if (length == 1 && IsC0ControlOrDelete(byte)) {
      switch (byte) {
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: AppendHexByte(out, "\\u00", byte);
      }
    } else if (IsC1Control(sequence)) {
      AppendHexByte(out, "\\u00", static_cast<unsigned char>(sequence[1]));
    } else {
      out += sequence;
    }
  }
  out += '"';
}

void AppendTsvCell(std::string& out, std::string_view bytes) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t length = Utf8SequenceLength(bytes.substr(at));
    const unsigned char byte = static_cast<unsigned char>(bytes[at]);
    if (length == 0) {
      AppendHexByte(out, "\\x", byte);
      at += 1;
      continue;
    }
    const std::string_view sequence = bytes.substr(at, length);
    at += length;
    if (length == 1 && IsC0ControlOrDelete(byte)) {
      switch (byte) {
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        default: AppendHexByte(out, "\\x", byte);
      }
    } else if (length == 1 && byte == '\\') {
      out += "\\\\";
    } else if (IsC1Control(sequence)) {
      AppendHexByte(out, "\\x", static_cast<unsigned char>(sequence[0]));
      AppendHexByte(out, "\\x", static_cast<unsigned char>(sequence[1]));
    } else {
      out += sequence;
    }
  }
}

void AppendJsonRecord(std::string& out, const TBatchRecord& record) {
  out += "{\"text\":";
  AppendJsonString(out, record.line);
  out += record.valid ? ",\"valid\":true" : ",\"valid\":false";
  if (!record.error.empty()) {
    out += ",\"error\":";
    AppendJsonString(out, record.error);
  }
  if (record.valid) {
    const ascidnum::TIDNumInfo& info = record.info;
    AppendJsonField(out, "type", TypeName(info.IDNumType));
    AppendJsonField(out, "region_code", record.line.substr(0, 6));
    out += ",\"region\":";
    if (record.region) {
      AppendJsonString(out, *record.region);
    } else {
      out += "null";
    }
    AppendJsonField(out, "birth_date", BirthDateOf(record.line));
    out += ",\"birth_day\":";
    AppendInteger(out, info.BirthDay);
    AppendJsonField(out, "sex", SexName(info.Sex));
    AppendJsonField(out, "checksum", ChecksumName(info.ChecksumRst));
    if (info.IDNumType == ascidnum::TIDNumType::idnum15) {
      AppendJsonField(out, "upgraded", UpgradedOf(record.line));
    }
  }
  out += "}\n";
}

std::string_view TsvHeader() noexcept {
  return "text\tvalid\ttype\tregion_code\tregion\tbirth_date\tbirth_day\tsex\tchecksum\tupgraded\terror\n";
}

void AppendTsvRecord(std::string& out, const TBatchRecord& record) {
  AppendTsvCell(out, record.line);
  out += record.valid ? "\ttrue\t" : "\tfalse\t";
  if (record.valid) {
    const ascidnum::TIDNumInfo& info = record.info;
    out += TypeName(info.IDNumType);
    out += '\t';
    out += record.line.substr(0, 6);
    out += '\t';
    if (record.region) AppendTsvCell(out, *record.region);
    out += '\t';
    out += BirthDateOf(record.line);
    out += '\t';
    AppendInteger(out, info.BirthDay);
    out += '\t';
    out += SexName(info.Sex);
    out += '\t';
    out += ChecksumName(info.ChecksumRst);
    out += '\t';
    if (info.IDNumType == ascidnum::TIDNumType::idnum15) out += UpgradedOf(record.line);
    out += '\t';
  } else {
    out += "\t\t\t\t\t\t\t\t";
  }
  AppendTsvCell(out, record.error);
  out += '\n';
}

}  // namespace cli
