// UTF-8 and UTF-16 conversions, strict in what they accept.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace unicode {

// The length in bytes (1 to 4) of the well-formed UTF-8 sequence at the start of bytes, or 0 when
// it starts with none: a stray continuation byte, an overlong form, an encoded surrogate, a code
// point above U+10FFFF or a sequence cut short. Utf8SequenceLength("\xE4\xB8\xAD!") == 3.
inline std::size_t Utf8SequenceLength(std::string_view bytes) noexcept {
  if (bytes.empty()) return 0;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  // The allowed range of the second byte keeps out overlong forms, surrogates and > U+10FFFF.
  std::size_t length = 0;
  unsigned char secondMin = 0x80;
  unsigned char secondMax = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) secondMin = 0xA0;
    if (lead == 0xED) secondMax = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) secondMin = 0x90;
    if (lead == 0xF4) secondMax = 0x8F;
  } else {
    return 0;
  }
  if (bytes.size() < length) return 0;
  if (byte(1) < secondMin || byte(1) > secondMax) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
  }
  return length;
}

// The code point of the well-formed sequence of the given length (from Utf8SequenceLength) at
// the start of bytes. CodePointOf("\xE5\x8C\x97", 3) == U'\u5317'.
char32_t CodePointOf(std::string_view bytes, std::size_t length) noexcept;

// The UTF-8 bytes of U+FFFD, the replacement character, which stands for bytes that are no text.
inline constexpr std::string_view kReplacementCharUtf8 = "\xEF\xBF\xBD";

// Calls onCodePoint(codePoint) for each character of bytes in turn, up to the first byte that
// starts no well-formed sequence (as Utf8SequenceLength judges). Returns kDecodedWhole, or the
// offset of that byte. ForEachCodePoint("a\xC3\xA9", f) calls f(U'a'), f(U'\u00E9').
inline constexpr std::size_t kDecodedWhole = std::string_view::npos;
template <class OnCodePoint>
std::size_t ForEachCodePoint(std::string_view bytes, OnCodePoint&& onCodePoint) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    if (static_cast<unsigned char>(bytes[at]) < 0x80) {
      onCodePoint(static_cast<char32_t>(bytes[at++]));
      continue;
    }
    const std::string_view rest = bytes.substr(at);
    const std::size_t length = Utf8SequenceLength(rest);
    if (length == 0) return at;
    onCodePoint(CodePointOf(rest, length));
    at += length;
  }
  return kDecodedWhole;
}

// The offset of the first byte of bytes that starts no well-formed UTF-8 sequence, or
// kDecodedWhole when bytes are all text. Utf8ErrorOffset("ab\xFF") == 2.
std::size_t Utf8ErrorOffset(std::string_view bytes) noexcept;

// How many bytes at the end of bytes may be an unfinished UTF-8 sequence that later bytes
// complete: 0 to 3. UnfinishedSequenceLength("ab\xE4\xB8") == 2.
std::size_t UnfinishedSequenceLength(std::string_view bytes) noexcept;

// Decodes UTF-8 into text (which it clears first, keeping its storage), rejecting everything
// Utf8SequenceLength rejects; NUL is a character. Returns kDecodedWhole, or the offset of the
// first byte that starts no UTF-8 sequence, with text then holding the part before it.
// DecodeUtf8("a\xC3\xA9", text) == kDecodedWhole with text == u"a\u00E9"; DecodeUtf8("a\xC0\x80",
// text) == 1.
std::size_t DecodeUtf8(std::string_view bytes, std::u16string& text);

// Decodes UTF-8 into code points, as DecodeUtf8 does into UTF-16 code units.
// DecodeUtf8("\xE5\x8C\x97", codePoints) == kDecodedWhole with codePoints == U"\u5317".
std::size_t DecodeUtf8(std::string_view bytes, std::u32string& codePoints);

// Decodes UTF-8 into UTF-16 as a reader shows it: each byte that starts no well-formed sequence
// becomes U+FFFD. DecodeUtf8Lossy("a\xFF\xE5\x8C\x97") == u"a\uFFFD\u5317".
std::u16string DecodeUtf8Lossy(std::string_view bytes);

// The offset of the first unpaired surrogate of text, or kDecodedWhole when text has none: all
// of it is well-formed UTF-16. Utf16ErrorOffset(u"ab\xD800") == 2.
std::size_t Utf16ErrorOffset(std::u16string_view text) noexcept;

// Appends text to out as UTF-8; a surrogate pair becomes one 4-byte sequence and an unpaired
// surrogate becomes U+FFFD. AppendUtf8(out, u"\U0001F600") appends "\xF0\x9F\x98\x80".
void AppendUtf8(std::string& out, std::u16string_view text);

// text as UTF-8, as AppendUtf8 writes it. EncodeUtf8(u"北") == "\xE5\x8C\x97".
std::string EncodeUtf8(std::u16string_view text);

}  // namespace unicode
