// The batch check as a whole: every line of each input in turn, its record to standard output,
// messages and a progress display to standard error.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "judge_line.h"
#include "line_reader.h"
#include "lookup.h"
#include "output.h"
#include "record_output.h"

namespace cli {

// How a batch run goes: what the command line asks, and what the tool finds out before it runs.
struct TBatchOptions {
  bool json = false;             // JSON lines instead of TSV
  bool header = true;            // TSV: the header line first
  std::optional<bool> progress;  // show the progress display; not set: the tool decides
  // The part of an input split at line ends that the run checks: 1 is its start.
  std::uint64_t part = 1;
  std::uint64_t totalBytes = 0;  // the bytes of all inputs together, for the display; 0: not known
  // The bytes read at once. A longer line is written while it is read, and held only when its
  // record needs all of it before its text.
  std::size_t readSize = std::size_t{1} << 20;
  std::size_t outputChunk = TBufferedOutput::kChunk;
  TFieldList fields = AllFields();  // the fields of each record, in the order written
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
  void WritePiece(const TLineEvent& piece, const std::string& name);
  void SayBadLine(const std::string& name, std::size_t lineNumber, const std::string& error);
  void SayInputFault(const std::string& message);
  void ShowProgressWhenDue(std::uint64_t bytesRead);

  TBatchOptions options_;
  lookup::TRegionNames regionNames_;
  TMessages messages_;
  TBufferedOutput out_;
  TRecordWriter writer_;
  lookup::TLineRecord record_;
  TLongLineRecord longLine_;
  int status_ = kExitOk;
  std::uint64_t bytesBefore_ = 0;  // the bytes of the inputs checked before the current one
  std::uint64_t lines_ = 0;
  std::chrono::steady_clock::time_point started_;
  std::chrono::steady_clock::time_point progressShown_;
};

}  // namespace cli
