// What every fuzz target shares: how a fuzz input becomes text, the failure report, and a
// UTF-8 reading of its own, written from the table of well-formed byte sequences, that the
// targets hold the program's conversions against.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace fuzz {

// Stops the run as a finding when a property does not hold; libFuzzer saves the input.
inline void Expect(bool holds, const char* property) {
  if (holds) return;
  std::fprintf(stderr, "property broken: %s\n", property);
  std::abort();
}

// The bytes of a fuzz input as a view.
inline std::string_view BytesOf(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// The length (1 to 4) of the well-formed UTF-8 sequence at the start of bytes, or 0 when none
// starts there. Each row of the table is a lead-byte range and the allowed range of each
// following byte. WellFormedLength("\xE4\xB8\xAD") == 3, WellFormedLength("\xED\xA0\x80") == 0.
inline std::size_t WellFormedLength(std::string_view bytes) {
  struct TRow {
    unsigned char leadLow, leadHigh;
    std::size_t length;
    unsigned char secondLow, secondHigh;
  };
  static constexpr TRow kRows[] = {
      {0x00, 0x7F, 1, 0, 0},       {0xC2, 0xDF, 2, 0x80, 0xBF}, {0xE0, 0xE0, 3, 0xA0, 0xBF},
      {0xE1, 0xEC, 3, 0x80, 0xBF}, {0xED, 0xED, 3, 0x80, 0x9F}, {0xEE, 0xEF, 3, 0x80, 0xBF},
      {0xF0, 0xF0, 4, 0x90, 0xBF}, {0xF1, 0xF3, 4, 0x80, 0xBF}, {0xF4, 0xF4, 4, 0x80, 0x8F},
  };
  if (bytes.empty()) return 0;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  for (const TRow& row : kRows) {
    if (byte(0) < row.leadLow || byte(0) > row.leadHigh) continue;
    if (bytes.size() < row.length) return 0;
    if (row.length > 1 && (byte(1) < row.secondLow || byte(1) > row.secondHigh)) return 0;
    for (std::size_t i = 2; i < row.length; ++i) {
      if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
    }
    return row.length;
  }
  return 0;
}

// The code point of the well-formed sequence of the given length at the start of bytes.
inline char32_t CodePointAt(std::string_view bytes, std::size_t length) {
  static constexpr unsigned char kLeadMasks[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  char32_t codePoint = static_cast<unsigned char>(bytes[0]) & kLeadMasks[length];
  for (std::size_t i = 1; i < length; ++i) {
    codePoint = codePoint << 6 | (static_cast<unsigned char>(bytes[i]) & 0x3F);
  }
  return codePoint;
}

// Where the first byte that starts no well-formed sequence stands, or npos for well-formed UTF-8.
inline std::size_t FirstBadByte(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t length = WellFormedLength(bytes.substr(at));
    if (length == 0) return at;
    at += length;
  }
  return std::string_view::npos;
}

// Appends codePoint to text as one or two UTF-16 code units.
inline void AppendCodePoint(std::u16string& text, char32_t codePoint) {
  if (codePoint < 0x10000) {
    text += static_cast<char16_t>(codePoint);
  } else {
    text += static_cast<char16_t>(0xD800 + ((codePoint - 0x10000) >> 10));
    text += static_cast<char16_t>(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
  }
}

// Appends the UTF-8 bytes of c (any value up to U+10FFFF) to bytes.
inline void AppendUtf8Of(std::string& bytes, char32_t c) {
  if (c < 0x80) {
    bytes += static_cast<char>(c);
  } else if (c < 0x800) {
    bytes += {static_cast<char>(0xC0 + (c >> 6)), static_cast<char>(0x80 + (c & 0x3F))};
  } else if (c < 0x10000) {
    bytes += {static_cast<char>(0xE0 + (c >> 12)), static_cast<char>(0x80 + (c >> 6 & 0x3F)),
              static_cast<char>(0x80 + (c & 0x3F))};
  } else {
    bytes += {static_cast<char>(0xF0 + (c >> 18)), static_cast<char>(0x80 + (c >> 12 & 0x3F)),
              static_cast<char>(0x80 + (c >> 6 & 0x3F)), static_cast<char>(0x80 + (c & 0x3F))};
  }
}

// The text a fuzz input stands for, so that every UTF-16 text can be reached and the dictionary's
// digits and place names (UTF-8) reach the code as they are: after a leading FF FE, the rest as
// UTF-16LE code units, any of the 65,536 (an odd last byte is dropped); otherwise the input as
// UTF-8, each byte that starts no well-formed sequence becoming the code unit of its value.
inline std::u16string TextOf(std::string_view bytes) {
  std::u16string text;
  if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFF\xFE") {
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
      text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                    static_cast<unsigned char>(bytes[i + 1]) << 8);
    }
    return text;
  }
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t length = WellFormedLength(bytes.substr(at));
    if (length == 0) {
      text += static_cast<char16_t>(static_cast<unsigned char>(bytes[at++]));
    } else {
      AppendCodePoint(text, CodePointAt(bytes.substr(at), length));
      at += length;
    }
  }
  return text;
}

}  // namespace fuzz
