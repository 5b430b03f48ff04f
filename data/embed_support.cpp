/*
 * Helpers shared by the build-time embedders. Files are read and written in binary mode, so no
 * line-end translation changes the bytes. Lines splits at LF, and CxxLiteralBody escapes code
 * points for a C++ literal.
 */
#include "embed_support.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>

namespace embed {

std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  for (std::size_t start = 0; start < text.size();) {
    // On a last line with no LF, find returns npos. min clamps it to the size, and start then
    // passes the end. After a final LF, start equals the size, so no empty line is added.
    const std::size_t end = std::min(text.find('\n', start), text.size());
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::string CxxLiteralBody(std::u32string_view codePoints) {
  std::string body;
  for (char32_t c : codePoints) {
    if (c == U'"' || c == U'\\') {
      body += '\\';
      body += static_cast<char>(c);
    } else if (c == U'\t') {
      body += "\\t";
    } else if (c >= 0x20 && c < 0x7F) {
      body += static_cast<char>(c);
    } else {
      char escape[12];
      // The longest escape is "\U0001F600": ten characters and the NUL, which fit in 12 bytes.
      std::snprintf(escape, sizeof escape, c <= 0xFFFF ? "\\u%04X" : "\\U%08X",
                    static_cast<unsigned>(c));
      body += escape;
    }
  }
  return body;
}

std::optional<std::string> ReadWholeFile(const char* path) {
  std::ifstream input(path, std::ios::binary);
  if (!input) return std::nullopt;
  std::string text{std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>()};
  // Reaching the end is not a read error; only bad() reports one.
  if (input.bad()) return std::nullopt;
  return text;
}

bool WriteWholeFile(const char* path, const std::string& text) {
  std::ofstream output(path, std::ios::binary | std::ios::trunc);
  output << text;
  output.close();
  // The stream state is checked after close, so a failing final flush counts as a failure. The
  // partial file is then removed.
  if (output) return true;
  std::cerr << path << ": cannot be written\n";
  std::remove(path);
  return false;
}

}  // namespace embed
