// Test numbers for the C interface, made by the core's generator.
#pragma once

#include <cstddef>
#include <string>

#include "veskaro.h"

namespace veskaro {

// Writes count numbers for request, 18 bytes each, into numbers and returns "", or returns why no
// number can meet the request and writes nothing. GenerateNumbers({110105, day of 1990-01-01,
// day of 1990-12-31, ...}, numbers, 2) writes two numbers 110105 1990....
std::string GenerateNumbers(const veskaro_generate_request& request, char* numbers,
                            std::size_t count);

}  // namespace veskaro
