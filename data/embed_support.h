// What the build-time embedders of data/ share: reading and writing whole files, the lines of a
// text, and C++ literal bodies that every compiler takes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace embed {

// One line that cannot be embedded: its 1-based number and what is wrong with it.
struct TLineError {
  std::size_t lineNumber;
  std::string message;
};

// The lines of a text split at LF, line ends dropped. A final LF is optional: "a\n" and "a" hold
// one line each, "" holds none. Lines("a\n\nb") == {"a", "", "b"}.
std::vector<std::string_view> Lines(std::string_view text);

// The code points as the body of a C++ u"" or u8"" literal: printable ASCII as it stands (quote
// and backslash escaped), TAB as \t, everything else as \uXXXX or \UXXXXXXXX.
// CxxLiteralBody(U"a\u5317") == "a\\u5317".
std::string CxxLiteralBody(std::u32string_view codePoints);

// The whole content of the file at path, or nothing when it cannot be read.
std::optional<std::string> ReadWholeFile(const char* path);

// Writes text as the whole content of the file at path; on failure removes the file and says so
// on standard error. Returns whether it was written.
bool WriteWholeFile(const char* path, const std::string& text);

}  // namespace embed
