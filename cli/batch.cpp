#include "batch.h"

#include <cstdint>
#include <utility>

#include "utf8.h"

namespace cli {
namespace {

// The reason of a record for a text that fails the parser's test fault.
std::string_view ReasonOf(ascidnum::TIDNumFault fault) noexcept {
  switch (fault) {
    case ascidnum::TIDNumFault::nfLength: return kReasonLength;
    case ascidnum::TIDNumFault::nfCharacters: return "characters";
    case ascidnum::TIDNumFault::nfDate: return "date";
    case ascidnum::TIDNumFault::nfChecksum: return "checksum";
    default: return {};
  }
}

// The value of a text of ASCII digits. DigitsValue(u"0612") == 612.
int DigitsValue(std::u16string_view text) noexcept {
  int value = 0;
  for (char16_t c : text) value = value * 10 + (c - u'0');
  return value;
}

// The year and month of birth of a valid number, read from its digits; 15-character numbers are
// of the 1900s. BirthYearAndMonth(u"110101000101120") == {1900, 1}.
std::pair<int, int> BirthYearAndMonth(std::u16string_view number) noexcept {
  if (number.size() == 18)
    return {DigitsValue(number.substr(6, 4)), DigitsValue(number.substr(10, 2))};
  return {1900 + DigitsValue(number.substr(6, 2)), DigitsValue(number.substr(8, 2))};
}

}  // namespace

void JudgeLine(std::string_view line, const TRegionNames& regionNames, TBatchRecord& record) {
  record.line = line;
  record.error.clear();
  record.valid = false;
  record.region.reset();
  record.reason = {};
  record.expectedCheck = 0;
  const std::size_t errorAt = unicode::DecodeUtf8(line, record.text);
  if (errorAt != unicode::kDecodedWhole) {
    record.error = InvalidUtf8Error(errorAt);
    record.info = ascidnum::TIDNumInfo{};
    record.reason = kReasonEncoding;
    return;
  }
  record.valid = ascidnum::ParseIDNum(record.text, record.info);
  if (!record.valid) {
    const ascidnum::TIDNumFault fault = ascidnum::IDNumFaultOf(record.text);
    record.reason = ReasonOf(fault);
    // The parser has found characters 1 to 17 to be digits, so CalcCheckCode cannot throw.
    if (fault == ascidnum::TIDNumFault::nfChecksum) {
      record.expectedCheck = static_cast<char>(ascidnum::CalcCheckCode(record.text));
    }
    return;
  }
  // A valid number's first six characters are digits.
  const std::uint32_t code = *lookup::RegionCodeValue(record.info.RegionCode);
  record.region = regionNames.NameOf(code);
  const auto [year, month] = BirthYearAndMonth(record.text);
  record.regionHistory = lookup::RegionHistoryOf(code, year, month);
}

std::string InvalidUtf8Error(std::size_t offset) {
  return "invalid UTF-8 at byte " + std::to_string(offset + 1);
}

}  // namespace cli
