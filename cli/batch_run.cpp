#include "batch_run.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "lines.h"

namespace cli {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The display is redrawn at most this often.
constexpr std::chrono::milliseconds kProgressInterval{250};

// bytes with a binary unit, one decimal: "512 B", "12.5 KiB", "300.0 MiB", "1.2 GiB".
std::string ByteCount(std::uint64_t bytes) {
  constexpr const char* kUnits[] = {"KiB", "MiB", "GiB", "TiB"};
  if (bytes < 1024) return std::to_string(bytes) + " B";
  double value = static_cast<double>(bytes) / 1024;
  std::size_t unit = 0;
  while (value >= 1024 && unit + 1 < std::size(kUnits)) {
    value /= 1024;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %s", value, kUnits[unit]);
  return text;
}

// A rate of lines per second, short: "12 lines/s", "512.3 k lines/s", "3.0 M lines/s".
std::string LineRate(double perSecond) {
  char text[32];
  if (perSecond >= 1e6) {
    std::snprintf(text, sizeof text, "%.1f M lines/s", perSecond / 1e6);
  } else if (perSecond >= 1e3) {
    std::snprintf(text, sizeof text, "%.1f k lines/s", perSecond / 1e3);
  } else {
    std::snprintf(text, sizeof text, "%.0f lines/s", perSecond);
  }
  return text;
}

// Whole seconds as M:SS, or H:MM:SS from an hour on.
std::string Duration(std::uint64_t seconds) {
  char text[32];
  if (seconds >= 3600) {
    std::snprintf(text, sizeof text, "%" PRIu64 ":%02u:%02u", seconds / 3600,
                  static_cast<unsigned>(seconds / 60 % 60), static_cast<unsigned>(seconds % 60));
  } else {
    std::snprintf(text, sizeof text, "%u:%02u", static_cast<unsigned>(seconds / 60),
                  static_cast<unsigned>(seconds % 60));
  }
  return text;
}

}  // namespace

std::string ProgressLine(std::uint64_t bytesDone, std::uint64_t totalBytes, std::uint64_t lines,
                         double seconds) {
  std::string line = ByteCount(bytesDone);
  if (totalBytes > 0) {
    const std::uint64_t percent = std::min<std::uint64_t>(100, bytesDone * 100 / totalBytes);
    line += " of " + ByteCount(totalBytes) + " (" + std::to_string(percent) + " %)";
  }
  if (seconds <= 0) return line;
  line += ", " + LineRate(static_cast<double>(lines) / seconds);
  if (totalBytes > bytesDone && bytesDone > 0) {
    const double left =
        static_cast<double>(totalBytes - bytesDone) * seconds / static_cast<double>(bytesDone);
    line += ", " + Duration(static_cast<std::uint64_t>(std::llround(left))) + " left";
  }
  return line;
}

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

TBatchRun::TBatchRun(const TBatchOptions& options, const lookup::TLineHolder& table, TSink& out,
                     TSink& err)
    : options_(options),
      table_(table),
      messages_(err),
      out_(out, messages_, options.outputChunk),
      // A line that fills the buffer must be too long to be a number, even when a CR at its end
      // turns out to belong to the line end.
      buffer_(std::max(options.readSize, kLongestPossibleNumber + 2)),
      started_(std::chrono::steady_clock::now()),
      progressShown_(started_ - kProgressInterval) {  // the first display comes with the first read
  if (!options_.json && options_.header) out_.Buffer() += TsvHeader();
}

void TBatchRun::WriteRecord(std::string_view line, const std::string& name,
                            std::size_t lineNumber) {
  JudgeLine(line, table_, record_);
  if (options_.json) {
    AppendJsonRecord(out_.Buffer(), record_);
  } else {
    AppendTsvRecord(out_.Buffer(), record_);
  }
  if (!record_.error.empty()) {
    messages_.Say(name + ":" + std::to_string(lineNumber) + ": " + record_.error);
    status_ = std::max(status_, kExitBadText);
  }
}

void TBatchRun::EndLongLine(bool cutShort, const std::string& name, std::size_t lineNumber) {
  longLine_.End(out_.Buffer(), cutShort);
  if (!longLine_.Error().empty()) {
    messages_.Say(name + ":" + std::to_string(lineNumber) + ": " + longLine_.Error());
    status_ = std::max(status_, kExitBadText);
  }
}

void TBatchRun::ShowProgressWhenDue() {
  if (!options_.progress) return;
  const auto now = std::chrono::steady_clock::now();
  if (now - progressShown_ < kProgressInterval) return;
  progressShown_ = now;
  const double seconds = std::chrono::duration<double>(now - started_).count();
  messages_.ShowProgress(ProgressLine(bytesRead_, options_.totalBytes, lines_, seconds));
}

void TBatchRun::Check(TInput& in, const std::string& name) {
  std::size_t filled = 0;  // bytes in buffer_, from the start of the line still to come
  std::size_t lineNumber = 0;
  bool atStart = true;      // a byte-order mark may still come
  bool inLongLine = false;  // the bytes in buffer_ continue a long line whose record is begun
  const auto onLine = [&](std::string_view line) {
    if (out_.Stopped()) return;
    ++lineNumber;
    ++lines_;
    if (inLongLine) {
      longLine_.Append(out_.Buffer(), line, true);
      EndLongLine(false, name, lineNumber);
      inLongLine = false;
    } else {
      WriteRecord(line, name, lineNumber);
    }
    out_.WriteWhenFull();
  };

  while (!out_.Stopped()) {
    // Whoever reads the output sees each record before the tool waits for more input.
    if (!out_.Buffer().empty() && in.WouldWait()) {
      out_.Write();
      if (out_.Stopped()) return;
    }
    const TReadResult read = in.Read(buffer_.data() + filled, buffer_.size() - filled);
    if (read.error != 0) {
      // A partial line is not judged as if it were whole, but a long line's record, which is
      // begun, gets the bytes read and an end that says the line was cut short.
      if (inLongLine) {
        ++lineNumber;
        ++lines_;
        longLine_.Append(out_.Buffer(), std::string_view(buffer_.data(), filled), true);
        EndLongLine(true, name, lineNumber);
      }
      messages_.Say("cannot read " + name + ": " + std::strerror(read.error));
      status_ = std::max(status_, kExitUsageOrRead);
      return;
    }
    filled += read.count;
    bytesRead_ += read.count;
    const bool atEnd = read.count == 0;

    const std::string_view data(buffer_.data(), filled);
    std::size_t used = 0;
    if (atStart) {
      // A read may bring fewer bytes than a mark has: wait for enough to tell.
      if (!atEnd && data.size() < kByteOrderMark.size() &&
          kByteOrderMark.substr(0, data.size()) == data)
        continue;
      used = ByteOrderMarkLength(data);
      atStart = false;
    }
    used += ForEachLine(data.substr(used), atEnd, onLine);
    if (out_.Stopped()) return;
    ShowProgressWhenDue();
    if (atEnd) {
      if (inLongLine) onLine({});  // the long line ended right where its last piece did
      return;
    }
    if (used == 0 && filled == buffer_.size()) {
      // A full buffer and no line end: the line is too long to be a number, so its record is
      // written as its bytes come. A CR at the end may belong to the line end; it waits.
      if (!inLongLine) longLine_.Begin(out_.Buffer(), options_.json);
      inLongLine = true;
      used = longLine_.Append(out_.Buffer(), data.substr(0, filled - (data.back() == '\r')), false);
      out_.WriteWhenFull();
    }
    std::memmove(buffer_.data(), buffer_.data() + used, filled - used);
    filled -= used;
  }
}

void TBatchRun::CannotOpen(const std::string& name, int error) {
  messages_.Say("cannot open " + name + ": " + std::strerror(error));
  status_ = std::max(status_, kExitUsageOrRead);
}

int TBatchRun::Finish() {
  out_.Write();
  messages_.EraseProgress();
  return std::max(status_, out_.ExitStatus());
}

}  // namespace cli
