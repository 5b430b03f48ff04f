/*
 * Converts between UTF-8 and UTF-16 or code points on top of the header's ForEachCodePoint, which
 * checks each sequence with Utf8SequenceLength and passes its value from CodePointOf to a
 * callback. Both DecodeUtf8 overloads and Utf8ErrorOffset are that one walk with different
 * callbacks, so they stop at the same offset. DecodeUtf8Lossy repeats the UTF-16 walk past each
 * failing byte. Encoding goes through WriteCodePoint, pairing surrogates and writing U+FFFD for an
 * unpaired one.
 */
#include "utf8.h"

namespace unicode {
namespace {

constexpr char16_t kReplacementChar = 0xFFFD;

bool IsHighSurrogate(char16_t unit) noexcept { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) noexcept { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Writes the UTF-8 form of codePoint at out and returns the position after it.
char* WriteCodePoint(char* out, char32_t codePoint) noexcept {
  // Takes 1 to 4 bytes by range: the lead carries the top bits and each following byte six more.
  // For U+5317, 0xE0|0x5 gives E5, 0x80|0x0C gives 8C and 0x80|0x17 gives 97.
  if (codePoint < 0x80) {
    *out++ = static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    *out++ = static_cast<char>(0xC0 | (codePoint >> 6));
    *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    *out++ = static_cast<char>(0xE0 | (codePoint >> 12));
    *out++ = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | (codePoint >> 18));
    *out++ = static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
  }
  return out;
}

}  // namespace

// Masks the lead to the bits its length leaves (5, 4 or 3) and each continuation byte to six, then
// shifts them together. Any length other than 1 to 3 is read as 4, so length must come from
// Utf8SequenceLength and bytes must hold that many.
char32_t CodePointOf(std::string_view bytes, std::size_t length) noexcept {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  switch (length) {
    case 1: return byte(0);
    case 2: return (char32_t{byte(0) & 0x1Fu} << 6) | (byte(1) & 0x3Fu);
    case 3:
      return (char32_t{byte(0) & 0x0Fu} << 12) | (char32_t{byte(1) & 0x3Fu} << 6) |
             (byte(2) & 0x3Fu);
    default:
      return (char32_t{byte(0) & 0x07u} << 18) | (char32_t{byte(1) & 0x3Fu} << 12) |
             (char32_t{byte(2) & 0x3Fu} << 6) | (byte(3) & 0x3Fu);
  }
}

// A walk that discards each code point, so it stops exactly where DecodeUtf8 does.
std::size_t Utf8ErrorOffset(std::string_view bytes) noexcept {
  return ForEachCodePoint(bytes, [](char32_t) {});
}

std::size_t UnfinishedSequenceLength(std::string_view bytes) noexcept {
  // Looks back past at most three trailing continuation bytes for a lead, then compares the length
  // that lead announces with how many bytes run from it to the end. For "ab\xE4\xB8", back 1 is a
  // continuation and back 2 is E4, which announces 3 > 2, so the result is 2. A complete sequence,
  // a final ASCII byte or only continuation bytes give 0.
  for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
    const unsigned char byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: its lead may stand further back
    const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    return length > back ? back : 0;
  }
  return 0;
}

std::size_t DecodeUtf8(std::string_view bytes, std::u16string& text) {
  // Room for the longest result, one code unit per byte; cut to the real length at the end.
  text.resize(bytes.size());
  char16_t* const begin = text.data();
  char16_t* out = begin;
  // A code point above U+FFFF takes two units: U+1F600 less 0x10000 is 0xF600, whose top ten bits
  // 0x3D give D83D and whose low ten bits 0x200 give DE00.
  const std::size_t errorAt = ForEachCodePoint(bytes, [&out](char32_t codePoint) {
    if (codePoint < 0x10000) {
      *out++ = static_cast<char16_t>(codePoint);
    } else {
      *out++ = static_cast<char16_t>(0xD800 + ((codePoint - 0x10000) >> 10));
      *out++ = static_cast<char16_t>(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
    }
  });
  // On an error this keeps only the units of the part before errorAt.
  text.resize(out - begin);
  return errorAt;
}

std::size_t DecodeUtf8(std::string_view bytes, std::u32string& codePoints) {
  codePoints.clear();
  return ForEachCodePoint(bytes, [&codePoints](char32_t codePoint) { codePoints += codePoint; });
}

std::u16string DecodeUtf8Lossy(std::string_view bytes) {
  std::u16string text;
  std::u16string part;
  for (;;) {
    const std::size_t errorAt = DecodeUtf8(bytes, part);
    text += part;
    if (errorAt == kDecodedWhole) return text;
    text += kReplacementChar;
    // Skips only the failing byte and decodes the rest again, so each byte that starts no sequence
    // becomes one U+FFFD. An encoded surrogate ED A0 80 becomes three.
    bytes.remove_prefix(errorAt + 1);
  }
}

std::size_t Utf16ErrorOffset(std::u16string_view text) noexcept {
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only a high surrogate directly followed by a low one is a pair. Any other surrogate is the
    // error, including a high one at the end.
    if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      ++i;
    } else if (IsHighSurrogate(text[i]) || IsLowSurrogate(text[i])) {
      return i;
    }
  }
  return kDecodedWhole;
}

void AppendUtf8(std::string& out, std::u16string_view text) {
  // Room for the longest result, three bytes per code unit; cut to the real length at the end.
  const std::size_t start = out.size();
  out.resize(start + 3 * text.size());
  char* const begin = out.data();
  char* end = begin + start;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (IsHighSurrogate(unit) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      // Joins the pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600, which is written
      // as four bytes.
      end =
          WriteCodePoint(end, 0x10000 + ((char32_t{unit} - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
    } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
      end = WriteCodePoint(end, kReplacementChar);
    } else {
      end = WriteCodePoint(end, unit);
    }
  }
  out.resize(end - begin);
}

std::string EncodeUtf8(std::u16string_view text) {
  std::string out;
  AppendUtf8(out, text);
  return out;
}

}  // namespace unicode
