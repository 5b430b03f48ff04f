// The batch check as a whole: every line of each input in turn, its record to standard output,
// messages and a progress display to standard error. The system's files stand behind two small
// interfaces, so that tests can feed inputs and faults of their own.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "batch.h"
#include "lookup.h"

namespace cli {

inline constexpr std::string_view kProgramName = "tovrand-lookup";

// Exit statuses; when several apply, the highest wins.
inline constexpr int kExitOk = 0;
inline constexpr int kExitBadText = 1;      // a line or TEXT is not valid UTF-8
inline constexpr int kExitUsageOrRead = 2;  // wrong command line, or a FILE could not be read
inline constexpr int kExitWriteFailed = 3;  // the output could not be written
inline constexpr int kExitOutputClosed =
    141;  // the output's reader has gone: a SIGPIPE death's status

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

// Where bytes go: standard output or standard error.
class TSink {
 public:
  virtual ~TSink() = default;
  // Writes all of bytes; 0 when done, else the errno value of the failure (EPIPE: a closed pipe).
  virtual int Write(std::string_view bytes) = 0;
};

// Standard error: messages, one a line, and a one-line progress display that each new display
// overwrites in place. A message erases the display first.
class TMessages {
 public:
  explicit TMessages(TSink& err) : err_(err) {}

  // Writes "tovrand-lookup: " message and an LF.
  void Say(std::string_view message);
  // Shows line as the progress display, in place of the one shown before.
  void ShowProgress(std::string_view line);
  // Erases the progress display, if one is shown, and leaves the cursor where it began.
  void EraseProgress();

 private:
  TSink& err_;
  std::size_t progressWidth_ = 0;  // the width of the display shown; 0 when none is
};

// Standard output through a large buffer of its own, written out a chunk at a time. The first
// write error is said once and stops every later write; a closed pipe stops them without a word.
class TBufferedOutput {
 public:
  static constexpr std::size_t kChunk = std::size_t{1} << 20;

  TBufferedOutput(TSink& out, TMessages& messages, std::size_t chunk = kChunk)
      : out_(out), messages_(messages), chunk_(chunk) {}

  std::string& Buffer() noexcept { return buffer_; }
  // Writes the buffer out once it holds a chunk's worth.
  void WriteWhenFull() {
    if (buffer_.size() >= chunk_) Write();
  }
  // Writes out everything buffered.
  void Write();
  // True once a write has failed: nothing more is written.
  bool Stopped() const noexcept { return failure_ != 0; }
  // kExitOk, kExitWriteFailed, or kExitOutputClosed after a closed pipe.
  int ExitStatus() const noexcept;

 private:
  TSink& out_;
  TMessages& messages_;
  std::size_t chunk_;
  std::string buffer_;
  int failure_ = 0;  // the errno value of the failed write
};

struct TBatchOptions {
  bool json = false;             // JSON lines instead of TSV
  bool header = true;            // TSV: the header line first
  bool progress = false;         // show the progress display on standard error
  std::uint64_t totalBytes = 0;  // the bytes of all inputs together, for the display; 0: not known
  std::size_t readSize = std::size_t{1}
                         << 20;  // bytes read at once; a longer line is never held whole
  std::size_t outputChunk = TBufferedOutput::kChunk;
};

// One batch run over any number of inputs, in the order given to Check.
class TBatchRun {
 public:
  TBatchRun(const TBatchOptions& options, const lookup::TLineHolder& table, TSink& out, TSink& err);

  // Checks every line of in, one record each, and names in as name in messages. Stops at once
  // when the output fails; on a read error, says so and judges no partial line.
  void Check(TInput& in, const std::string& name);
  // Says that the input name could not be opened, for the errno value error.
  void CannotOpen(const std::string& name, int error);
  // True once the output has failed or closed: no further input needs to be read.
  bool Stopped() const noexcept { return out_.Stopped(); }
  // Writes out what is buffered, erases the progress display and returns the exit status.
  int Finish();

 private:
  void WriteRecord(std::string_view line, const std::string& name, std::size_t lineNumber);
  void EndLongLine(bool cutShort, const std::string& name, std::size_t lineNumber);
  void ShowProgressWhenDue();

  TBatchOptions options_;
  const lookup::TLineHolder& table_;
  TMessages messages_;
  TBufferedOutput out_;
  std::vector<char> buffer_;
  TBatchRecord record_;
  TLongLineRecord longLine_;
  int status_ = kExitOk;
  std::uint64_t bytesRead_ = 0;
  std::uint64_t lines_ = 0;
  std::chrono::steady_clock::time_point started_;
  std::chrono::steady_clock::time_point progressShown_;
};

// The progress display: bytes done, of the total when it is known, lines per second and, with a
// total, the time left at that pace. ProgressLine(300 << 20, 1200 << 20, 6'000'000, 2.0) ==
// "300.0 MiB of 1.2 GiB (25 %), 3.0 M lines/s, 0:06 left".
std::string ProgressLine(std::uint64_t bytesDone, std::uint64_t totalBytes, std::uint64_t lines,
                         double seconds);

}  // namespace cli
