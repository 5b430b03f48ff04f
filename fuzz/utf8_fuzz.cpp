// Fuzzes the UTF-8 conversions both ways and holds them against a reading of UTF-8 of its own.
// Bytes to text: DecodeUtf8 stops at the first byte that starts no well-formed sequence, and the
// text before it encodes back to exactly the bytes before it (all of them for valid UTF-8).
// Text to bytes: the same input as UTF-16 code units encodes to the bytes of its code points,
// with U+FFFD for each unpaired surrogate, and decodes back to that text.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "utf8.h"

namespace {

using fuzz::Expect;

void CheckDecoding(std::string_view bytes) {
  std::size_t expectedStop = bytes.size();
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t length = fuzz::WellFormedLength(bytes.substr(at));
    Expect(unicode::Utf8SequenceLength(bytes.substr(at)) == length,
           "Utf8SequenceLength finds the well-formed sequence, or none");
    if (length == 0) {
      expectedStop = at;
      break;
    }
    Expect(unicode::CodePointOf(bytes.substr(at), length) ==
               fuzz::CodePointAt(bytes.substr(at), length),
           "CodePointOf reads the sequence's code point");
    at += length;
  }

  std::u16string text = u"leftover";
  const std::size_t stop = unicode::DecodeUtf8(bytes, text);
  const bool whole = expectedStop == bytes.size();
  Expect(stop == (whole ? unicode::kDecodedWhole : expectedStop),
         "DecodeUtf8 names the first bad byte");
  Expect(unicode::EncodeUtf8(text) == bytes.substr(0, expectedStop),
         "the decoded text encodes back to the bytes it came from");
}

// The UTF-8 form that units must get, each code point's bytes with U+FFFD for an unpaired
// surrogate, and in decodable the text it stands for.
std::string Utf8Of(std::u16string_view units, std::u16string& decodable) {
  std::string bytes;
  for (std::size_t i = 0; i < units.size(); ++i) {
    char32_t c = units[i];
    const bool high = c >= 0xD800 && c <= 0xDBFF;
    if (high && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    fuzz::AppendCodePoint(decodable, c);
    fuzz::AppendUtf8Of(bytes, c);
  }
  return bytes;
}

void CheckEncoding(std::string_view bytes) {
  std::u16string units;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    units += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                   static_cast<unsigned char>(bytes[i + 1]) << 8);
  }
  std::u16string decodable;
  const std::string expected = Utf8Of(units, decodable);
  std::string out = "kept";
  unicode::AppendUtf8(out, units);
  Expect(out.substr(0, 4) == "kept" && std::string_view(out).substr(4) == expected,
         "AppendUtf8 appends each code point's bytes, U+FFFD for an unpaired surrogate");
  std::u16string back;
  Expect(unicode::DecodeUtf8(expected, back) == unicode::kDecodedWhole && back == decodable,
         "encoded text decodes back whole");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = fuzz::BytesOf(data, size);
  CheckDecoding(bytes);
  CheckEncoding(bytes);
  return 0;
}
