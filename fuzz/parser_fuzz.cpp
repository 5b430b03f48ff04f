// Fuzzes the identity-number parser with arbitrary UTF-16 text and holds it against the model of
// the rules (tests/differential): ParseIDNum and IsValidIDNum give the model's answer, a valid
// number's record holds the model's fields, and CalcCheckCode throws nothing but EConvertError,
// and that only where the model sees a conversion error. An ASCII text read from its bytes gives
// the reading of its UTF-16 code units.
#include <cstdint>
#include <string>

#include "ByteReading.h"
#include "ascidnum.h"
#include "fuzz_support.h"
#include "model.h"

namespace {

using fuzz::Expect;
using namespace ascidnum;

void CheckCharacterTests(std::u16string_view text) {
  bool allDigits = !text.empty();
  for (char16_t c : text) {
    const bool digit = c >= u'0' && c <= u'9';
    Expect(IsDigitChar(c) == digit, "IsDigitChar is true exactly for '0' to '9'");
    allDigits = allDigits && digit;
  }
  Expect(IsAllDigits(text) == allDigits, "IsAllDigits: not empty and only digits");
}

void CheckCalcCheckCode(std::u16string_view text) {
  const model::TCheckCharacter expected = model::CheckCharacterOf(text);
  char16_t check = 0;
  bool threw = false;
  try {
    check = CalcCheckCode(text);
  } catch (const EConvertError&) {
    threw = true;
  }
  // Any other exception leaves this function, and libFuzzer reports it.
  Expect(threw == expected.conversionError,
         "CalcCheckCode throws exactly for a non-digit in characters 1 to 17");
  Expect(threw || check == expected.character,
         "CalcCheckCode gives the check character, or a blank");
}

void CheckParse(std::u16string_view text) {
  // A record full of leftovers, so that a missed reset shows.
  TIDNumInfo info;
  info.IDNumType = TIDNumType::idnum18;
  info.RegionCode = u"leftover";
  info.RegionStr = u"leftover";
  info.BirthDay = 0.5;
  info.Sex = TSex::sexMale;
  info.ChecksumRst = TChecksumRst::csChecksumError;

  const bool parsed = ParseIDNum(text, info);
  const model::TNumber expected = model::JudgeNumber(text);
  Expect(parsed == IsValidIDNum(text), "ParseIDNum and IsValidIDNum agree");
  Expect(ByteReadingAgrees(text), "an ASCII text's bytes read as its UTF-16 code units");
  Expect(parsed == expected.valid, "true exactly for a well-formed number");
  Expect(info.RegionStr.empty(), "RegionStr stays empty");
  if (!parsed) return;
  Expect(info.IDNumType == (expected.eighteen ? TIDNumType::idnum18 : TIDNumType::idnum15),
         "IDNumType follows the length");
  Expect(info.RegionCode == expected.regionCode, "RegionCode is characters 1 to 6");
  Expect(info.BirthDay == static_cast<double>(expected.birthDay),
         "BirthDay counts the days since 30 December 1899");
  Expect(info.Sex == (expected.male ? TSex::sexMale : TSex::sexFemale),
         "Sex follows the parity of the sex digit");
  Expect(info.ChecksumRst ==
             (expected.eighteen ? TChecksumRst::csChecksumCorrect : TChecksumRst::csNoChecksum),
         "ChecksumRst follows the form");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::u16string text = fuzz::TextOf(fuzz::BytesOf(data, size));
  CheckCharacterTests(text);
  CheckCalcCheckCode(text);
  CheckParse(text);
  return 0;
}
