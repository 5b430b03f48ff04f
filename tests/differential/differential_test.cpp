// Holds the parser and the lookup against the independent model of their rules (model.h) on a
// large generated set of texts: random texts from a fixed seed, numbers ending in every check
// character, every edge of the birth date, every code of the table and fragments of its lines.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <iomanip>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "ByteReading.h"
#include "LineTable.h"
#include "ascidnum.h"
#include "history_lookup.h"
#include "history_model.h"
#include "lookup.h"
#include "model.h"
#include "record_fields.h"

namespace {

using Texts = std::vector<std::u16string>;

// The text in ASCII for a failure message, each other code unit as \uXXXX.
std::string Shown(std::u16string_view text) {
  std::ostringstream shown;
  for (char16_t c : text) {
    if (c >= 0x20 && c < 0x7F) {
      shown << static_cast<char>(c);
    } else {
      shown << "\\u" << std::hex << std::uppercase << std::setw(4) << std::setfill('0')
            << static_cast<int>(c) << std::dec;
    }
  }
  return shown.str();
}

// Runs check on every text and gives the number of texts it found fault with, printing the first
// few.
std::size_t CountMismatches(const Texts& texts,
                            const std::function<std::string(const std::u16string&)>& check) {
  std::size_t mismatches = 0;
  for (const std::u16string& text : texts) {
    const std::string fault = check(text);
    if (fault.empty()) continue;
    if (++mismatches <= 5) ADD_FAILURE() << "\"" << Shown(text) << "\": " << fault;
  }
  return mismatches;
}

std::vector<std::u16string> BuiltInLines() {
  std::vector<std::u16string> lines;
  const lookup::TLineHolder& table = lookup::BuiltInTable();
  for (std::size_t i = 0; i < table.LineCount(); ++i) lines.emplace_back(table.LineAt(i));
  return lines;
}

// Texts made from a fixed seed, the same on every machine: mt19937 is fully specified, and only
// its raw output is used.
class TTextMaker {
 public:
  explicit TTextMaker(const std::vector<std::u16string>& tableLines) : tableLines_(tableLines) {}

  std::size_t Below(std::size_t bound) { return random_() % bound; }

  std::u16string Digits(std::size_t count) {
    std::u16string digits;
    for (std::size_t i = 0; i < count; ++i) digits += static_cast<char16_t>(u'0' + Below(10));
    return digits;
  }

  const std::u16string& AnyLine() { return tableLines_[Below(tableLines_.size())]; }

  // A random text of 0 to 24 code units, mostly 15 or 18 long and mostly digits, with letters X
  // and x, blanks, TABs, the characters beside the digits, full-width digits, characters of the
  // table, lone surrogates and any other code unit mixed in.
  std::u16string RandomText() {
    static constexpr std::size_t kLengths[] = {15, 15, 15, 18, 18, 18, 18, 0, 1,
                                               5,  6,  7,  14, 16, 17, 19, 24};
    const std::size_t length = kLengths[Below(std::size(kLengths))];
    std::u16string text;
    for (std::size_t i = 0; i < length; ++i) {
      switch (Below(16)) {
        case 0: text += u"Xx \t/:"[Below(6)]; break;
        case 1: text += static_cast<char16_t>(0xFF10 + Below(10)); break;
        case 2: text += Fragment(AnyLine(), 1); break;
        case 3:
          text +=
              static_cast<char16_t>(Below(2) == 0 ? 0xD800 + Below(0x400) : 0xDC00 + Below(0x400));
          break;
        case 4: text += static_cast<char16_t>(Below(0x10000)); break;
        default: text += static_cast<char16_t>(u'0' + Below(10));
      }
    }
    return text;
  }

  // A run of 1 to maxLength code units of a random table line, from a random start.
  std::u16string Fragment(const std::u16string& line, std::size_t maxLength) {
    const std::size_t start = Below(line.size());
    return line.substr(start, 1 + Below(maxLength));
  }

 private:
  const std::vector<std::u16string>& tableLines_;
  std::mt19937 random_{20260316};
};

// The 18-character number of these 17 characters with the check character that the model gives.
std::u16string WithCheckCharacter(std::u16string first17) {
  first17 += u'0';
  first17.back() = model::CheckCharacterOf(first17).character;
  return first17;
}

Texts ParserTexts() {
  const std::vector<std::u16string> lines = BuiltInLines();
  TTextMaker maker(lines);
  Texts texts;
  for (int i = 0; i < 200000; ++i) texts.push_back(maker.RandomText());

  // Every edge of the birth date, in both forms; the 18-character ones with their right check
  // character and with a wrong one.
  static const char16_t* const kYears[] = {
      u"0000", u"0001", u"0002", u"0004", u"0100", u"0400", u"1600", u"1700", u"1899", u"1900",
      u"1904", u"1999", u"2000", u"2001", u"2004", u"2100", u"2400", u"9996", u"9999"};
  static const char16_t* const kDays[] = {u"00", u"01", u"28", u"29", u"30", u"31", u"32", u"99"};
  for (int month = 0; month <= 13; ++month) {
    const std::u16string mm{static_cast<char16_t>(u'0' + month / 10),
                            static_cast<char16_t>(u'0' + month % 10)};
    for (const char16_t* dd : kDays) {
      for (const char16_t* yyyy : kYears) {
        const std::u16string number =
            WithCheckCharacter(u"110101" + std::u16string(yyyy) + mm + dd + u"123");
        texts.push_back(number);
        texts.push_back(number.substr(0, 17) + (number[17] == u'0' ? u'1' : u'0'));
      }
      for (int yy = 0; yy <= 99; ++yy) {
        texts.push_back(u"110101" +
                        std::u16string{static_cast<char16_t>(u'0' + yy / 10),
                                       static_cast<char16_t>(u'0' + yy % 10)} +
                        mm + dd + u"12" + static_cast<char16_t>(u'0' + yy % 10));
      }
    }
  }

  // Numbers on table codes and real dates, ending in every possible character and in some others.
  for (int i = 0; i < 3000; ++i) {
    const std::u16string first17 = maker.AnyLine().substr(0, 6) + u"19" + maker.Digits(9);
    for (char16_t last : std::u16string_view(u"0123456789XxY \uFF38"))
      texts.push_back(first17 + last);
  }
  return texts;
}

TEST(DifferentialTest, ParserFollowsTheRules) {
  const Texts texts = ParserTexts();
  const std::size_t mismatches =
      CountMismatches(texts, [](const std::u16string& text) -> std::string {
        const model::TNumber expected = model::JudgeNumber(text);
        ascidnum::TIDNumInfo info;
        const bool parsed = ascidnum::ParseIDNum(text, info);
        if (parsed != expected.valid)
          return parsed ? "ParseIDNum accepts it" : "ParseIDNum refuses it";
        if (ascidnum::IsValidIDNum(text) != parsed) return "IsValidIDNum differs from ParseIDNum";
        if (!ByteReadingAgrees(text)) return "ReadIDNum over its bytes differs";
        if (!info.RegionStr.empty()) return "RegionStr is filled";
        if (parsed) {
          if (info.IDNumType !=
              (expected.eighteen ? ascidnum::TIDNumType::idnum18 : ascidnum::TIDNumType::idnum15)) {
            return "IDNumType";
          }
          if (info.RegionCode != expected.regionCode) return "RegionCode";
          if (info.BirthDay != static_cast<double>(expected.birthDay)) {
            return "BirthDay " + std::to_string(info.BirthDay) + ", not " +
                   std::to_string(expected.birthDay);
          }
          if (info.Sex != (expected.male ? ascidnum::TSex::sexMale : ascidnum::TSex::sexFemale))
            return "Sex";
          const auto checksum = expected.eighteen ? ascidnum::TChecksumRst::csChecksumCorrect
                                                  : ascidnum::TChecksumRst::csNoChecksum;
          if (info.ChecksumRst != checksum) return "ChecksumRst";
        }
        const model::TCheckCharacter check = model::CheckCharacterOf(text);
        try {
          const char16_t computed = ascidnum::CalcCheckCode(text);
          if (check.conversionError) return "CalcCheckCode raises no conversion error";
          if (computed != check.character)
            return "CalcCheckCode gives " + Shown(std::u16string(1, computed));
        } catch (const ascidnum::EConvertError&) {
          if (!check.conversionError) return "CalcCheckCode raises a conversion error";
        }
        return {};
      });
  EXPECT_EQ(mismatches, 0u) << "of " << texts.size() << " texts";
}

// Under AddressSanitizer a lookup is many times slower, so there every tenth text of each set
// stands for the set, which keeps the test within seconds.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t kLookupStride = 10;
#else
constexpr std::size_t kLookupStride = 1;
#endif

// Runs the lookup and the model over table on every text (or every kLookupStride-th); the count of
// texts whose results differ.
std::size_t LookupMismatches(const Texts& allTexts, const lookup::TLineHolder& table) {
  Texts texts;
  for (std::size_t i = 0; i < allTexts.size(); i += kLookupStride) texts.push_back(allTexts[i]);
  std::vector<std::u16string> lines;
  for (std::size_t i = 0; i < table.LineCount(); ++i) lines.emplace_back(table.LineAt(i));
  const model::TQueryTable modelTable(lines);
  return CountMismatches(texts, [&](const std::u16string& text) -> std::string {
    const std::vector<std::u16string> result = lookup::LookUp(text, table);
    const std::vector<std::u16string> expected = modelTable.Query(text);
    if (result.size() != expected.size()) {
      return std::to_string(result.size()) + " lines, not " + std::to_string(expected.size());
    }
    for (std::size_t i = 0; i < result.size(); ++i) {
      if (result[i] != expected[i])
        return "line " + std::to_string(i + 1) + " is \"" + Shown(result[i]) + "\"";
    }
    return {};
  });
}

TEST(DifferentialTest, LookupOverTheBuiltInTableFollowsTheRules) {
  const std::vector<std::u16string> lines = BuiltInLines();
  TTextMaker maker(lines);
  Texts texts;
  for (const std::u16string& line : lines) {
    const std::u16string code = line.substr(0, 6);
    texts.push_back(code);
    texts.push_back(WithCheckCharacter(code + u"19" + maker.Digits(9)));
    texts.push_back(maker.Fragment(line, 6));
    // Longer than six, so that the fragment's first six units are replaced.
    texts.push_back(maker.Fragment(line, 10) + maker.Fragment(maker.AnyLine(), 8));
  }
  for (int i = 0; i < 2000; ++i) texts.push_back(maker.RandomText());
  EXPECT_EQ(LookupMismatches(texts, lookup::BuiltInTable()), 0u)
      << "of " << texts.size() / kLookupStride << " texts";
}

// A table unlike the built-in one: Latin letters in both cases, a prefix standing several times in
// one line, lines shorter than six units and lines long enough for several blocks of the search.
const TLineTable kLetterTable{
    u"ab",
    u"aB1",
    u"xX1x1X",
    u"ABABAB",
    u"abababab",
    u"\tx1\t",
    u"110101\tx",
    u"1x1x1x1x1x1x1x1x1x1x1x1x1x1x",
    u"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAb",
    u"z0123456789abcdefghijklmnopqrstuvwxyz",
    u"中x中X中x中X中x中X中x中X中x中X中x中X中x中X",
};

TEST(DifferentialTest, LookupOverLettersFollowsTheRules) {
  std::mt19937 random(7);
  Texts texts;
  for (int i = 0; i < 20000; ++i) {
    std::u16string text;
    const std::size_t length = random() % 10;
    for (std::size_t k = 0; k < length; ++k) text += u"aAbBxX1\t中z"[random() % 10];
    texts.push_back(text);
  }
  EXPECT_EQ(LookupMismatches(texts, kLetterTable), 0u)
      << "of " << texts.size() / kLookupStride << " texts";
}

// The fields as the lookup gives them, in the model's terms.
model::TRegionFields LookedUpFields(std::uint32_t code, int year, int month) {
  model::TRegionFields fields;
  const lookup::TRegionHistory history = lookup::RegionHistoryOf(code, year, month);
  if (history.atBirth) {
    fields.atBirth = regionhistory::JoinedName(history.atBirth->name);
    fields.dated = std::string(
        lookup::WordOf(lookup::TField::regionDated, lookup::DatedWord(history.atBirth->dated)));
  }
  if (history.now) fields.now = regionhistory::JoinedName(*history.now);
  return fields;
}

std::string Shown(const std::optional<std::string>& field) {
  return field ? "\"" + *field + "\"" : "none";
}

TEST(DifferentialTest, HistoryAsAtABirthFollowsTheRules) {
  const model::THistory history(TOVRAND_DATA_DIR);
  ASSERT_FALSE(history.Empty()) << "cannot read the history's files in " << TOVRAND_DATA_DIR;
  // Every month of a list and the month before it, and the ends of the years a number can hold.
  std::vector<std::pair<int, int>> births = {{1, 1}, {1979, 12}, {1980, 1}, {9999, 12}};
  for (const std::string& list : history.Lists()) {
    const int year = std::stoi(list.substr(0, 4));
    const int month = std::stoi(list.substr(4));
    births.emplace_back(year, month);
    births.emplace_back(month == 1 ? year - 1 : year, month == 1 ? 12 : month - 1);
  }
  std::vector<std::string> codes = history.Codes();
  for (const char* unknown : {"000000", "110199", "999999"}) codes.push_back(unknown);

  std::size_t compared = 0;
  std::size_t mismatches = 0;
  for (std::size_t i = 0; i < codes.size(); i += kLookupStride) {
    for (const auto& [year, month] : births) {
      ++compared;
      const model::TRegionFields expected = history.FieldsOf(codes[i], year, month);
      const model::TRegionFields found =
          LookedUpFields(static_cast<std::uint32_t>(std::stoul(codes[i])), year, month);
      if (found.atBirth == expected.atBirth && found.dated == expected.dated &&
          found.now == expected.now) {
        continue;
      }
      if (++mismatches <= 5) {
        ADD_FAILURE() << codes[i] << " born " << year << "-" << month << ": "
                      << Shown(found.atBirth) << " " << Shown(found.dated) << " "
                      << Shown(found.now) << ", not " << Shown(expected.atBirth) << " "
                      << Shown(expected.dated) << " " << Shown(expected.now);
      }
    }
  }
  EXPECT_EQ(mismatches, 0u) << "of " << compared;
}

}  // namespace
