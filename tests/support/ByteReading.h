// Test helper: holds the parser's reading of a text's bytes against its reading of the text's
// UTF-16 code units, the two ways by which the batch reads a line.
#pragma once

#include <string>
#include <string_view>

#include "ascidnum.h"

// True when a and b say the same of a text, field by field.
inline bool SameReading(const ascidnum::TIDNumReading& a, const ascidnum::TIDNumReading& b) {
  return a.fault == b.fault && a.type == b.type && a.year == b.year && a.month == b.month &&
         a.day == b.day && a.sex == b.sex && a.checksum == b.checksum &&
         a.expectedCheck == b.expectedCheck;
}

// True when text holds a code unit from 0x80 up (the batch decodes such a line), or when
// ReadIDNum over its bytes gives what ReadIDNum over its code units gives.
// ByteReadingAgrees(u"110105194912310021") == true.
inline bool ByteReadingAgrees(std::u16string_view text) {
  std::string bytes;
  for (char16_t c : text) {
    if (c >= 0x80) return true;
    bytes += static_cast<char>(c);
  }
  return SameReading(ascidnum::ReadIDNum(bytes), ascidnum::ReadIDNum(text));
}
