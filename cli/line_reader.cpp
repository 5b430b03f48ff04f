#include "line_reader.h"

#include <algorithm>
#include <cstring>

#include "judge_line.h"
#include "lines.h"
#include "utf8.h"

namespace cli {

TLineReader::TLineReader(TInput& in, std::size_t bufferSize, bool skipByteOrderMark,
                         std::size_t linesBefore)
    // A line that fills the buffer must be too long to be a number, even when a CR at its end
    // turns out to belong to the line end.
    : in_(in),
      buffer_(std::max(bufferSize, lookup::kLongestPossibleNumber + 2)),
      atStart_(skipByteOrderMark),
      lineNumber_(linesBefore) {}

TLineEvent TLineReader::LineAt(std::size_t end, std::size_t next) {
  const std::string_view line(buffer_.data() + at_, end - at_);
  at_ = next;
  ++lineNumber_;
  TLineEvent event;
  event.bytes = end < next ? TextOfEndedLine(line) : line;
  event.lineNumber = lineNumber_;
  if (inLongLine_) {
    event.kind = TLineEvent::TKind::piece;
    event.endsLine = true;
    inLongLine_ = false;
  } else {
    event.kind = TLineEvent::TKind::line;
  }
  return event;
}

TLineEvent TLineReader::Piece(std::size_t size, bool endsLine, bool cutShort) {
  TLineEvent event;
  event.kind = TLineEvent::TKind::piece;
  event.bytes = std::string_view(buffer_.data() + at_, size);
  event.beginsLine = !inLongLine_;
  event.endsLine = endsLine;
  event.cutShort = cutShort;
  if (endsLine) event.lineNumber = ++lineNumber_;
  inLongLine_ = !endsLine;
  at_ += size;
  return event;
}

TLineEvent TLineReader::Next() {
  for (;;) {
    if (error_ != 0) {
      TLineEvent event;
      event.kind = TLineEvent::TKind::readError;
      event.error = error_;
      error_ = 0;
      return event;
    }
    if (done_) return {};
    if (!atStart_) {
      const std::size_t end = LineEndIn(std::string_view(buffer_.data() + at_, filled_ - at_));
      if (end != std::string_view::npos) return LineAt(at_ + end, at_ + end + 1);
      if (ended_) {
        done_ = true;
        // The last line has no LF, and a line begun in pieces ends where its last piece did.
        if (at_ < filled_ || inLongLine_) return LineAt(filled_, filled_);
        return {};
      }
    }
    // No line end in the buffer: make room for more bytes.
    std::memmove(buffer_.data(), buffer_.data() + at_, filled_ - at_);
    filled_ -= at_;
    at_ = 0;
    if (filled_ == buffer_.size()) {
      // The line is too long to be a number, so it goes out in pieces as its bytes come. A CR at
      // the end may belong to the line end, and an unfinished UTF-8 sequence to the next piece:
      // they wait.
      std::string_view piece(buffer_.data(), filled_ - (buffer_.back() == '\r'));
      piece.remove_suffix(unicode::UnfinishedSequenceLength(piece));
      return Piece(piece.size(), false, false);
    }
    if (!idleSaid_ && in_.WouldWait()) {
      idleSaid_ = true;
      TLineEvent event;
      event.kind = TLineEvent::TKind::idle;
      return event;
    }
    const TReadResult read = in_.Read(buffer_.data() + filled_, buffer_.size() - filled_);
    idleSaid_ = false;
    if (read.error != 0) {
      done_ = true;
      error_ = read.error;
      // A partial line is not handed out as if it were whole, but the rest of a line begun in
      // pieces is, marked as cut short.
      if (inLongLine_) return Piece(filled_, true, true);
      continue;
    }
    filled_ += read.count;
    bytesRead_ += read.count;
    ended_ = read.count == 0;
    if (atStart_) {
      // A read may bring fewer bytes than a mark has: wait for enough to tell.
      const std::string_view data(buffer_.data(), filled_);
      if (!ended_ && data.size() < kUtf8ByteOrderMark.size() &&
          kUtf8ByteOrderMark.substr(0, data.size()) == data)
        continue;
      at_ = ByteOrderMarkLength(data);
      atStart_ = false;
    }
  }
}

}  // namespace cli
