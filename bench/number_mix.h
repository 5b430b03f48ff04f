// Texts as a batch of identity numbers meets them, the same on every run, for the benchmarks.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace numbermix {

enum class TNumberKind { valid18, wrongCheck18, valid15, garbage };

// count texts of one kind: numbers with region codes of the built-in table and birth dates from
// 1940 to 2010, or garbage (empty, short, letters, blanks, full-width digits, Han text).
std::vector<std::u16string> NumbersOf(TNumberKind kind, std::size_t count);

// count texts in the proportions of a real batch, shuffled: 60 % valid 18-character numbers, 15 %
// with a wrong check character, 15 % valid 15-character numbers and 10 % garbage.
std::vector<std::u16string> RealisticMix(std::size_t count);

}  // namespace numbermix
