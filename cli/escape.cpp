#include "escape.h"

#include "utf8.h"

namespace cli {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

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

// True for the characters that show nothing or change the order or lines in which the text
// around them shows, so that a name holding them reads otherwise than it is: the soft hyphen, the
// bidirectional controls (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069), the
// zero-width and invisible format characters (U+180E, U+200B to U+200D, U+2060 to U+2064,
// U+206A to U+206F, U+FEFF, U+FFF9 to U+FFFB, the tags U+E0000 to U+E007F), and the line and
// paragraph separators U+2028 and U+2029.
bool IsHiddenFormatCharacter(char32_t c) noexcept {
  constexpr struct {
    char32_t first, last;
  } kRanges[] = {{0x00AD, 0x00AD}, {0x061C, 0x061C},  {0x180E, 0x180E}, {0x200B, 0x200F},
                 {0x2028, 0x202E}, {0x2060, 0x2064},  {0x2066, 0x206F}, {0xFEFF, 0xFEFF},
                 {0xFFF9, 0xFFFB}, {0xE0000, 0xE007F}};
  for (const auto& range : kRanges)
    if (c >= range.first && c <= range.last) return true;
  return false;
}

// True for the multi-byte sequences that a message escapes: C1 controls and hidden format
// characters.
bool IsEscapedInMessages(std::string_view sequence) noexcept {
  return IsC1Control(sequence) ||
         IsHiddenFormatCharacter(unicode::CodePointOf(sequence, sequence.size()));
}

// Copies bytes to out, but hands each piece that is not plain text to escape(out, piece,
// wellFormed): a one-byte sequence that is not plain ASCII, a multi-byte sequence for which
// isEscaped(sequence) holds, and each byte that starts no UTF-8 sequence (as a one-byte piece with
// wellFormed false).
template <class IsEscaped, class Escape>
void AppendWithEscapes(std::string& out, std::string_view bytes, IsEscaped isEscaped,
                       Escape escape) {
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
    if (length > 1 && !isEscaped(piece)) {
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
    out += unicode::kReplacementCharUtf8;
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
  if (!wellFormed || piece.size() > 1) {  // a byte that is no text, or an escaped sequence
    for (const char each : piece) AppendHexByte(out, "\\x", static_cast<unsigned char>(each));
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

// The escape of AppendMessageText for one piece that AppendWithEscapes hands it.
void EscapeForMessage(std::string& out, std::string_view piece, bool wellFormed) {
  if (piece == "\\") {
    out += piece;
  } else {
    EscapeForTsv(out, piece, wellFormed);
  }
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view bytes) {
  out += '"';
  AppendJsonStringPiece(out, bytes);
  out += '"';
}

void AppendJsonStringPiece(std::string& out, std::string_view bytes) {
  AppendWithEscapes(out, bytes, IsC1Control, EscapeForJson);
}

void AppendCsvCell(std::string& out, std::string_view bytes) {
  if (bytes.find_first_of(",\"\r\n") == std::string_view::npos) {
    out += bytes;
    return;
  }
  out += '"';
  for (const char byte : bytes) {
    if (byte == '"') out += '"';
    out += byte;
  }
  out += '"';
}

void AppendTsvCell(std::string& out, std::string_view bytes) {
  AppendWithEscapes(out, bytes, IsC1Control, EscapeForTsv);
}

void AppendMessageText(std::string& out, std::string_view bytes) {
  AppendWithEscapes(out, bytes, IsEscapedInMessages, EscapeForMessage);
}

}  // namespace cli
