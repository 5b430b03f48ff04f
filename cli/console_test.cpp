#include "console.h"

#include <gtest/gtest.h>

#include <string>

#include "utf8.h"

namespace {

using namespace std::string_view_literals;

// Records, a message and a stray byte, as they may reach a console in writes cut anywhere.
constexpr std::string_view kOutput =
    "110101\t\xE5\x8C\x97\xE4\xBA\xAC\xE5\xB8\x82\n"                   // 北京市
    "\xE6\x9C\x89\xE6\x95\x88\xE6\x80\xA7:\xE6\x97\xA0\xE6\x95\x88\n"  // 有效性:无效
    "\xF0\x9F\x98\x80 \xFF\xE4\xB8x\n"sv;  // a pair, a stray byte, a cut sequence

// Cut in two at any byte, the writes show together what the whole shows at once, and nothing
// stays pending after the last.
TEST(ConsoleText, WritesCutAnywhereShowTheTextOfTheWhole) {
  const std::u16string whole = unicode::DecodeUtf8Lossy(kOutput);
  for (std::size_t cut = 0; cut <= kOutput.size(); ++cut) {
    std::string pending;
    std::u16string shown = cli::ConsoleText(kOutput.substr(0, cut), pending);
    shown += cli::ConsoleText(kOutput.substr(cut), pending);
    EXPECT_EQ(shown, whole) << "cut at " << cut;
    EXPECT_EQ(pending, "") << "cut at " << cut;
  }
}

// A character written a byte at a time shows once its last byte comes; until then it waits.
TEST(ConsoleText, AnUnfinishedSequenceWaitsForItsLastByte) {
  std::string pending;
  EXPECT_EQ(cli::ConsoleText("a\xF0"sv, pending), u"a");
  EXPECT_EQ(cli::ConsoleText("\x9F"sv, pending), u"");
  EXPECT_EQ(cli::ConsoleText("\x98"sv, pending), u"");
  EXPECT_EQ(pending, "\xF0\x9F\x98");
  EXPECT_EQ(cli::ConsoleText("\x80!"sv, pending), u"\U0001F600!");
  EXPECT_EQ(pending, "");
}

}  // namespace
