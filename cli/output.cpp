#include "output.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "escape.h"
#include "progress.h"

namespace cli {

std::string TMessages::LineOf(std::string_view message) {
  std::string line(kProgramName);
  line += ": ";
  AppendMessageText(line, message);
  line += '\n';
  return line;
}

void TMessages::WriteMessageLines(std::string_view lines) {
  EraseProgress();
  err_.Write(lines);
}

std::size_t TMessages::WidestDisplay() {
  // One column stays free: a terminal may wrap a line that fills its last column.
  const std::size_t columns = err_.TerminalColumns();
  return columns > 0 ? columns - 1 : std::string_view::npos;
}

void TMessages::ShowProgress(std::string_view line) {
  const std::size_t widest = WidestDisplay();
  const std::string fitted = FitToWidth(line, widest);
  // Blanks cover what is left of a longer display before, but only as far as the terminal is wide
  // now: more would wrap. Plain CR and blanks work on every terminal.
  const std::size_t covered = std::max(fitted.size(), std::min(progressWidth_, widest));
  std::string shown = "\r";
  shown += fitted;
  shown.append(covered - fitted.size(), ' ');
  err_.Write(shown);
  progressWidth_ = covered;
}

void TMessages::EraseProgress() {
  if (progressWidth_ == 0) return;
  std::string blank = "\r";
  blank.append(std::min(progressWidth_, WidestDisplay()), ' ');
  blank += '\r';
  err_.Write(blank);
  progressWidth_ = 0;
}

void TBufferedOutput::Write() {
  if (failure_ == 0 && !buffer_.empty()) {
    if (toTerminal_) messages_.EraseProgress();
    failure_ = out_.Write(buffer_);
    midLine_ = buffer_.back() != '\n';
    // A reader that has gone wants no more and no word about it, as with any filter in a pipe.
    if (failure_ != 0 && failure_ != EPIPE) {
      messages_.WriteMessage(std::string("cannot write the output: ") + std::strerror(failure_));
    }
  }
  // The messages of records that were never written would name lines the reader never saw.
  if (failure_ == 0 && !messagesWhenWritten_.empty())
    messages_.WriteMessageLines(messagesWhenWritten_);
  messagesWhenWritten_.clear();
  buffer_.clear();
}

int TBufferedOutput::ExitStatus() const noexcept {
  if (failure_ == 0) return kExitOk;
  return failure_ == EPIPE ? kExitOutputClosed : kExitWriteFailed;
}

}  // namespace cli
