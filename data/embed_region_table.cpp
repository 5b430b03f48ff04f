// Build-time tool: turns the region table (UTF-8, one line per LF) into C++ source, one
// u"..."sv literal per line, plain ASCII with \u escapes, so that every compiler takes it.
//   embed_region_table region-table-1998.txt region_table_lines.inc
// A malformed line stops the build with "FILE:LINE: what is wrong" and writes no output.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "utf8.h"

namespace {

// One line that cannot go into the table: its 1-based number and what is wrong with it.
struct TLineError {
  std::size_t lineNumber;
  std::string message;
};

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

// The line as the body of a C++ u"" literal: printable ASCII as it stands (quote and backslash
// escaped), TAB as \t, everything else as \uXXXX or \UXXXXXXXX.
std::string CxxLiteralBody(std::u32string_view line) {
  std::string body;
  for (char32_t c : line) {
    if (c == U'"' || c == U'\\') {
      body += '\\';
      body += static_cast<char>(c);
    } else if (c == U'\t') {
      body += "\\t";
    } else if (c >= 0x20 && c < 0x7F) {
      body += static_cast<char>(c);
    } else {
      char escape[12];
      std::snprintf(escape, sizeof escape, c <= 0xFFFF ? "\\u%04X" : "\\U%08X",
                    static_cast<unsigned>(c));
      body += escape;
    }
  }
  return body;
}

// The C++ source for the whole table, one `u"..."sv,` line per table line, or the first
// malformed line. A final LF is optional: "a\n" and "a" hold one line each, "" holds none.
std::string EmbeddedSource(std::string_view text, std::optional<TLineError>& error) {
  std::string source = "// Generated from the region table at build time. Do not edit.\n";
  std::size_t lineNumber = 0;
  std::u32string decoded;  // the code points of one line, its storage kept for the next
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    ++lineNumber;
    if (unicode::DecodeUtf8(text.substr(start, end - start), decoded) != unicode::kDecodedWhole) {
      error = TLineError{lineNumber, "not valid UTF-8"};
      return {};
    }
    if (auto fault = LineFormatFault(decoded)) {
      error = TLineError{lineNumber, *fault};
      return {};
    }
    source += "u\"" + CxxLiteralBody(decoded) + "\"sv,\n";
    start = end + 1;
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
  std::ifstream input(argv[1], std::ios::binary);
  if (!input) {
    std::cerr << argv[1] << ": cannot be read\n";
    return 1;
  }
  const std::string text{std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>()};

  std::optional<TLineError> error;
  const std::string source = EmbeddedSource(text, error);
  if (error) {
    std::cerr << argv[1] << ":" << error->lineNumber << ": " << error->message << "\n";
    return 1;
  }

  std::ofstream output(argv[2], std::ios::binary | std::ios::trunc);
  output << source;
  output.close();
  if (!output) {
    std::cerr << argv[2] << ": cannot be written\n";
    std::remove(argv[2]);
    return 1;
  }
  return 0;
}
