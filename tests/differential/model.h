// A second, independent statement of the identity-number rules and of the lookup query, written
// plainly from the rules and sharing no code with the program, so that a test can hold the two
// against each other on many texts. Simple rather than fast.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace model {

// What the rules say of a text as an identity number. The fields other than valid mean something
// only for a valid number.
struct TNumber {
  bool valid = false;
  bool eighteen = false;      // the 18-character form; else the 15-character one
  std::u16string regionCode;  // characters 1 to 6
  long long birthDay = 0;     // days since 30 December 1899, negative before it
  bool male = false;          // the sex digit is odd
};

// Judges text: 15 digits with a year 19yy, or 17 digits and a check character (a digit, X or x)
// that matches them; a real date in years 1 to 9999. JudgeNumber(u"000000000228123").valid == true.
TNumber JudgeNumber(std::u16string_view text);

// The check-character rule over a whole text: a blank for any length but 18; for 18 characters
// a conversion error when one of characters 1 to 17 is not a digit, else the check character
// of those 17 (character 18 plays no part).
struct TCheckCharacter {
  bool conversionError = false;
  char16_t character = u' ';
};
TCheckCharacter CheckCharacterOf(std::u16string_view text);

// The query over the lines of a table, in their order.
class TQueryTable {
 public:
  explicit TQueryTable(std::vector<std::u16string> lines);

  // The result lines for a typed text: each line that holds the text's first six code units
  // (ASCII letters compared upper-cased) with each exact occurrence of those six replaced by
  // the whole text, then the validity line, then the not-found line when no line was listed.
  std::vector<std::u16string> Query(std::u16string_view typedText) const;

 private:
  std::vector<std::u16string> lines_;
  std::vector<std::u16string> upperCasedLines_;
};

}  // namespace model
