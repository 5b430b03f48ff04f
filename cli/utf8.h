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

// Decodes UTF-8 into text (which it clears first, keeping its storage), rejecting everything
// Utf8SequenceLength rejects; NUL is a character. Returns kDecodedWhole, or the offset of the
// first byte that starts no UTF-8 sequence, with text then holding the part before it.
// DecodeUtf8("a\xC3\xA9", text) == kDecodedWhole with text == u"a\u00E9"; DecodeUtf8("a\xC0\x80", text) == 1.
inline constexpr std::size_t kDecodedWhole = std::string_view::npos;
std::size_t DecodeUtf8(std::string_view bytes, std::u16string& text);

// Appends text to out as UTF-8; a surrogate pair becomes one 4-byte sequence and an unpaired
// surrogate becomes U+FFFD. AppendUtf8(out, u"\U0001F600") appends "\xF0\x9F\x98\x80".
void AppendUtf8(std::string& out, std::u16string_view text);

// text as UTF-8, as AppendUtf8 writes it. EncodeUtf8(u"北") == "\xE5\x8C\x97".
std::string EncodeUtf8(std::u16string_view text);

}  // namespace cli
