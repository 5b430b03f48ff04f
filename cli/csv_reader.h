// Reading CSV as RFC 4180 writes it, row by row: cells split at a delimiter, a quoted cell holding
// delimiters, doubled quotes and line ends, rows ending at LF, CRLF or CR.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "line_reader.h"

namespace cli {

// One row of a CSV input.
struct TCsvRow {
  enum class TFault {
    none,
    unclosedQuote,  // the input ended inside a quoted cell
    tooLong,        // the row has more bytes than the reader keeps: its cells are not kept
  };
  std::vector<std::string> cells;  // unquoted; empty for a blank line
  std::string bytes;               // the row as it stands in the input, without its line end
  std::size_t number = 0;          // from 1, blank lines counted, as rows, not lines, go
  TFault fault = TFault::none;
};

// Splits one input into rows, reading readSize bytes at most at once; a UTF-8 byte-order mark at
// the start of the input is skipped. A quote inside an unquoted cell, and bytes after a quoted
// cell's closing quote, are kept as they stand: a"b is a"b, "a"b is ab. A row of more than
// longestRow bytes is read to its end without being kept, so that memory stays bounded.
class TCsvReader {
 public:
  enum class TEvent {
    row,        // Next's row holds the next row
    idle,       // no row is ready and the next read would wait for input
    end,        // the input has ended; every row has been handed out
    readError,  // reading failed with Error(); the row it cut is not handed out
  };

  TCsvReader(TInput& in, char delimiter, std::size_t readSize, std::size_t longestRow);

  // The next event, the next row into row when it is one; after end or readError, end again.
  // After idle, row holds the start of a row: the next call must have the same row.
  TEvent Next(TCsvRow& row);
  int Error() const noexcept { return error_; }
  std::uint64_t BytesRead() const noexcept { return bytesRead_; }

 private:
  enum class TState { cellStart, unquoted, quoted, quoteInQuoted };
  // Reads more bytes into buffer_: false at the end of the input or on an error.
  bool Fill();
  // Adds a byte of the row to its bytes and, when cell, to its last cell, as long as it is kept.
  void Keep(TCsvRow& row, char byte, bool cell) const;

  TInput& in_;
  char delimiter_;
  std::size_t longestRow_;
  std::string buffer_;
  std::size_t at_ = 0, filled_ = 0;
  std::uint64_t bytesRead_ = 0;
  std::size_t rows_ = 0;
  bool started_ = false;  // the byte-order mark has been looked for
  bool idleSaid_ = false;
  bool finished_ = false;
  bool pendingCr_ = false;  // a row ended at CR: an LF right after belongs to it
  // Between calls that said idle, the row being read: the caller's row holds its start.
  bool inRow_ = false;
  bool begun_ = false;  // a byte of it has been read
  TState state_ = TState::cellStart;
  int error_ = 0;
};

}  // namespace cli
