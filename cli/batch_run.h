// The batch check as a whole: every line of each input in turn, its record to standard output,
// messages and a progress display to standard error.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chunk_check.h"
#include "csv_reader.h"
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
  // The threads that check lines. With 1 the run's own thread reads, checks and writes; with more
  // it reads the input in chunks of chunkSize bytes (readSize at most) cut at line ends, which the
  // threads check, two chunks a thread at most in hand, and writes their records in input order.
  // A line longer than a chunk is checked by the run's own thread, as with 1.
  // 0: not given, which the tool makes every core the process may run on.
  unsigned jobs = 0;
  std::size_t chunkSize = std::size_t{64} << 10;
  TFieldList fields = AllFields();  // the fields of each record, in the order written
  // CSV: each input is CSV with a header row, a record for each later row, the cell of column
  // checked. Its rows are read on the run's own thread, whatever jobs says.
  bool csv = false;
  char delimiter = ',';
  std::string column;  // a header cell, or its number from 1; empty: the only column
  // A longer row is not kept, and gets a record of reason row.
  std::size_t longestCsvRow = std::size_t{16} << 20;
};

// One batch run over any number of inputs, in the order given to Check.
class TBatchRun {
 public:
  TBatchRun(const TBatchOptions& options, const lookup::TLineHolder& table, TSink& out, TSink& err);
  ~TBatchRun();
  TBatchRun(const TBatchRun&) = delete;
  TBatchRun& operator=(const TBatchRun&) = delete;

  // Checks every line of in, one record each, and names in as name in messages. Stops at once
  // when the output fails; on a read error, says so and judges no partial line.
  void Check(TInput& in, const std::string& name);
  // Checks every line of in as Check does with one job and no CSV, on the caller's thread: for a
  // caller that needs neither, whose program then holds neither.
  void CheckOnThisThread(TInput& in, const std::string& name);
  // Says that the input name could not be opened, for the errno value error.
  void CannotOpen(const std::string& name, int error);
  // True once the output has failed or closed: no further input needs to be read.
  bool Stopped() const noexcept { return out_.Stopped(); }
  // Writes out what is buffered, erases the progress display and returns the exit status.
  int Finish();

 private:
  void WriteRecord(std::string_view line, const std::string& name, std::size_t lineNumber);
  // Checks the rows of a CSV input.
  void CheckCsv(TInput& in, const std::string& name);
  // Writes the record of a row after the header, which has width cells, column the one checked.
  void WriteCsvRecord(const TCsvRow& row, std::size_t width, std::size_t column,
                      const std::string& name);
  void WritePiece(const TLineEvent& piece, const std::string& name);
  void SayBadLine(const std::string& name, std::size_t lineNumber, const std::string& error);
  void SayInputFault(const std::string& message);
  void ShowProgressWhenDue(std::uint64_t bytesRead);
  // Checks the lines that reader hands out, which has read the input from inputBytes_ on: to the
  // input's end, or when oneLine until one line has ended. False once the input has ended or
  // failed.
  template <bool oneLine>
  bool CheckLines(TLineReader& reader, const std::string& name);
  // Check on the threads of checkers_.
  void CheckInChunks(TInput& in, const std::string& name);
  // The chunk to fill next, once one is free: the oldest in hand is written out first when all
  // are in hand.
  TChunk& FreeChunk(const std::string& name);
  // Hands the next chunk, its first size bytes, to the threads.
  void HandOver(TChunk& chunk, std::size_t size);
  // Writes out the records of the oldest chunk in hand once checked, or of every one in hand.
  void WriteOldestChunk(const std::string& name);
  void WriteChunks(const std::string& name);
  // Checks the line of in that starts with start, which holds no line end, on this thread: false
  // once the input has ended or failed. Else rest is what was read after the line, and ended
  // says whether the input ended there.
  bool CheckLongLine(TInput& in, std::string_view start, const std::string& name, std::string& rest,
                     bool& ended);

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
  // With jobs: the threads, the chunks, and those in hand, oldest first, from chunks_[oldest_].
  std::unique_ptr<TChunkCheckers> checkers_;
  std::vector<TChunk> chunks_;
  std::size_t oldest_ = 0;
  std::size_t inHand_ = 0;
  std::size_t inputLines_ = 0;     // the lines of the input being checked written out so far
  std::uint64_t inputBytes_ = 0;   // with jobs: the bytes read so far of the input being checked
  bool csvHeaderWritten_ = false;  // CSV: the header row of the first input is out
};

// The cell of header that column names, a header cell or its number from 1, or when column is
// empty the only one; or the message that refuses it, which lists the columns.
struct TCsvColumn {
  std::size_t index = 0;
  std::string error;  // empty when found
};
TCsvColumn FindCsvColumn(const std::vector<std::string>& header, const std::string& column);

}  // namespace cli
