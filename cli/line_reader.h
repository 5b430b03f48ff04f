// Reading one input line by line: the input behind a small interface, so that tests can feed
// bytes and faults of their own, and a reader that hands out its lines as events.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace cli {

// What one read of an input gives.
struct TReadResult {
  std::size_t count = 0;  // bytes read; 0 with no error is the end of the input
  int error = 0;          // the errno value of a failed read, else 0
};

// One input of the batch, read in pieces.
class TInput {
 public:
  virtual ~TInput() = default;
  // Reads at most size bytes into buffer, waiting for the first of them when need be.
  virtual TReadResult Read(char* buffer, std::size_t size) = 0;
  // True when Read would now wait for bytes that are not there yet, as on an idle pipe.
  virtual bool WouldWait() = 0;
};

// What TLineReader::Next hands out.
struct TLineEvent {
  enum class TKind {
    line,       // a whole line: bytes, without its line end
    piece,      // the next bytes of a line that fills the reader's buffer: too long to be a number
    idle,       // no line is ready and the next read would wait for input
    end,        // the input has ended; every line has been handed out
    readError,  // reading failed with error; nothing more comes
  };
  TKind kind = TKind::end;
  std::string_view bytes;      // line, piece
  std::size_t lineNumber = 0;  // line, and a piece that ends its line: the line's number, from 1
  bool beginsLine = false;     // piece: the first piece of its line
  bool endsLine = false;       // piece: the last piece of its line
  bool cutShort = false;       // piece: the last one because a read error came before the line end
  int error = 0;               // readError: the errno value
};

// Splits one input into lines as ForEachLine does, reading bufferSize bytes at most at once: a
// UTF-8 byte-order mark at the very start is skipped when skipByteOrderMark. A line that does not
// fit the buffer is handed out in pieces, none of which ends inside a UTF-8 sequence unless the
// line ends there, so that the line is never held whole. After a read error, the partial line is
// not handed out, except the rest of a line already begun in pieces (marked cutShort). The lines
// are numbered after linesBefore.
class TLineReader {
 public:
  TLineReader(TInput& in, std::size_t bufferSize, bool skipByteOrderMark,
              std::size_t linesBefore = 0);

  // The next event; after end or readError, end again. The bytes stay valid until the next call.
  TLineEvent Next();
  // The bytes read from the input so far.
  std::uint64_t BytesRead() const noexcept { return bytesRead_; }
  // The bytes read and not yet handed out: after a line event, the start of the lines after it.
  std::string_view Unread() const noexcept { return {buffer_.data() + at_, filled_ - at_}; }
  // True once a read has found the end of the input.
  bool InputEnded() const noexcept { return ended_; }

 private:
  // The line from at_ to end, the next beginning at next: a whole line, or the last piece of a
  // line begun in pieces. A line that ended with an LF (end < next) loses one CR at its end.
  TLineEvent LineAt(std::size_t end, std::size_t next);
  // The next size bytes from at_ as a piece of a long line.
  TLineEvent Piece(std::size_t size, bool endsLine, bool cutShort);

  TInput& in_;
  std::vector<char> buffer_;
  std::size_t filled_ = 0;   // bytes in buffer_
  std::size_t at_ = 0;       // where in buffer_ the bytes not yet handed out begin
  bool atStart_;             // a byte-order mark may still come
  bool ended_ = false;       // the input has ended
  bool done_ = false;        // the input has ended or failed, and all is handed out
  bool inLongLine_ = false;  // the bytes at at_ continue a line begun in pieces
  bool idleSaid_ = false;    // idle has been handed out since the last read
  int error_ = 0;            // the read error to hand out after the cut-short piece
  std::size_t lineNumber_ = 0;
  std::uint64_t bytesRead_ = 0;
};

}  // namespace cli
