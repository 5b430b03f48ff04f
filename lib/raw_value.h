// The integers that a C caller stores in the enumerations of veskaro.h. C lets a caller store any
// value of an enumeration's integer type, which C++ must not load as the enumeration itself: the
// library reads each as its integer and checks it before use.
#pragma once

#include <cstring>
#include <type_traits>

#include "veskaro.h"

namespace veskaro {

// The integer type of the enumeration TEnum.
template <class TEnum>
using TRaw = std::underlying_type_t<TEnum>;

// The integer stored in VALUE, an enumeration that a caller handed in. RawValue(sex) == 4 for a
// sex of 4.
template <class TEnum>
TRaw<TEnum> RawValue(const TEnum& value) noexcept {
  TRaw<TEnum> raw;
  std::memcpy(&raw, &value, sizeof raw);
  return raw;
}

// The words of veskaro_status_message for the integer STATUS; "unknown status" for one that is
// no status.
const char* StatusMessage(TRaw<veskaro_status> status) noexcept;

}  // namespace veskaro
