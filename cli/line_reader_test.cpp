#include "line_reader.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "fake_io.h"

namespace {

using namespace std::string_literals;
using TKind = cli::TLineEvent::TKind;

// The events a reader hands out, up to the end or a read error, each as a short text:
// "1:text" for a line, "[2:text]" for a piece with "[" when it begins its line, "]" when it ends
// it and "!" when a read error cut it short, "idle", "end", "error".
std::vector<std::string> EventsOf(cli::TFakeInput& in, std::size_t bufferSize,
                                  bool skipByteOrderMark = true) {
  cli::TLineReader reader(in, bufferSize, skipByteOrderMark);
  std::vector<std::string> events;
  for (;;) {
    const cli::TLineEvent event = reader.Next();
    const std::string bytes(event.bytes);
    const std::string number = event.lineNumber != 0 ? std::to_string(event.lineNumber) + ":" : "";
    switch (event.kind) {
      case TKind::line: events.push_back(number + bytes); break;
      case TKind::piece:
        events.push_back((event.beginsLine ? "[" : "") + number + bytes +
                         (event.endsLine ? "]" : "") + (event.cutShort ? "!" : ""));
        break;
      case TKind::idle: events.push_back("idle"); break;
      case TKind::end: events.push_back("end"); return events;
      case TKind::readError: events.push_back("error"); return events;
    }
  }
}

std::vector<std::string> EventsOf(const std::string& bytes, std::size_t bufferSize,
                                  std::size_t piece = 1000, int error = 0) {
  cli::TFakeInput in(bytes, piece, error);
  return EventsOf(in, bufferSize);
}

TEST(LineReader, HandsOutLinesAsForEachLineSplitsThem) {
  for (const std::size_t piece : {1, 2, 5, 1000}) {
    EXPECT_EQ(EventsOf("1\r\n22\n\n333\r\n4444\r", 100, piece),
              (std::vector<std::string>{"1:1", "2:22", "3:", "4:333", "5:4444\r", "end"}))
        << "pieces of " << piece;
  }
  EXPECT_EQ(EventsOf("", 100), std::vector<std::string>{"end"});
}

TEST(LineReader, SkipsAByteOrderMarkAtTheStartOnlyWhenAsked) {
  const std::string mark = "\xEF\xBB\xBF";
  for (const std::size_t piece : {1, 2, 1000}) {
    EXPECT_EQ(EventsOf(mark + "1\n" + mark + "2", 100, piece),
              (std::vector<std::string>{"1:1", "2:" + mark + "2", "end"}));
    cli::TFakeInput in(mark + "1\n", piece);
    EXPECT_EQ(EventsOf(in, 100, false), (std::vector<std::string>{"1:" + mark + "1", "end"}));
  }
  // Less than a mark, all of the input: a line of its own.
  EXPECT_EQ(EventsOf("\xEF\xBB", 100, 1), (std::vector<std::string>{"1:\xEF\xBB", "end"}));
}

TEST(LineReader, ALineThatFillsTheBufferComesInPieces) {
  struct Case {
    std::string bytes;
    std::vector<std::string> events;
  };
  const std::string sevens(56, '7');
  const std::string han = "中中中中中中中中中中中中中中中中中中";  // 54 bytes
  const Case cases[] = {
      {sevens + "8\n9", {"[" + sevens, "1:8]", "2:9", "end"}},
      // The line end right after a full buffer: the last piece is empty.
      {sevens + "\n", {"[" + sevens, "1:]", "end"}},
      {sevens, {"[" + sevens, "1:]", "end"}},
      // A CR at the end of the buffer waits: it may belong to the line end.
      {std::string(55, '7') + "\r\n", {"[" + std::string(55, '7'), "1:]", "end"}},
      {std::string(55, '7') + "\r7\n", {"[" + std::string(55, '7'), "1:\r7]", "end"}},
      // No piece ends inside a UTF-8 sequence.
      {"a" + han + "中\n", {"[a" + han, "1:中]", "end"}},
  };
  for (const Case& c : cases) {
    for (const std::size_t piece : {1, 7, 1000}) {
      EXPECT_EQ(EventsOf(c.bytes, 56, piece), c.events) << c.bytes << ", pieces of " << piece;
    }
  }
}

TEST(LineReader, AReadErrorHandsOutNoPartialLineButEndsALongOne) {
  EXPECT_EQ(EventsOf("1\n22", 100, 1000, EIO), (std::vector<std::string>{"1:1", "error"}));
  const std::string sevens(60, '7');
  EXPECT_EQ(EventsOf(sevens, 56, 1000, EIO),
            (std::vector<std::string>{"[" + sevens.substr(0, 56), "1:7777]!", "error"}));
}

TEST(LineReader, SaysIdleOnceBeforeEachReadThatWouldWait) {
  cli::TFakeInput in("1\n2\n", 2);
  in.wouldWait = true;
  EXPECT_EQ(EventsOf(in, 100),
            (std::vector<std::string>{"idle", "1:1", "idle", "2:2", "idle", "end"}));
  EXPECT_EQ(in.reads, 3);
}

TEST(LineReader, CountsTheBytesRead) {
  cli::TFakeInput in(
      "\xEF\xBB\xBF"
      "12\n345",
      2);
  cli::TLineReader reader(in, 100, true);
  EXPECT_EQ(reader.Next().bytes, "12");
  EXPECT_EQ(reader.BytesRead(), 6u);
  EXPECT_EQ(reader.Next().bytes, "345");
  EXPECT_EQ(reader.Next().kind, TKind::end);
  EXPECT_EQ(reader.BytesRead(), 9u);
}

}  // namespace
