/*
 * Turns the C request into the core's TTestNumberRequest and lets the core refuse what it cannot
 * meet. It then draws count numbers from one TTestNumbers generator and lays them end to end, 18
 * bytes each.
 */
#include "generate.h"

#include <algorithm>
#include <array>
#include <optional>

#include "number_generator.h"

namespace veskaro {
namespace {

// The core's request for request, or nothing for a region or sex that the core has no value for.
std::optional<lookup::TTestNumberRequest> CoreRequest(const veskaro_generate_request& request) {
  lookup::TTestNumberRequest core;
  // A region of -1 means any region and leaves core.region unset; a value below -1 or above 999999
  // is refused.
  if (request.region < -1 || request.region > 999999) return std::nullopt;
  if (request.region >= 0) core.region = static_cast<std::uint32_t>(request.region);
  core.bornFrom = request.born_from;
  core.bornTo = request.born_to;
  switch (request.sex) {
    case VESKARO_SEX_MISSING: break;
    case VESKARO_SEX_MALE: core.sex = ascidnum::TSex::sexMale; break;
    case VESKARO_SEX_FEMALE: core.sex = ascidnum::TSex::sexFemale; break;
    default: return std::nullopt;
  }
  core.seed = request.seed;
  // A region_digits of 0 is the default: the whole six-digit code.
  core.regionDigits = request.region_digits == 0 ? 6 : request.region_digits;
  return core;
}

}  // namespace

std::string GenerateNumbers(const veskaro_generate_request& request, char* numbers,
                            std::size_t count) {
  const auto core = CoreRequest(request);
  if (!core)
    return "the region must be -1 or a code of 0 to 999999, the sex male, female or either";
  // Checked before the generator is built, so that a refused request writes nothing into numbers.
  if (auto error = lookup::TestNumberRequestError(*core)) return *error;
  lookup::TTestNumbers generator(*core);
  for (std::size_t i = 0; i < count; ++i) {
    const std::array<char, 18> number = generator.Next();
    std::copy(number.begin(), number.end(), numbers + 18 * i);
  }
  return {};
}

}  // namespace veskaro
