// What every mode of the tool writes through: standard output buffered, messages and a progress
// display on standard error, and the exit statuses. The system's files stand behind the small
// interface TSink, so that tests can bring sinks and faults of their own.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace cli {

inline constexpr std::string_view kProgramName = "tovrand-lookup";

// Exit statuses; when several apply, the highest wins.
inline constexpr int kExitOk = 0;
inline constexpr int kExitBadText = 1;       // a line or TEXT is not valid UTF-8
inline constexpr int kExitNothingFound = 1;  // with --history, as grep's: no CODE is in any list
inline constexpr int kExitUsageOrRead = 2;   // wrong command line, or a FILE could not be read
inline constexpr int kExitWriteFailed = 3;   // the output could not be written
// The output's reader has gone: a SIGPIPE death's status.
inline constexpr int kExitOutputClosed = 141;

// Where bytes go: standard output or standard error.
class TSink {
 public:
  virtual ~TSink() = default;
  // Writes all of bytes; 0 when done, else the errno value of the failure (EPIPE: a closed pipe).
  virtual int Write(std::string_view bytes) = 0;
  // The width in columns of the terminal the bytes go to; 0 when they go to no terminal.
  virtual std::size_t TerminalColumns() { return 0; }
};

// Standard error: messages, one a line, and a one-line progress display that each new display
// overwrites in place. A message erases the display first.
class TMessages {
 public:
  explicit TMessages(TSink& err) : err_(err) {}

  // "tovrand-lookup: " message and an LF: a line as WriteMessage writes it. The message's control
  // characters are escaped as AppendMessageText does, so that a name in it stays on its line.
  static std::string LineOf(std::string_view message);
  // Writes "tovrand-lookup: " message and an LF.
  void WriteMessage(std::string_view message) { WriteMessageLines(LineOf(message)); }
  // Writes lines made by LineOf.
  void WriteMessageLines(std::string_view lines);
  // Shows line as the progress display, in place of the one shown before; on a terminal, cut to
  // fit its width at the time, so that it never wraps, even when the terminal has narrowed.
  void ShowProgress(std::string_view line);
  // Erases the progress display, if one is shown, and leaves the cursor where it began.
  void EraseProgress();

 private:
  // The widest display that fits the terminal as it is now; no limit off a terminal.
  std::size_t WidestDisplay();

  TSink& err_;
  std::size_t progressWidth_ = 0;  // the width of the display shown; 0 when none is
};

// Standard output through a large buffer of its own, written out a chunk at a time. The first
// write error is said once and stops every later write; a closed pipe stops them without a word.
// On a terminal, the progress display is erased before each write, as the bytes would overwrite
// it.
class TBufferedOutput {
 public:
  static constexpr std::size_t kChunk = std::size_t{1} << 20;

  TBufferedOutput(TSink& out, TMessages& messages, std::size_t chunk = kChunk)
      : out_(out), messages_(messages), chunk_(chunk), toTerminal_(out.TerminalColumns() > 0) {}

  std::string& Buffer() noexcept { return buffer_; }
  // Writes out what is buffered, then makes bytes the buffer and leaves bytes empty: nothing is
  // copied.
  void Take(std::string& bytes) {
    if (!buffer_.empty()) Write();
    buffer_.swap(bytes);
    bytes.clear();
  }
  // Writes the buffer out once it holds a chunk's worth.
  void WriteWhenFull() {
    if (buffer_.size() >= chunk_) Write();
  }
  // Writes message once what is buffered now is written out; never, when that write fails.
  void WriteMessageOnceWritten(std::string_view message) {
    messagesWhenWritten_ += TMessages::LineOf(message);
  }
  // Writes out everything buffered, then says what waited for it.
  void Write();
  // True once a write has failed: nothing more is written.
  bool Stopped() const noexcept { return failure_ != 0; }
  // True when the output is a terminal whose last line is not ended: a progress display would
  // overwrite it.
  bool MidLineOnTerminal() const noexcept { return toTerminal_ && midLine_; }
  // kExitOk, kExitWriteFailed, or kExitOutputClosed after a closed pipe.
  int ExitStatus() const noexcept;

 private:
  TSink& out_;
  TMessages& messages_;
  std::size_t chunk_;
  bool toTerminal_;
  bool midLine_ = false;  // the last byte written is no LF
  std::string buffer_;
  std::string messagesWhenWritten_;  // message lines for the records in buffer_
  int failure_ = 0;                  // the errno value of the failed write
};

}  // namespace cli
