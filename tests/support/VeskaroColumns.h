// Arrays for every field of a column call of libveskaro, for its tests, fuzz target and
// benchmark: each row as the record it came from.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "veskaro.h"

namespace testsupport {

// What the column calls write for count texts: one array per field.
struct TColumns {
  // Every array has one slot per text, except upgraded, which has 18 chars per text. For example,
  // a count of 3 gives 54 chars, and row 2 uses chars 36 to 53.
  explicit TColumns(std::size_t count)
      : valid(count),
        type(count),
        regionCode(count),
        region(count),
        birthYear(count),
        birthMonth(count),
        birthDayOfMonth(count),
        birthDay(count),
        sex(count),
        checksum(count),
        upgraded(18 * count),
        errorByte(count),
        reason(count),
        expectedCheck(count),
        regionAtBirth(count),
        regionDated(count),
        regionNow(count) {}

  // The pointers follow the field order of veskaro_columns, after its size. They stay valid only
  // while no vector is resized.
  veskaro_columns Pointers() {
    return {sizeof(veskaro_columns), valid.data(),     type.data(),          regionCode.data(),
            region.data(),           birthYear.data(), birthMonth.data(),    birthDayOfMonth.data(),
            birthDay.data(),         sex.data(),       checksum.data(),      upgraded.data(),
            errorByte.data(),        reason.data(),    expectedCheck.data(), regionAtBirth.data(),
            regionDated.data(),      regionNow.data()};
  }

  // Row i as the record it came from, the error text made from its byte.
  veskaro_record Row(std::size_t i, veskaro_string text) const {
    // The initializers follow veskaro_record's field order. The two {} are the upgraded and error
    // arrays, which are filled in below. The byte columns are cast back to their enums.
    veskaro_record record{sizeof record,
                          text,
                          valid[i],
                          static_cast<veskaro_type>(type[i]),
                          regionCode[i],
                          region[i],
                          birthYear[i],
                          birthMonth[i],
                          birthDayOfMonth[i],
                          birthDay[i],
                          static_cast<veskaro_sex>(sex[i]),
                          static_cast<veskaro_checksum>(checksum[i]),
                          {},
                          errorByte[i],
                          {},
                          static_cast<veskaro_reason>(reason[i]),
                          expectedCheck[i],
                          regionAtBirth[i],
                          static_cast<veskaro_dated>(regionDated[i]),
                          regionNow[i]};
    // Row i's slice of upgraded starts at 18 * i.
    std::copy(upgraded.begin() + 18 * i, upgraded.begin() + 18 * i + 18, record.upgraded);
    // The message is written into record.error, bounded by that array's size.
    veskaro_error_message(errorByte[i], record.error, sizeof record.error);
    return record;
  }

  std::vector<std::uint8_t> valid, type;
  std::vector<std::int32_t> regionCode;
  std::vector<veskaro_string> region;
  std::vector<std::int32_t> birthYear, birthMonth, birthDayOfMonth, birthDay;
  std::vector<std::uint8_t> sex, checksum;
  std::vector<char> upgraded;
  // Unlike the other columns, the error byte is kept as a 64-bit value.
  std::vector<std::int64_t> errorByte;
  std::vector<std::uint8_t> reason;
  std::vector<char> expectedCheck;
  std::vector<veskaro_string> regionAtBirth;
  std::vector<std::uint8_t> regionDated;
  std::vector<veskaro_string> regionNow;
};

}  // namespace testsupport
