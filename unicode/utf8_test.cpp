/*
 * Tests the conversions of utf8.h against one table, kDecodeCases, which each test reads its own
 * way. The parameterized test runs it through the UTF-16 decoder. Other tests run it through the
 * code-point decoder and Utf8ErrorOffset, and its whole cases through the encoder and the lossy
 * decoder. Small tables of their own cover unfinished endings, unpaired surrogates and lossy
 * output, and one test tries every pair of bytes.
 */
#include "utf8.h"

#include <gtest/gtest.h>

namespace {

using unicode::DecodeUtf8;
using unicode::EncodeUtf8;

// One input and what decoding must give; why names the case in failure messages and test names.
struct DecodeCase {
  std::string_view bytes;
  std::u16string_view text;  // the whole text, or the part before the error
  // The offset DecodeUtf8 returns, or kOk when every byte is text.
  std::size_t errorAt;
  const char* why;
};

constexpr std::size_t kOk = unicode::kDecodedWhole;

using namespace std::string_view_literals;

// Some error cases put the bad byte after text so that the kept prefix is checked too: "ab\x80"
// gives u"ab" and 2.
const DecodeCase kDecodeCases[] = {
    {""sv, u"", kOk, "empty"},
    {"1101011949\t x"sv, u"1101011949\t x", kOk, "ASCII with a TAB"},
    {"a\0b"sv, u"a\0b"sv, kOk, "NUL is a character"},
    {"\xC2\x80\xDF\xBF"sv, u"\u0080\u07FF", kOk, "two-byte bounds"},
    {"\xE0\xA0\x80\xEF\xBF\xBF"sv, u"\u0800\uFFFF", kOk, "three-byte bounds"},
    {"\xED\x9F\xBF\xEE\x80\x80"sv, u"\uD7FF\uE000", kOk, "either side of the surrogates"},
    {"\xE5\x8C\x97\xE4\xBA\xAC"sv, u"北京", kOk, "Han"},
    {"\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"sv, u"\U00010000\U0010FFFF", kOk,
     "four-byte bounds as pairs"},
    {"ab\x80"sv, u"ab", 2, "stray continuation byte"},
    {"\xC0\x80"sv, u"", 0, "overlong NUL"},
    {"\xC1\xBF"sv, u"", 0, "overlong two-byte"},
    {"x\xE0\x9F\xBF"sv, u"x", 1, "overlong three-byte"},
    {"\xF0\x8F\xBF\xBF"sv, u"", 0, "overlong four-byte"},
    {"\xED\xA0\x80"sv, u"", 0, "encoded high surrogate"},
    {"\xED\xBF\xBF"sv, u"", 0, "encoded low surrogate"},
    {"\xF4\x90\x80\x80"sv, u"", 0, "above U+10FFFF"},
    {"\xF5\x80\x80\x80"sv, u"", 0, "lead byte F5"},
    {"\xFF"sv, u"", 0, "byte FF"},
    {"ok\xE4\xB8"sv, u"ok", 2, "three-byte sequence cut short at the end"},
    {"\xE4\xB8x"sv, u"", 0, "three-byte sequence cut short by ASCII"},
    {"\xF0\x9F\x98"sv, u"", 0, "four-byte sequence cut short"},
    {"\xC3"sv, u"", 0, "lone lead byte"},
};

class DecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTest, AcceptsExactlyWellFormedUtf8) {
  const DecodeCase& c = GetParam();
  // Starts nonempty so that the test also checks that DecodeUtf8 drops what text held before.
  std::u16string text = u"left over from an earlier line";
  EXPECT_EQ(DecodeUtf8(c.bytes, text), c.errorAt) << c.why;
  EXPECT_EQ(text, c.text) << c.why;
}

// Lets gtest show each instantiated case by its why.
void PrintTo(const DecodeCase& c, std::ostream* out) { *out << c.why; }

INSTANTIATE_TEST_SUITE_P(Cases, DecodeTest, ::testing::ValuesIn(kDecodeCases));

// The code points of UTF-16 text whose surrogates are all paired.
std::u32string CodePointsOf(std::u16string_view text) {
  std::u32string codePoints;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Any high surrogate is taken as the start of a pair, and the next unit is read as its low
    // half, as the precondition allows; i += pair then skips that unit.
    const bool pair = text[i] >= 0xD800 && text[i] <= 0xDBFF;
    codePoints += pair ? 0x10000 + ((char32_t{text[i]} - 0xD800) << 10) + (text[i + 1] - 0xDC00)
                       : char32_t{text[i]};
    i += pair;
  }
  return codePoints;
}

TEST(DecodeUtf8, CodePointsAndErrorOffsetAgreeWithTheUtf16Decoding) {
  for (const DecodeCase& c : kDecodeCases) {
    std::u32string codePoints = U"left over from an earlier line";
    EXPECT_EQ(DecodeUtf8(c.bytes, codePoints), c.errorAt) << c.why;
    EXPECT_EQ(codePoints, CodePointsOf(c.text)) << c.why;
    EXPECT_EQ(unicode::Utf8ErrorOffset(c.bytes), c.errorAt) << c.why;
  }
}

TEST(UnfinishedSequenceLength, CountsOnlyALeadByteAndTooFewContinuationBytes) {
  struct Case {
    std::string_view bytes;
    std::size_t length;
  };
  // A trailing lead counts, with the continuation bytes after it, only while they are fewer than
  // it needs.
  const Case cases[] = {
      {""sv, 0},
      {"ab"sv, 0},
      {"a\xC3"sv, 1},
      {"a\xC3\xA9"sv, 0},
      {"ab\xE4\xB8"sv, 2},
      {"\xE4\xB8\xAD"sv, 0},
      {"\xF0\x9F\x98"sv, 3},
      {"\xF0\x9F\x98\x80"sv, 0},
      {"a\x80\x80\x80"sv, 0},  // continuation bytes without a lead: nothing later completes them
  };
  for (const Case& c : cases) {
    EXPECT_EQ(unicode::UnfinishedSequenceLength(c.bytes), c.length)
        << testing::PrintToString(std::string(c.bytes));
  }
}

TEST(EncodeUtf8, IsTheInverseOfDecodeForEveryCodePointKind) {
  for (const DecodeCase& c : kDecodeCases) {
    // Only whole cases hold text for all of their input, so only they must encode back to the same
    // bytes.
    if (c.errorAt == kOk) {
      EXPECT_EQ(EncodeUtf8(c.text), c.bytes) << c.why;
    }
  }
}

TEST(EncodeUtf8, UnpairedSurrogatesBecomeReplacementCharacters) {
  const char16_t high = 0xD83D;
  const char16_t low = 0xDE00;
  EXPECT_EQ(EncodeUtf8(std::u16string{high}), "\xEF\xBF\xBD");
  EXPECT_EQ(EncodeUtf8(std::u16string{low, high}), "\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(EncodeUtf8(std::u16string{u'a', high, u'b'}),
            "a\xEF\xBF\xBD"
            "b");
  // The first two units pair into U+1F600, and the second low surrogate, with no high one before
  // it, becomes U+FFFD.
  EXPECT_EQ(EncodeUtf8(std::u16string{high, low, low}), "\xF0\x9F\x98\x80\xEF\xBF\xBD");
}

TEST(DecodeUtf8Lossy, KeepsTextAndShowsEachByteThatStartsNoSequenceAsOneReplacement) {
  for (const DecodeCase& c : kDecodeCases) {
    if (c.errorAt == kOk) {
      EXPECT_EQ(unicode::DecodeUtf8Lossy(c.bytes), c.text) << c.why;
    }
  }
  // For "\xE4\xB8x", E4 fails because x is no continuation byte, and then B8 fails as a stray
  // continuation byte, so each gives one U+FFFD before the x.
  const struct {
    std::string_view bytes;
    std::u16string_view shown;
  } cases[] = {
      {"ab\x80"sv, u"ab\uFFFD"},
      {"\xE4\xB8x"sv, u"\uFFFD\uFFFDx"},          // cut short: each byte on its own
      {"\xED\xA0\x80"sv, u"\uFFFD\uFFFD\uFFFD"},  // an encoded surrogate
      {"\xF0\x9F\x98\x80\xFF!"sv, u"\U0001F600\uFFFD!"},
      {"\xE5\x8C\x97\xC0\x80\xE4\xBA\xAC"sv, u"\u5317\uFFFD\uFFFD\u4EAC"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(unicode::DecodeUtf8Lossy(c.bytes), c.shown)
        << testing::PrintToString(std::string(c.bytes));
  }
}

TEST(Utf16ErrorOffset, FindsTheFirstUnpairedSurrogate) {
  const char16_t high = 0xD83D;
  const char16_t low = 0xDE00;
  // In {high, high, low} the first unit fails because another high follows it. In {high, low, low}
  // the pair is skipped and the unit at 2 fails.
  const struct {
    std::u16string text;
    std::size_t errorAt;
  } cases[] = {
      {u"", kOk},
      {u"\u5317\u4EAC 110101", kOk},
      {{high, low, u'x'}, kOk},
      {{u'\uD7FF', u'\uE000'}, kOk},  // either side of the surrogates
      {{u'a', high}, 1},              // a high surrogate at the end
      {{u'a', high, u'b'}, 1},
      {{low, u'a'}, 0},
      {{low, high}, 0},  // a pair the wrong way round
      {{high, high, low}, 0},
      {{high, low, low}, 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(unicode::Utf16ErrorOffset(c.text), c.errorAt)
        << testing::PrintToString(std::u32string(c.text.begin(), c.text.end()));
  }
}

TEST(DecodeUtf8, EveryTwoByteCombinationAgreesWithSequenceLength) {
  // A two-byte input is text exactly when it is two ASCII bytes or one two-byte sequence.
  for (int first = 0; first < 256; ++first) {
    for (int second = 0; second < 256; ++second) {
      const char bytes[] = {static_cast<char>(first), static_cast<char>(second)};
      const std::string_view input(bytes, 2);
      // With only two bytes, no three- or four-byte lead can succeed, and C0, C1 and F5 to FF
      // never start a sequence, so only these ranges are text. All 65,536 inputs are tried.
      const bool expected = (first < 0x80 && second < 0x80) ||
                            (first >= 0xC2 && first <= 0xDF && second >= 0x80 && second <= 0xBF);
      std::u16string text;
      EXPECT_EQ(DecodeUtf8(input, text) == kOk, expected) << first << " " << second;
    }
  }
}

}  // namespace
