/*
 * Builds benchmark inputs of identity-number texts from a fixed-seed generator, so every run gets
 * the same texts. NumberBody joins a table region code, a birth date and sequence digits; the kind
 * helpers turn that into a valid 18-character number, one with a wrong check character, or a valid
 * 15-character number, or they pick a garbage text. NumbersOf fills a batch of one kind, and
 * RealisticMix fills a batch of mixed kinds.
 */
#include "number_mix.h"

#include <algorithm>
#include <random>

#include "ascidnum.h"
#include "region_table.h"

namespace numbermix {
namespace {

// value as width decimal digits with leading zeros: Digits(7, 3) == u"007".
std::u16string Digits(int value, int width) {
  std::u16string digits(width, u'0');
  // Fills from the last digit back, dividing by 10 each step: Digits(7, 3) writes '7' at index 2,
  // then '0' twice. Higher digits beyond the width are dropped.
  for (int i = width - 1; i >= 0; --i, value /= 10)
    digits[i] = static_cast<char16_t>(u'0' + value % 10);
  return digits;
}

// Region code, birth date (year written with yearWidth digits) and three sequence digits.
std::u16string NumberBody(std::mt19937& random, int yearWidth) {
  const std::u16string_view line = regiontable::LineAt(
      std::uniform_int_distribution<std::size_t>(0, regiontable::LineCount() - 1)(random));
  const int year = std::uniform_int_distribution<int>(1940, 2010)(random);
  const int month = std::uniform_int_distribution<int>(1, 12)(random);
  // Days stop at 28, so every month has the drawn day and month lengths never matter.
  const int day = std::uniform_int_distribution<int>(1, 28)(random);
  const int sequence = std::uniform_int_distribution<int>(0, 999)(random);
  // With yearWidth 2, the year 1985 is written as "85".
  return std::u16string(line.substr(0, 6)) + Digits(yearWidth == 4 ? year : year % 100, yearWidth) +
         Digits(month, 2) + Digits(day, 2) + Digits(sequence, 3);
}

std::u16string Valid18(std::mt19937& random) {
  // The placeholder gives the text its full 18 characters before CalcCheckCode reads it. The
  // placeholder is then replaced by the check character.
  std::u16string number = NumberBody(random, 4) + u'?';
  number.back() = ascidnum::CalcCheckCode(number);
  return number;
}

std::u16string WrongCheck18(std::mt19937& random) {
  std::u16string number = Valid18(random);
  // Picks '1' only when the correct check character is '0', so the result always differs from it.
  number.back() = number.back() == u'0' ? u'1' : u'0';
  return number;
}

std::u16string Valid15(std::mt19937& random) {
  std::u16string number;
  // Draws again until IsValidIDNum accepts the text.
  do {
    number = NumberBody(random, 2);
  } while (!ascidnum::IsValidIDNum(number));  // born in the 1900s
  return number;
}

std::u16string Garbage(std::mt19937& random) {
  static const std::u16string kGarbage[] = {
      u"",
      u"110101",
      u"hello world",
      u"11010519491231002X ",
      u" 110101800101001",
      u"１１０１０１８００１０１００１",
      u"北京市东城区",
      u"1101011990030700",
      u"N/A",
      u"11010119901307001X",
      u"110101199002300015",
      u"ID: 110101199003070011",
  };
  return kGarbage[std::uniform_int_distribution<std::size_t>(0, std::size(kGarbage) - 1)(random)];
}

std::u16string NumberOf(TNumberKind kind, std::mt19937& random) {
  switch (kind) {
    case TNumberKind::valid18: return Valid18(random);
    case TNumberKind::wrongCheck18: return WrongCheck18(random);
    case TNumberKind::valid15: return Valid15(random);
    default: return Garbage(random);
  }
}

}  // namespace

std::vector<std::u16string> NumbersOf(TNumberKind kind, std::size_t count) {
  // A fixed seed keeps each batch identical across runs.
  std::mt19937 random(20261216);
  std::vector<std::u16string> numbers;
  numbers.reserve(count);
  for (std::size_t i = 0; i < count; ++i) numbers.push_back(NumberOf(kind, random));
  return numbers;
}

std::vector<std::u16string> RealisticMix(std::size_t count) {
  std::mt19937 random(19991231);
  std::vector<std::u16string> numbers;
  numbers.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    // The share of each kind is exact within every block of 100. For example, i = 160 gives
    // percent 60, so that number gets a wrong check character.
    const std::size_t percent = i % 100;
    const TNumberKind kind = percent < 60   ? TNumberKind::valid18
                             : percent < 75 ? TNumberKind::wrongCheck18
                             : percent < 90 ? TNumberKind::valid15
                                            : TNumberKind::garbage;
    numbers.push_back(NumberOf(kind, random));
  }
  // Shuffling with the same generator mixes the kinds while keeping the order reproducible.
  std::shuffle(numbers.begin(), numbers.end(), random);
  return numbers;
}

}  // namespace numbermix
