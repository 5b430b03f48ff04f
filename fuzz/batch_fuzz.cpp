// Fuzzes the batch writers: the input is split into lines as the batch splits a file, and each
// line, and the whole input as one line, is judged and written in both forms. Every record is one
// line. A JSON record is one strict JSON object whose "text" gives back the line (each byte that
// starts no UTF-8 sequence as U+FFFD). A TSV record has as many cells as the header has columns,
// holds only escaped control characters and well-formed UTF-8, its text cell gives back the
// line's bytes exactly, and each other cell says what the JSON member of the same name says.
// An invalid line's reason is that of the parser's reading of its UTF-16 code units, which the
// batch skips for an ASCII line.
// Whether a line is a number, and its fields, come from the model of the rules
// (tests/differential), the fields of the region history from its model over the data files. The
// checks read the column list from the header and know only the members whose meaning is fixed,
// so that new columns need no change here.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ascidnum.h"
#include "fuzz_support.h"
#include "history_model.h"
#include "json_check.h"
#include "judge_line.h"
#include "lines.h"
#include "lookup.h"
#include "model.h"
#include "record_output.h"

namespace {

// The built-in table's names, made once as a batch run makes them.
const lookup::TRegionNames kBuiltInNames(lookup::BuiltInTable());
const cli::TRecordWriter kJsonWriter(kBuiltInNames, true);
const cli::TRecordWriter kTsvWriter(kBuiltInNames, false);

using fuzz::Expect;
using fuzz::TJsonKind;
using fuzz::TJsonMember;

std::vector<std::string> Split(std::string_view line, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t found; (found = line.find(separator, start)) != std::string_view::npos;
       start = found + 1) {
    parts.emplace_back(line.substr(start, found - start));
  }
  parts.emplace_back(line.substr(start));
  return parts;
}

// The header's column names, read once.
const std::vector<std::string>& Columns() {
  static const std::vector<std::string> columns = [] {
    const std::string line = cli::TsvHeader();
    Expect(!line.empty() && line.back() == '\n', "the header is one line");
    const std::string_view header(line.data(), line.size() - 1);
    return Split(header, '\t');
  }();
  return columns;
}

// A TSV cell with its escapes undone, or nothing when it holds an escape that the writer does not
// make.
std::optional<std::string> Unescaped(std::string_view cell) {
  std::string bytes;
  for (std::size_t at = 0; at < cell.size(); ++at) {
    if (cell[at] != '\\') {
      bytes += cell[at];
      continue;
    }
    if (++at == cell.size()) return std::nullopt;
    const std::size_t simple = std::string_view("\\trn").find(cell[at]);
    if (simple != std::string_view::npos) {
      bytes += "\\\t\r\n"[simple];
      continue;
    }
    unsigned value = 0;
    const std::string_view hex = cell.substr(at + 1, 2);
    if (cell[at] != 'x' || hex.size() != 2 ||
        hex.find_first_not_of("0123456789ABCDEF") != std::string_view::npos) {
      return std::nullopt;
    }
    std::from_chars(hex.data(), hex.data() + 2, value, 16);
    bytes += static_cast<char>(value);
    at += 2;
  }
  return bytes;
}

// line with each byte that starts no well-formed UTF-8 sequence replaced by U+FFFD.
std::string WithReplacements(std::string_view line) {
  std::string text;
  for (std::size_t at = 0; at < line.size();) {
    const std::size_t length = fuzz::WellFormedLength(line.substr(at));
    text += length == 0 ? std::string_view("\xEF\xBF\xBD") : line.substr(at, length);
    at += length == 0 ? 1 : length;
  }
  return text;
}

const TJsonMember* MemberNamed(const std::vector<TJsonMember>& members, std::string_view name) {
  for (const TJsonMember& member : members) {
    if (member.name == name) return &member;
  }
  return nullptr;
}

// The place name of code in the built-in table, found line by line.
std::optional<std::string> PlaceNameOf(std::string_view code) {
  const lookup::TLineHolder& table = lookup::BuiltInTable();
  for (std::size_t i = 0; i < table.LineCount(); ++i) {
    const std::u16string_view line = table.LineAt(i);
    if (line.size() > 7 && line[6] == u'\t' && std::equal(code.begin(), code.end(), line.begin())) {
      std::string name;
      for (char16_t unit : line.substr(7)) fuzz::AppendUtf8Of(name, unit);  // the table is all BMP
      return name;
    }
  }
  return std::nullopt;
}

std::string_view StringOf(const std::vector<TJsonMember>& members, std::string_view name) {
  const TJsonMember* member = MemberNamed(members, name);
  Expect(member != nullptr && member->kind == TJsonKind::string,
         "a valid number's record has its fields");
  return member->value;
}

// The model of the region history, read once from the data files.
const model::THistory& History() {
  static const model::THistory history(TOVRAND_DATA_DIR);
  Expect(!history.Empty(), "the region history's files can be read");
  return history;
}

// A member that holds a string, or null for none.
bool HoldsStringOrNull(const TJsonMember* member, const std::optional<std::string>& expected) {
  return member != nullptr &&
         (expected ? member->kind == TJsonKind::string && member->value == *expected
                   : member->kind == TJsonKind::null);
}

// The members of the region history, against the model's reading of it as at the birth in the
// number's digits (YYYYMMDD).
void CheckHistoryMembers(std::string_view code, std::string_view digits,
                         const std::vector<TJsonMember>& members) {
  const model::TRegionFields expected =
      History().FieldsOf(std::string(code), std::stoi(std::string(digits.substr(0, 4))),
                         std::stoi(std::string(digits.substr(4, 2))));
  Expect(HoldsStringOrNull(MemberNamed(members, "region_at_birth"), expected.atBirth),
         "region_at_birth is the name as at the birth, or null");
  Expect(HoldsStringOrNull(MemberNamed(members, "region_dated"), expected.dated),
         "region_dated says how that name was found, or null");
  Expect(HoldsStringOrNull(MemberNamed(members, "region_now"), expected.now),
         "region_now is the name in the current list, or null");
}

// The members that a valid number's record must hold, against the model's judgement of it.
void CheckNumberMembers(std::string_view line, const model::TNumber& number,
                        const std::vector<TJsonMember>& members) {
  const std::string_view code = line.substr(0, 6);
  Expect(StringOf(members, "type") == (number.eighteen ? "idnum18" : "idnum15"),
         "type follows the length");
  Expect(StringOf(members, "region_code") == code, "region_code is the first six characters");
  Expect(StringOf(members, "sex") == (number.male ? "male" : "female"),
         "sex follows the sex digit");
  Expect(StringOf(members, "checksum") == (number.eighteen ? "correct" : "none"),
         "checksum follows the form");

  const TJsonMember* region = MemberNamed(members, "region");
  const std::optional<std::string> name = PlaceNameOf(code);
  Expect(region != nullptr && (name ? region->kind == TJsonKind::string && region->value == *name
                                    : region->kind == TJsonKind::null),
         "region is the table's place name of the code, or null");

  const std::string_view date = StringOf(members, "birth_date");
  const std::string digits =
      number.eighteen ? std::string(line.substr(6, 8)) : "19" + std::string(line.substr(6, 6));
  Expect(date.size() == 10 && date[4] == '-' && date[7] == '-' &&
             std::string(date.substr(0, 4)).append(date.substr(5, 2)).append(date.substr(8, 2)) ==
                 digits,
         "birth_date is the number's date as YYYY-MM-DD");
  const TJsonMember* day = MemberNamed(members, "birth_day");
  Expect(day != nullptr && day->kind == TJsonKind::number &&
             day->value == std::to_string(number.birthDay),
         "birth_day counts the days since 30 December 1899");
  CheckHistoryMembers(code, digits, members);

  const TJsonMember* upgraded = MemberNamed(members, "upgraded");
  Expect((upgraded != nullptr) == !number.eighteen,
         "a 15-character number, and only it, is upgraded");
  if (upgraded == nullptr) return;
  Expect(
      upgraded->kind == TJsonKind::string && upgraded->value.size() == 18 &&
          upgraded->value.substr(0, 17) ==
              std::string(code) + digits.substr(0, 8) + std::string(line.substr(12)) &&
          model::JudgeNumber(std::u16string(upgraded->value.begin(), upgraded->value.end())).valid,
      "upgraded is the number with 19 and its check character");
}

// The reason and expected check of an invalid line that is text: those of the parser's reading of
// its UTF-16 code units, which the batch does not take for an ASCII line.
void CheckReasonMembers(const std::u16string& text, const std::vector<TJsonMember>& members) {
  static constexpr std::string_view kReasons[] = {"", "length", "characters", "date", "checksum"};
  const ascidnum::TIDNumReading reading = ascidnum::ReadIDNum(text);
  Expect(StringOf(members, "reason") == kReasons[static_cast<std::size_t>(reading.fault)],
         "reason is the first test that the text's code units fail");
  const TJsonMember* expectedCheck = MemberNamed(members, "expected_check");
  Expect(reading.fault == ascidnum::TIDNumFault::nfChecksum
             ? expectedCheck != nullptr &&
                   expectedCheck->value ==
                       std::string(1, static_cast<char>(ascidnum::CalcCheckCode(text)))
             : expectedCheck == nullptr,
         "expected_check is the right check character, for a checksum fault only");
}

// True when message holds "byte N" with no digit after N: NamesByte("bad at byte 3", 3) == true.
bool NamesByte(std::string_view message, std::size_t n) {
  const std::string named = "byte " + std::to_string(n);
  const std::size_t at = message.find(named);
  const std::size_t after = at + named.size();
  return at != std::string_view::npos &&
         (after == message.size() || message[after] < '0' || message[after] > '9');
}

// Checks the JSON record of line and gives its members.
std::vector<TJsonMember> CheckJson(std::string_view line, std::string_view json) {
  Expect(!json.empty() && json.find('\n') == json.size() - 1, "a JSON record is one line");
  const std::optional<std::vector<TJsonMember>> members =
      fuzz::ReadJsonObject(json.substr(0, json.size() - 1));
  Expect(members.has_value(), "a JSON record is a JSON object");
  const TJsonMember* text = MemberNamed(*members, "text");
  const TJsonMember* valid = MemberNamed(*members, "valid");
  const TJsonMember* error = MemberNamed(*members, "error");
  Expect(!members->empty() && &members->front() == text && text->kind == TJsonKind::string,
         "a JSON record starts with its text");
  Expect(valid != nullptr && valid->kind == TJsonKind::boolean,
         "a JSON record says whether it is valid");

  const std::size_t badByte = fuzz::FirstBadByte(line);
  const bool isUtf8 = badByte == std::string_view::npos;
  Expect(text->value == (isUtf8 ? std::string(line) : WithReplacements(line)),
         "the text gives back the line, each bad byte as U+FFFD");
  Expect((error != nullptr) == !isUtf8, "an error is named exactly for a line that is not UTF-8");
  Expect(isUtf8 || NamesByte(error->value, badByte + 1),
         "the error names the first bad byte, counted from 1");
  // UTF-8 cannot start with FF FE, so TextOf reads the line as UTF-8.
  const std::u16string lineText = isUtf8 ? fuzz::TextOf(line) : std::u16string();
  const model::TNumber number = isUtf8 ? model::JudgeNumber(lineText) : model::TNumber{};
  Expect(valid->value == (number.valid ? "true" : "false"),
         "valid says whether the line is a number");
  if (number.valid) CheckNumberMembers(line, number, *members);
  if (isUtf8 && !number.valid) CheckReasonMembers(lineText, *members);
  return *members;
}

void CheckTsv(std::string_view line, std::string_view tsv, const std::vector<TJsonMember>& json) {
  Expect(!tsv.empty() && tsv.find('\n') == tsv.size() - 1, "a TSV record is one line");
  tsv.remove_suffix(1);
  for (std::size_t at = 0; at < tsv.size();) {
    const std::size_t length = fuzz::WellFormedLength(tsv.substr(at));
    const unsigned char byte = static_cast<unsigned char>(tsv[at]);
    const bool c1 = length == 2 && byte == 0xC2 && static_cast<unsigned char>(tsv[at + 1]) < 0xA0;
    Expect(length != 0 && !c1 && (byte >= 0x20 || byte == '\t') && byte != 0x7F,
           "a TSV record holds well-formed UTF-8 and no control character but TAB");
    at += length;
  }
  const std::vector<std::string> cells = Split(tsv, '\t');
  const std::vector<std::string>& columns = Columns();
  Expect(cells.size() == columns.size(), "a TSV record has the header's columns");
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const std::optional<std::string> value = Unescaped(cells[i]);
    Expect(value.has_value(), "a TSV cell holds only the writer's escapes");
    if (columns[i] == "text") {
      Expect(*value == line, "the text cell gives back the line's bytes exactly");
      continue;
    }
    const TJsonMember* member = MemberNamed(json, columns[i]);
    const bool empty = member == nullptr || member->kind == TJsonKind::null;
    Expect(*value == (empty ? std::string() : member->value),
           "a TSV cell says what the JSON member says");
  }
}

void CheckLine(std::string_view line, lookup::TLineRecord& reused) {
  lookup::JudgeLine(line, kBuiltInNames, reused);
  std::string json;
  std::string tsv;
  kJsonWriter.Append(json, reused);
  kTsvWriter.Append(tsv, reused);

  lookup::TLineRecord fresh;
  lookup::JudgeLine(line, kBuiltInNames, fresh);
  std::string freshOut;
  kJsonWriter.Append(freshOut, fresh);
  kTsvWriter.Append(freshOut, fresh);
  Expect(freshOut == json + tsv, "nothing of the previous line leaks into a record");

  CheckTsv(line, tsv, CheckJson(line, json));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = fuzz::BytesOf(data, size);
  lookup::TLineRecord record;
  const std::string_view afterMark = input.substr(cli::ByteOrderMarkLength(input));
  const std::size_t used = cli::ForEachLine(afterMark, true, [&](std::string_view line) {
    Expect(line.find('\n') == std::string_view::npos, "a line holds no LF");
    CheckLine(line, record);
  });
  Expect(used == afterMark.size(), "the last line is read to the end");
  CheckLine(input, record);
  return 0;
}
