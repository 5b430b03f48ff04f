/*
 * Runs TCsvReader over TFakeInput in small reads and compares the rows, events and faults it hands
 * out, written as short strings, with RFC 4180 and the reader's own rules. The reader's readSize
 * is 4, so rows span several Fills whatever piece the input uses.
 */
#include "csv_reader.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "fake_io.h"

namespace {

using namespace std::string_literals;

// The rows of bytes, read piece bytes at a time, each as its number and cells in brackets, with
// "unclosed" or "long" after a faulty one; the last entry "end" or "error".
std::vector<std::string> RowsOf(const std::string& bytes, char delimiter = ',',
                                std::size_t piece = 1, std::size_t longestRow = 100, int error = 0,
                                bool wouldWait = false) {
  cli::TFakeInput in(bytes, piece, error);
  in.wouldWait = wouldWait;
  // readSize 4 caps each read at four bytes, so even piece 64 splits rows and the byte-order mark
  // check across refills.
  cli::TCsvReader reader(in, delimiter, 4, longestRow);
  cli::TCsvRow row;
  std::vector<std::string> rows;
  for (;;) {
    switch (reader.Next(row)) {
      case cli::TCsvReader::TEvent::row: {
        std::string shown = std::to_string(row.number) + ":";
        for (const std::string& cell : row.cells) shown += "[" + cell + "]";
        if (row.fault == cli::TCsvRow::TFault::unclosedQuote) shown += " unclosed";
        if (row.fault == cli::TCsvRow::TFault::tooLong) shown += " long";
        rows.push_back(shown);
        break;
      }
      case cli::TCsvReader::TEvent::idle: rows.emplace_back("idle"); break;
      case cli::TCsvReader::TEvent::end: rows.emplace_back("end"); return rows;
      case cli::TCsvReader::TEvent::readError: rows.emplace_back("error"); return rows;
    }
  }
}

TEST(CsvReader, SplitsRowsAndCellsAsRfc4180) {
  struct TCase {
    std::string bytes;
    char delimiter;
    std::vector<std::string> rows;
  };
  // A mark counts only at the very start, a lone mark is no row, and an input that ends partway
  // through a mark keeps those bytes as a cell.
  const TCase cases[] = {
      {"id,name\n1,a\n", ',', {"1:[id][name]", "2:[1][a]", "end"}},
      {"id,name\r\n1,a\r\n", ',', {"1:[id][name]", "2:[1][a]", "end"}},
      {"a\rb", ',', {"1:[a]", "2:[b]", "end"}},
      {"\xEF\xBB\xBFid\n", ',', {"1:[id]", "end"}},
      {"x\xEF\xBB\xBF\n", ',', {"1:[x\xEF\xBB\xBF]", "end"}},
      {"\xEF\xBB", ',', {"1:[\xEF\xBB]", "end"}},
      {"\xEF\xBB\xBF", ',', {"end"}},
      {"\"a,b\",\"say \"\"hi\"\"\"\n", ',', {"1:[a,b][say \"hi\"]", "end"}},
      {"\"two\r\nlines\",\"\nx\"\n", ',', {"1:[two\r\nlines][\nx]", "end"}},
      {",,\n\"\",x", ',', {"1:[][][]", "2:[][x]", "end"}},
      {"a\n\n\r\nb\n", ',', {"1:[a]", "2:", "3:", "4:[b]", "end"}},
      {"a;\"b;c\"\n", ';', {"1:[a][b;c]", "end"}},
      {"a\tb,c\n", '\t', {"1:[a][b,c]", "end"}},
      {"a\"b,\"c\"d\n", ',', {"1:[a\"b][cd]", "end"}},
      {"a,b\nc\nd,e,f\n", ',', {"1:[a][b]", "2:[c]", "3:[d][e][f]", "end"}},
      {"a\n\"b,\nc", ',', {"1:[a]", "2:[b,\nc] unclosed", "end"}},
      {"", ',', {"end"}},
  };
  for (const TCase& c : cases) {
    // Pieces of 1 and 3 bytes cut marks, quotes and CRLF pairs at every place; 64 gives the reader
    // its full four bytes.
    for (const std::size_t piece : {1, 3, 64}) {
      EXPECT_EQ(RowsOf(c.bytes, c.delimiter, piece), c.rows) << c.bytes << " piece " << piece;
    }
  }
}

TEST(CsvReader, ReadsATooLongRowToItsEndWithoutKeepingIt) {
  // With longestRow 6, row 2 keeps "\"abcde" and its seventh byte f marks it too long; the LF
  // inside the quotes does not end it, the LF after x does, and z is read as row 3.
  EXPECT_EQ(RowsOf("ab,c\n\"abcdef\nghij\",x\nz\n", ',', 2, 6),
            (std::vector<std::string>{"1:[ab][c]", "2: long", "3:[z]", "end"}));
}

TEST(CsvReader, HandsOutNoRowThatAReadErrorCut) {
  // The read after "b,c" fails, so the unfinished second row is dropped and only error follows.
  EXPECT_EQ(RowsOf("a\nb,c", ',', 1, 100, EIO), (std::vector<std::string>{"1:[a]", "error"}));
}

TEST(CsvReader, SaysIdleBeforeAReadThatWouldWaitEvenInsideARow) {
  // WouldWait always holds, so each emptied buffer gives one idle before its refill; the second
  // comes inside the quoted cell, whose start the row keeps until the closing LF arrives.
  EXPECT_EQ(
      RowsOf("a,\"b\nc\"\nd\n", ',', 4, 100, 0, true),
      (std::vector<std::string>{"idle", "idle", "1:[a][b\nc]", "idle", "2:[d]", "idle", "end"}));
}

TEST(CsvReader, KeepsTheRowsBytesAsTheyStand) {
  // Both bytes of a CRLF end are left out of bytes, while the quotes and doubled quotes stay as
  // written.
  cli::TFakeInput in("\"a,\"\"b\",c\r\nd\n"s, 3);
  cli::TCsvReader reader(in, ',', 4, 100);
  cli::TCsvRow row;
  ASSERT_EQ(reader.Next(row), cli::TCsvReader::TEvent::row);
  EXPECT_EQ(row.bytes, "\"a,\"\"b\",c");
  ASSERT_EQ(reader.Next(row), cli::TCsvReader::TEvent::row);
  EXPECT_EQ(row.bytes, "d");
}

}  // namespace
