/*
 * Tests ForEachLine and ByteOrderMarkLength: how lines split on whole inputs, that feeding the
 * same bytes in pieces gives the same lines, and that only a whole mark at the start counts.
 * LinesOf splits with atEnd set, so it also checks that every byte was used.
 */
#include "lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;

std::vector<std::string> LinesOf(std::string_view data) {
  std::vector<std::string> lines;
  const std::size_t used =
      cli::ForEachLine(data, true, [&](std::string_view line) { lines.emplace_back(line); });
  EXPECT_EQ(used, data.size());
  return lines;
}

struct SplitCase {
  std::string_view data;
  std::vector<std::string> lines;
};

// The "\0" case uses view literals so the NULs stay inside the data and the lines.
const SplitCase kSplitCases[] = {
    {""sv, {}},
    {"\n"sv, {""}},
    {"a"sv, {"a"}},
    {"a\n"sv, {"a"}},
    {"a\nb"sv, {"a", "b"}},
    {"a\r\nb\r\n"sv, {"a", "b"}},
    {"\n\n"sv, {"", ""}},
    {"\r\n"sv, {""}},
    {"a\r\r\n"sv, {"a\r"}},
    {"a\rb\n"sv, {"a\rb"}},
    {"last\r"sv, {"last\r"}},
    {" 1 \t\n"sv, {" 1 \t"}},
    {"a\0b\n\0"sv, {"a\0b"s, "\0"s}},
};

TEST(ForEachLine, SplitsAtLfAndDropsOneCrBeforeIt) {
  for (const SplitCase& c : kSplitCases) {
    EXPECT_EQ(LinesOf(c.data), c.lines) << testing::PrintToString(std::string(c.data));
  }
}

TEST(ForEachLine, PiecesGiveTheSameLinesAsTheWhole) {
  // Feeding the data in pieces, as a reader does, keeps the unfinished line for the next piece.
  const std::string data = "1\r\n22\n\n333\r\n4444";
  for (std::size_t piece = 1; piece <= data.size(); ++piece) {
    std::vector<std::string> lines;
    std::string pending;
    for (std::size_t at = 0; at < data.size(); at += piece) {
      // pending carries the unfinished line. With pieces of 2, "1\r" uses nothing, then "1\r\n2"
      // uses 3 and keeps "2".
      pending += data.substr(at, piece);
      // Only the last piece sets atEnd, so "4444" without an LF comes out only then.
      const bool atEnd = at + piece >= data.size();
      pending.erase(0, cli::ForEachLine(pending, atEnd,
                                        [&](std::string_view line) { lines.emplace_back(line); }));
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"1", "22", "", "333", "4444"}))
        << "pieces of " << piece;
    EXPECT_TRUE(pending.empty());
  }
}

TEST(ForEachLine, KeepsTheUnfinishedLineWhenNotAtTheEnd) {
  std::vector<std::string> lines;
  EXPECT_EQ(
      cli::ForEachLine("a\nbc\r", false, [&](std::string_view line) { lines.emplace_back(line); }),
      2u);
  EXPECT_EQ(lines, std::vector<std::string>{"a"});
}

TEST(ByteOrderMarkLength, OnlyAWholeMarkAtTheStart) {
  EXPECT_EQ(cli::ByteOrderMarkLength("\xEF\xBB\xBF"
                                     "1\n"),
            3u);
  EXPECT_EQ(cli::ByteOrderMarkLength("\xEF\xBB\xBF"), 3u);
  // A cut-short mark, a mark after other bytes and a wrong last byte all give 0.
  for (std::string_view data : {""sv, "1\xEF\xBB\xBF"sv, "\xEF\xBB"sv, "\xEF\xBB\xBE"sv}) {
    EXPECT_EQ(cli::ByteOrderMarkLength(data), 0u) << testing::PrintToString(std::string(data));
  }
}

}  // namespace
