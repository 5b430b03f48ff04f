// Build-time tool: turns the region table (UTF-8, one line per LF) into C++ source, one
// u"..."sv literal per line, plain ASCII with \u escapes, so that every compiler takes it.
//   embed_region_table region-table-1998.txt region_table_lines.inc
// A malformed line stops the build with "FILE:LINE: what is wrong" and writes no output.
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "embed_support.h"
#include "utf8.h"

namespace {

using embed::TLineError;

bool IsAsciiDigit(char32_t c) { return c >= U'0' && c <= U'9'; }

// What is wrong with a decoded line, or nothing when it is six ASCII digits, one TAB and a
// name of at least one character without TAB or other control character.
std::optional<std::string> LineFormatFault(std::u32string_view line) {
  if (line.empty()) return "empty line";
  if (line.size() < 8) return "too short for six digits, a TAB and a name";
  for (std::size_t i = 0; i < 6; ++i) {
    if (!IsAsciiDigit(line[i])) return "the code is not six ASCII digits";
  }
  if (line[6] != U'\t') return "no TAB right after the six-digit code";
  for (std::size_t i = 7; i < line.size(); ++i) {
    if (line[i] == U'\r') return "carriage return (the table must use LF line ends)";
    if (line[i] < 0x20 || line[i] == 0x7F) return "TAB or control character in the name";
  }
  return std::nullopt;
}

// The C++ source for the whole table, one `u"..."sv,` line per table line, or the first
// malformed line. A final LF is optional: "a\n" and "a" hold one line each, "" holds none.
std::string EmbeddedSource(std::string_view text, std::optional<TLineError>& error) {
  std::string source = "// Generated from the region table at build time. Do not edit.\n";
  std::size_t lineNumber = 0;
  std::u32string decoded;  // the code points of one line, its storage kept for the next
  for (std::string_view line : embed::Lines(text)) {
    ++lineNumber;
    if (unicode::DecodeUtf8(line, decoded) != unicode::kDecodedWhole) {
      error = TLineError{lineNumber, "not valid UTF-8"};
      return {};
    }
    if (auto fault = LineFormatFault(decoded)) {
      error = TLineError{lineNumber, *fault};
      return {};
    }
    source += "u\"" + embed::CxxLiteralBody(decoded) + "\"sv,\n";
  }
  if (lineNumber == 0) error = TLineError{0, "the table holds no line"};
  return source;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: embed_region_table TABLE.txt OUTPUT.inc\n";
    return 2;
  }
  const std::optional<std::string> text = embed::ReadWholeFile(argv[1]);
  if (!text) {
    std::cerr << argv[1] << ": cannot be read\n";
    return 1;
  }

  std::optional<TLineError> error;
  const std::string source = EmbeddedSource(*text, error);
  if (error) {
    std::cerr << argv[1] << ":" << error->lineNumber << ": " << error->message << "\n";
    return 1;
  }
  return embed::WriteWholeFile(argv[2], source) ? 0 : 1;
}
