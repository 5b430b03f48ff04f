// Build-time tool: turns the dated history of the region codes, its undated codes and its
// timeline of lists into C++ source for region_history.cpp: the lists as months, every distinct
// name part once in one UTF-8 array, and one row of plain numbers per code and name. A name is
// stored as the name of a parent row (its prefecture's or province's) and its own part.
//   embed_region_history region-history.tsv region-undated.tsv region-editions.txt OUTPUT.inc
// A malformed line stops the build with "FILE:LINE: what is wrong" and writes no output.
#include <algorithm>
#include <cstdint>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "embed_support.h"
#include "region_history.h"
#include "utf8.h"

namespace {

using embed::TLineError;
using regionhistory::TMonth;

constexpr std::string_view kHistoryHeader = "code\tname\tfirst_edition\tlast_edition";
constexpr std::string_view kUndatedHeader = "code\tname";
constexpr std::string_view kCurrent = "current";

// One row of either table as read: last is empty for an undated row.
struct TSourceRow {
  std::string code;
  std::string name;  // UTF-8
  TMonth first = 0;
  TMonth last = 0;
};

// Orders rows by their code, for searches by code.
struct TByCode {
  bool operator()(const TSourceRow& row, std::string_view code) const { return row.code < code; }
  bool operator()(std::string_view code, const TSourceRow& row) const { return code < row.code; }
};

// The fields of a line split at TAB. Fields("a\tb") == {"a", "b"}.
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  for (std::size_t start = 0;;) {
    const std::size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab - start));
    if (tab == std::string_view::npos) return fields;
    start = tab + 1;
  }
}

bool IsDigits(std::string_view text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return !text.empty();
}

// The month of a label YYYYMM of 1980 or later, or nothing when it is none.
// LabelMonth("200112") == 263.
std::optional<TMonth> LabelMonth(std::string_view label) {
  if (label.size() != 6 || !IsDigits(label)) return std::nullopt;
  const int value = std::stoi(std::string(label));
  const int month = value % 100;
  if (value / 100 < 1980 || value / 100 > 2999 || month < 1 || month > 12) return std::nullopt;
  return regionhistory::MonthOfLabel(value);
}

// What is wrong with a name, or nothing when it is UTF-8 of at least one character and none that
// JSON or a TSV cell would escape (a control character, a quote, a backslash), so that the batch
// can write names as they stand.
std::optional<std::string> NameFault(std::string_view name) {
  std::u32string decoded;
  if (unicode::DecodeUtf8(name, decoded) != unicode::kDecodedWhole) {
    return "the name is not valid UTF-8";
  }
  if (decoded.empty()) return "empty name";
  for (char32_t c : decoded) {
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return "control character in the name";
    if (c == U'"' || c == U'\\') return "quote or backslash in the name";
  }
  return std::nullopt;
}

// The lines of a table after its header line, which must be header; nothing and error when a
// line is wrong.
std::optional<std::vector<std::string_view>> BodyLines(std::string_view text,
                                                       std::string_view header,
                                                       std::optional<TLineError>& error) {
  std::vector<std::string_view> lines = embed::Lines(text);
  if (lines.empty() || lines[0] != header) {
    error = TLineError{1, "the header line is not \"" + std::string(header) + "\""};
    return std::nullopt;
  }
  lines.erase(lines.begin());
  if (lines.empty()) {
    error = TLineError{1, "no row after the header line"};
    return std::nullopt;
  }
  return lines;
}

// The timeline: one label a line, strictly in time order.
std::vector<TMonth> ReadLists(std::string_view text, std::optional<TLineError>& error) {
  std::vector<TMonth> months;
  for (std::string_view line : embed::Lines(text)) {
    const std::size_t lineNumber = months.size() + 1;
    const auto month = LabelMonth(line);
    if (!month) {
      error = TLineError{lineNumber, "not a list label YYYYMM"};
      return {};
    }
    if (!months.empty() && *month <= months.back()) {
      error = TLineError{lineNumber, "not after the list before it"};
      return {};
    }
    months.push_back(*month);
  }
  if (months.empty()) error = TLineError{0, "no list"};
  return months;
}

// What is wrong with the code and name that begin a row of fieldCount fields, or nothing.
std::optional<std::string> RowFault(const std::vector<std::string_view>& fields,
                                    std::size_t fieldCount) {
  if (fields.size() != fieldCount) {
    return "not " + std::to_string(fieldCount) + " TAB-separated fields";
  }
  if (fields[0].size() != 6 || !IsDigits(fields[0])) return "the code is not six digits";
  return NameFault(fields[1]);
}

// The rows of region-history.tsv, by code and then by first list; "current" stands for
// newestList.
std::vector<TSourceRow> ReadDatedRows(std::string_view text, TMonth newestList,
                                      std::optional<TLineError>& error) {
  const auto lines = BodyLines(text, kHistoryHeader, error);
  if (!lines) return {};
  std::vector<TSourceRow> rows;
  for (std::size_t i = 0; i < lines->size(); ++i) {
    const auto fail = [&](std::string message) {
      error = TLineError{i + 2, std::move(message)};
      return std::vector<TSourceRow>{};
    };
    const std::vector<std::string_view> fields = Fields((*lines)[i]);
    if (auto fault = RowFault(fields, 4)) return fail(*fault);
    const auto first = LabelMonth(fields[2]);
    const auto last =
        fields[3] == kCurrent ? std::optional<TMonth>(newestList) : LabelMonth(fields[3]);
    if (!first || !last) return fail("a list label is not YYYYMM (or current, for the last)");
    if (*first > *last || *last > newestList) {
      return fail("the first list is after the last, or after the newest list");
    }
    TSourceRow row{std::string(fields[0]), std::string(fields[1]), *first, *last};
    if (!rows.empty() && (row.code < rows.back().code ||
                          (row.code == rows.back().code && row.first <= rows.back().first))) {
      return fail("not after the row before it, by code and first list");
    }
    if (rows.size() + 1 == regionhistory::kNoParentRow) return fail("too many rows");
    rows.push_back(std::move(row));
  }
  return rows;
}

// The rows of region-undated.tsv, strictly by code, none of them a code of datedRows.
std::vector<TSourceRow> ReadUndatedRows(std::string_view text,
                                        const std::vector<TSourceRow>& datedRows,
                                        std::optional<TLineError>& error) {
  const auto lines = BodyLines(text, kUndatedHeader, error);
  if (!lines) return {};
  std::vector<TSourceRow> rows;
  for (std::size_t i = 0; i < lines->size(); ++i) {
    const auto fail = [&](std::string message) {
      error = TLineError{i + 2, std::move(message)};
      return std::vector<TSourceRow>{};
    };
    const std::vector<std::string_view> fields = Fields((*lines)[i]);
    if (auto fault = RowFault(fields, 2)) return fail(*fault);
    if (std::binary_search(datedRows.begin(), datedRows.end(), fields[0], TByCode{})) {
      return fail("the dated history has this code");
    }
    if (!rows.empty() && fields[0] <= rows.back().code) {
      return fail("not after the row before it, by code");
    }
    rows.push_back(TSourceRow{std::string(fields[0]), std::string(fields[1]), 0, 0});
  }
  return rows;
}

// Every distinct name part once, and where each starts.
class TNameParts {
 public:
  // Where part starts among the parts, adding it when it is new.
  std::uint32_t OffsetOf(const std::string& part) {
    const auto [at, added] = offsets_.try_emplace(part, static_cast<std::uint32_t>(size_));
    if (added) {
      std::u32string codePoints;
      unicode::DecodeUtf8(part, codePoints);  // the part of a name that NameFault let pass
      source_ += "    u8\"" + embed::CxxLiteralBody(codePoints) + "\"\n";
      size_ += part.size();
    }
    return at->second;
  }
  // The parts as the initialiser of a char array: adjacent u8"" literals, one a line.
  const std::string& Source() const { return source_; }

 private:
  std::map<std::string, std::uint32_t> offsets_;
  std::string source_;
  std::size_t size_ = 0;
};

// The indexes [begin, end) of the rows of code among rows ordered by code.
std::pair<std::size_t, std::size_t> RowsOfCode(std::string_view code,
                                               const std::vector<TSourceRow>& rows) {
  const auto [begin, end] = std::equal_range(rows.begin(), rows.end(), code, TByCode{});
  return {static_cast<std::size_t>(begin - rows.begin()),
          static_cast<std::size_t>(end - rows.begin())};
}

// The index of the row whose name is the longest proper start of name among the dated rows of
// the code's prefecture (XXYY00) and province (XX0000), other than the code itself; or
// kNoParentRow. ParentRow("110115", "北京市大兴区", rows) is the row of 110000 北京市.
std::uint16_t ParentRow(const std::string& code, const std::string& name,
                        const std::vector<TSourceRow>& datedRows) {
  std::uint16_t parent = regionhistory::kNoParentRow;
  std::size_t parentLength = 0;
  for (const std::string& above : {code.substr(0, 4) + "00", code.substr(0, 2) + "0000"}) {
    if (above == code) continue;
    const auto [begin, end] = RowsOfCode(above, datedRows);
    for (std::size_t i = begin; i < end; ++i) {
      const std::string& aboveName = datedRows[i].name;
      if (aboveName.size() > parentLength && aboveName.size() < name.size() &&
          name.compare(0, aboveName.size(), aboveName) == 0) {
        parent = static_cast<std::uint16_t>(i);
        parentLength = aboveName.size();
      }
    }
  }
  return parent;
}

// The initialisers of rows, one a line: {code, {partOffset, parentRow, partLength}} and, for
// dated rows, first and last; each name's part added to parts. An error names the line of a
// part too long for its length field.
std::string RowsSource(const std::vector<TSourceRow>& rows, bool dated,
                       const std::vector<TSourceRow>& datedRows, TNameParts& parts,
                       std::optional<TLineError>& error) {
  std::string source;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const TSourceRow& row = rows[i];
    const std::uint16_t parent = ParentRow(row.code, row.name, datedRows);
    const std::size_t parentLength =
        parent == regionhistory::kNoParentRow ? 0 : datedRows[parent].name.size();
    const std::string part = row.name.substr(parentLength);
    if (part.size() > 0xFF) {
      error = TLineError{i + 2, "a name part longer than 255 bytes"};
      return {};
    }
    source += "    {" + std::to_string(std::stoul(row.code)) + ", {" +
              std::to_string(parts.OffsetOf(part)) + ", " + std::to_string(parent) + ", " +
              std::to_string(part.size()) + "}";
    if (dated) source += ", " + std::to_string(row.first) + ", " + std::to_string(row.last);
    source += "},\n";
  }
  return source;
}

// The initialiser of kFirstRowOfPrefix: for each prefix 0 to 10000 of four digits, the index of
// the first dated row whose code has that prefix or a greater one; eight a line.
std::string FirstRowOfPrefixSource(const std::vector<TSourceRow>& datedRows) {
  std::string source;
  std::size_t row = 0;
  for (std::size_t prefix = 0; prefix <= regionhistory::kPrefixCount; ++prefix) {
    while (row < datedRows.size() && std::stoul(datedRows[row].code) / 100 < prefix) ++row;
    source += (prefix % 8 == 0 ? "    " : " ") + std::to_string(row) + ",";
    if (prefix % 8 == 7 || prefix == regionhistory::kPrefixCount) source += "\n";
  }
  return source;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: embed_region_history HISTORY.tsv UNDATED.tsv EDITIONS.txt OUTPUT.inc\n";
    return 2;
  }
  constexpr int kHistory = 1;
  constexpr int kUndated = 2;
  constexpr int kEditions = 3;
  std::optional<std::string> texts[4];
  for (int file : {kHistory, kUndated, kEditions}) {
    texts[file] = embed::ReadWholeFile(argv[file]);
    if (!texts[file]) {
      std::cerr << argv[file] << ": cannot be read\n";
      return 1;
    }
  }
  std::optional<TLineError> error;
  const auto refused = [&](int file) {
    std::cerr << argv[file] << ":" << error->lineNumber << ": " << error->message << "\n";
    return 1;
  };

  const std::vector<TMonth> lists = ReadLists(*texts[kEditions], error);
  if (error) return refused(kEditions);
  const std::vector<TSourceRow> datedRows = ReadDatedRows(*texts[kHistory], lists.back(), error);
  if (error) return refused(kHistory);
  const std::vector<TSourceRow> undatedRows = ReadUndatedRows(*texts[kUndated], datedRows, error);
  if (error) return refused(kUndated);

  TNameParts parts;
  const std::string datedSource = RowsSource(datedRows, true, datedRows, parts, error);
  if (error) return refused(kHistory);
  const std::string undatedSource = RowsSource(undatedRows, false, datedRows, parts, error);
  if (error) return refused(kUndated);

  std::string source = "// Generated from the region history at build time. Do not edit.\n";
  source += "const TMonth kListMonths[] = {\n";
  for (TMonth month : lists) source += "    " + std::to_string(month) + ",\n";
  source += "};\nconst char kNameParts[] =\n" + parts.Source() + ";\n";
  source += "const TDatedRow kDatedRows[] = {\n" + datedSource + "};\n";
  source += "const std::uint16_t kFirstRowOfPrefix[kPrefixCount + 1] = {\n" +
            FirstRowOfPrefixSource(datedRows) + "};\n";
  source += "const TUndatedRow kUndatedRows[] = {\n" + undatedSource + "};\n";
  return embed::WriteWholeFile(argv[4], source) ? 0 : 1;
}
