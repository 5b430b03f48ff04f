// UTF-8 and UTF-16 conversions for the command-line tool, strict in what they accept.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace cli {

// The length in bytes (1 to 4) of the well-formed UTF-8 sequence at the start of bytes, or 0 when
// it starts with none: a stray continuation byte, an overlong form, an encoded surrogate, a code
// point above U+10FFFF or a sequence cut short. Utf8SequenceLength("\xE4\xB8\xAD!") == 3.
std::size_t Utf8SequenceLength(std::string_view bytes) noexcept;

// The result of DecodeUtf8: the text, and where decoding stopped if the bytes are not UTF-8.
struct TUtf8Decoding {
  static constexpr std::size_t kNoError = std::string_view::npos;
  std::u16string text;                // the whole text; on an error, the part before errorAt
  std::size_t errorAt = kNoError;     // offset of the first byte that starts no UTF-8 sequence
};

// Decodes UTF-8 into UTF-16, rejecting everything Utf8SequenceLength rejects. NUL is a character.
// DecodeUtf8("a\xC3\xA9").text == u"a\u00E9"; DecodeUtf8("a\xC0\x80").errorAt == 1.
TUtf8Decoding DecodeUtf8(std::string_view bytes);

// Encodes UTF-16 as UTF-8; a surrogate pair becomes one 4-byte sequence and an unpaired surrogate
// becomes U+FFFD. EncodeUtf8(u"\U0001F600") == "\xF0\x9F\x98\x80".
std::string EncodeUtf8(std::u16string_view text);

}  // namespace cli
