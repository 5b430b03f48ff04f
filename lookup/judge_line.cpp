#include "judge_line.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "utf8.h"

namespace lookup {
namespace {

// True when every byte of line is ASCII, so that each byte is one UTF-16 code unit. The bytes are
// or-ed together eight at a time, then one by one; a byte that is not ASCII sets its high bit.
bool IsAscii(std::string_view line) noexcept {
  constexpr std::uint64_t kHighBitOfEachByte = 0x8080808080808080U;
  std::uint64_t highBits = 0;
  std::size_t at = 0;
  for (; at + sizeof highBits <= line.size(); at += sizeof highBits) {
    std::uint64_t eight = 0;
    std::memcpy(&eight, line.data() + at, sizeof eight);
    highBits |= eight;
  }
  for (; at < line.size(); ++at) highBits |= static_cast<unsigned char>(line[at]);
  return (highBits & kHighBitOfEachByte) == 0;
}

// Fills the fields of a valid number's record from its reading; number is the line, which is
// ASCII as every valid number is.
void FillValid(std::string_view number, const ascidnum::TIDNumReading& reading,
               const TRegionNames& regionNames, TRegionLookups lookups, TLineRecord& record) {
  record.reason = TReason::none;
  record.reading = reading;
  record.birthDay = ascidnum::DaysSince18991230(reading.year, reading.month, reading.day);
  record.regionCode = ascidnum::DigitsValue(number.substr(0, 6));
  if (lookups.tableName) record.region = regionNames.NameOf(record.regionCode);
  record.regionHistory = lookups.history
                             ? RegionHistoryOf(record.regionCode, reading.year, reading.month)
                             : TRegionHistory{};
}

// Copies two decimal digits of value (0 to 99) to out.
void PutTwoDigits(char* out, int value) noexcept {
  out[0] = static_cast<char>('0' + value / 10);
  out[1] = static_cast<char>('0' + value % 10);
}

}  // namespace

void JudgeLine(std::string_view line, const TRegionNames& regionNames, TLineRecord& record,
               TRegionLookups lookups) {
  record.line = line;
  record.error.clear();
  record.region.reset();
  ascidnum::TIDNumReading reading;
  if (IsAscii(line)) {
    reading = ascidnum::ReadIDNum(line);
  } else {
    const std::size_t errorAt = unicode::DecodeUtf8(line, record.utf16);
    if (errorAt != unicode::kDecodedWhole) {
      record.error = InvalidUtf8Error(errorAt);
      record.reading = ascidnum::TIDNumReading{};
      record.reason = TReason::encoding;
      return;
    }
    reading = ascidnum::ReadIDNum(record.utf16);
  }
  if (reading.fault == ascidnum::TIDNumFault::nfNone) {
    FillValid(line, reading, regionNames, lookups, record);
    return;
  }
  record.reading = reading;
  record.reason = ReasonOf(reading.fault);
}

std::string InvalidUtf8Error(std::size_t offset) {
  return "invalid UTF-8 at byte " + std::to_string(offset + 1);
}

std::array<char, 10> BirthDate(int year, int month, int day) noexcept {
  std::array<char, 10> date = {'0', '0', '0', '0', '-', '0', '0', '-', '0', '0'};
  PutTwoDigits(date.data(), year / 100);
  PutTwoDigits(date.data() + 2, year % 100);
  PutTwoDigits(date.data() + 5, month);
  PutTwoDigits(date.data() + 8, day);
  return date;
}

std::array<char, 18> Upgraded(std::string_view number15) noexcept {
  std::array<char, 18> upgraded{};
  std::copy(number15.begin(), number15.begin() + 6, upgraded.begin());
  upgraded[6] = '1';
  upgraded[7] = '9';
  std::copy(number15.begin() + 6, number15.end(), upgraded.begin() + 8);
  upgraded[17] = ascidnum::CheckCharacterOf(std::string_view(upgraded.data(), 17));
  return upgraded;
}

std::string_view ExpectedCheck(const TLineRecord& record) noexcept {
  if (record.reason != TReason::checksum) return {};
  return {&record.reading.expectedCheck, 1};
}

}  // namespace lookup
