#include "output.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace cli {

void TMessages::Say(std::string_view message) {
  EraseProgress();
  std::string line(kProgramName);
  line += ": ";
  line += message;
  line += '\n';
  err_.Write(line);
}

void TMessages::ShowProgress(std::string_view line) {
  // Blanks cover what is left of a longer display before; plain CR and blanks work on every
  // terminal.
  std::string shown = "\r";
  shown += line;
  if (line.size() < progressWidth_) shown.append(progressWidth_ - line.size(), ' ');
  err_.Write(shown);
  progressWidth_ = std::max(progressWidth_, line.size());
}

void TMessages::EraseProgress() {
  if (progressWidth_ == 0) return;
  std::string blank = "\r";
  blank.append(progressWidth_, ' ');
  blank += '\r';
  err_.Write(blank);
  progressWidth_ = 0;
}

void TBufferedOutput::Write() {
  if (failure_ == 0 && !buffer_.empty()) {
    failure_ = out_.Write(buffer_);
    // A reader that has gone wants no more and no word about it, as with any filter in a pipe.
    if (failure_ != 0 && failure_ != EPIPE) {
      messages_.Say(std::string("cannot write the output: ") + std::strerror(failure_));
    }
  }
  buffer_.clear();
}

int TBufferedOutput::ExitStatus() const noexcept {
  if (failure_ == 0) return kExitOk;
  return failure_ == EPIPE ? kExitOutputClosed : kExitWriteFailed;
}

}  // namespace cli
