/*
 * Next reads bytes from a buffer that Fill refills from the input and runs them through a
 * four-state machine, adding each byte to the row's bytes and current cell through Keep. Fill
 * resets the buffer, skips a leading byte-order mark once, and tells Next when the input has ended
 * or failed. Next keeps its parse state in members, so a row cut short by an idle return resumes
 * on the next call.
 */
#include "csv_reader.h"

#include <algorithm>

#include "lines.h"

namespace cli {

// The buffer holds at least a mark's bytes, so a mark can be compared whole however small readSize
// is.
TCsvReader::TCsvReader(TInput& in, char delimiter, std::size_t readSize, std::size_t longestRow)
    : in_(in),
      delimiter_(delimiter),
      longestRow_(longestRow),
      buffer_(std::max(readSize, kUtf8ByteOrderMark.size()), '\0') {}

bool TCsvReader::Fill() {
  at_ = 0;
  filled_ = 0;
  // A read may bring fewer bytes than a mark has: at the start, read until there are enough, and
  // on when the mark was all.
  while (filled_ < buffer_.size()) {
    const TReadResult read = in_.Read(buffer_.data() + filled_, buffer_.size() - filled_);
    error_ = read.error;
    if (read.count == 0) break;
    filled_ += read.count;
    bytesRead_ += read.count;
    if (!started_) {
      const std::string_view data(buffer_.data(), filled_);
      if (data.size() < kUtf8ByteOrderMark.size() &&
          kUtf8ByteOrderMark.substr(0, data.size()) == data)
        continue;
      started_ = true;
      at_ = ByteOrderMarkLength(data);
      // A buffer that held only the mark is emptied and filled again, so Fill returns true only
      // with row bytes.
      if (at_ == filled_) {
        at_ = filled_ = 0;
        continue;
      }
    }
    break;
  }
  started_ = true;  // an input shorter than a mark has none
  idleSaid_ = false;
  return at_ < filled_ && error_ == 0;
}

void TCsvReader::Keep(TCsvRow& row, char byte, bool cell) const {
  if (row.fault == TCsvRow::TFault::tooLong) return;
  if (row.bytes.size() == longestRow_) {
    row.fault = TCsvRow::TFault::tooLong;
    // Fresh empty objects rather than clear(), so the row's memory is given back.
    row.bytes = std::string();
    row.cells = std::vector<std::string>();
    return;
  }
  row.bytes += byte;
  if (cell) row.cells.back() += byte;
}

TCsvReader::TEvent TCsvReader::Next(TCsvRow& row) {
  if (finished_) return TEvent::end;
  if (!inRow_) {
    row.cells.clear();
    row.bytes.clear();
    row.fault = TCsvRow::TFault::none;
    state_ = TState::cellStart;
    begun_ = false;
    inRow_ = true;
  }
  TState& state = state_;
  bool& begun = begun_;
  while (true) {
    if (at_ == filled_) {
      if (!idleSaid_ && in_.WouldWait()) {
        idleSaid_ = true;
        return TEvent::idle;
      }
      if (!Fill()) {
        finished_ = true;
        if (error_ != 0) return TEvent::readError;
        // Nothing was read since the last line end, so a final line end makes no empty row.
        if (!begun) return TEvent::end;
        if (state == TState::quoted) row.fault = TCsvRow::TFault::unclosedQuote;
        row.number = ++rows_;
        return TEvent::row;
      }
    }
    const char byte = buffer_[at_++];
    if (pendingCr_) {
      pendingCr_ = false;
      // An LF right after CR is skipped even when a refill or an idle return came between them.
      if (byte == '\n') continue;
    }
    if (!begun) {
      begun = true;
      if (byte != '\r' && byte != '\n') row.cells.emplace_back();
    }
    switch (state) {
      case TState::quoted:
        if (byte == '"') {
          state = TState::quoteInQuoted;
          Keep(row, byte, false);
        } else {
          Keep(row, byte, true);
        }
        continue;
      case TState::quoteInQuoted:
        if (byte == '"') {  // a doubled quote
          state = TState::quoted;
          Keep(row, byte, true);
          continue;
        }
        // A byte after a closing quote is handled as outside quotes: a delimiter or line end
        // closes the cell, and anything else is kept.
        break;
      default: break;
    }
    if (byte == '\n' || byte == '\r') {
      pendingCr_ = byte == '\r';
      inRow_ = false;
      row.number = ++rows_;
      return TEvent::row;
    }
    if (byte == delimiter_) {
      Keep(row, byte, false);
      if (row.fault != TCsvRow::TFault::tooLong) row.cells.emplace_back();
      state = TState::cellStart;
    } else if (byte == '"' && state == TState::cellStart) {
      Keep(row, byte, false);
      state = TState::quoted;
    } else {
      Keep(row, byte, true);
      state = TState::unquoted;
    }
  }
}

}  // namespace cli
