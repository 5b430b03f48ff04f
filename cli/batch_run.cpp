#include "batch_run.h"

#include <algorithm>
#include <cstring>

#include "ascidnum.h"
#include "escape.h"
#include "lines.h"
#include "progress.h"
#include "utf8.h"

namespace cli {
namespace {

// The display is redrawn at most this often.
constexpr std::chrono::milliseconds kProgressInterval{250};

// The bytes of a long line escaped at once; their record may be six times as long.
constexpr std::size_t kLongLineSlice = std::size_t{64} << 10;

// An input whose first bytes are prefix, the rest those of in: to read on after a look at its
// start. The bytes of prefix must outlive it.
class TPrefixedInput : public TInput {
 public:
  TPrefixedInput(std::string_view prefix, TInput& in) : prefix_(prefix), in_(in) {}
  TReadResult Read(char* buffer, std::size_t size) override {
    if (prefix_.empty()) return in_.Read(buffer, size);
    const std::size_t count = std::min(size, prefix_.size());
    std::memcpy(buffer, prefix_.data(), count);
    prefix_.remove_prefix(count);
    return {count, 0};
  }
  bool WouldWait() override { return prefix_.empty() && in_.WouldWait(); }

 private:
  std::string_view prefix_;  // what is left of it
  TInput& in_;
};

}  // namespace

TBatchRun::~TBatchRun() = default;

TBatchRun::TBatchRun(const TBatchOptions& options, const lookup::TLineHolder& table, TSink& out,
                     TSink& err)
    : options_(options),
      regionNames_(table),
      messages_(err),
      out_(out, messages_, options.outputChunk),
      writer_(regionNames_,
              options.json  ? TRecordForm::json
              : options.csv ? TRecordForm::csv
                            : TRecordForm::tsv,
              options.fields),
      longLine_(writer_),
      started_(std::chrono::steady_clock::now()),
      progressShown_(started_ - kProgressInterval) {  // the first display comes with the first read
  // A part after the first continues an input: no header, and a mark at its start is a character
  // of its first line, as it is anywhere but at the start of the input.
  if (!options_.json && options_.header && options_.part == 1 && !options_.csv)
    out_.Buffer() += TsvHeader(options_.fields);
}

void TBatchRun::SayBadLine(const std::string& name, std::size_t lineNumber,
                           const std::string& error) {
  // Said once the line's record is out, so that a failed output names no line it never showed.
  out_.WriteMessageOnceWritten(name + ":" + std::to_string(lineNumber) + ": " + error);
  status_ = std::max(status_, kExitBadText);
}

void TBatchRun::SayInputFault(const std::string& message) {
  status_ = std::max(status_, kExitUsageOrRead);
  // After the records and messages of the lines before it; after a failed output, no word more.
  out_.Write();
  if (!out_.Stopped()) messages_.WriteMessage(message);
}

void TBatchRun::WriteRecord(std::string_view line, const std::string& name,
                            std::size_t lineNumber) {
  lookup::JudgeLine(line, regionNames_, record_, writer_.Lookups());
  writer_.Append(out_.Buffer(), record_);
  if (!record_.error.empty()) SayBadLine(name, lineNumber, record_.error);
}

void TBatchRun::WritePiece(const TLineEvent& piece, const std::string& name) {
  if (piece.beginsLine) longLine_.Begin(out_.Buffer());
  // A byte may take six in the record, so the piece goes in slices, each written out once the
  // buffer is full: the buffer then never holds much more than a chunk.
  for (std::string_view rest = piece.bytes; !rest.empty() && !out_.Stopped();) {
    std::string_view slice = rest.substr(0, kLongLineSlice);
    if (slice.size() < rest.size()) slice.remove_suffix(unicode::UnfinishedSequenceLength(slice));
    longLine_.Append(out_.Buffer(), slice);
    out_.WriteWhenFull();
    rest.remove_prefix(slice.size());
  }
  if (!piece.endsLine) return;
  longLine_.End(out_.Buffer(), piece.cutShort, [this] { out_.WriteWhenFull(); });
  if (!longLine_.Error().empty()) SayBadLine(name, piece.lineNumber, longLine_.Error());
}

void TBatchRun::ShowProgressWhenDue(std::uint64_t bytesRead) {
  if (!options_.progress.value_or(false) || out_.MidLineOnTerminal()) return;
  const auto now = std::chrono::steady_clock::now();
  if (now - progressShown_ < kProgressInterval) return;
  progressShown_ = now;
  const double seconds = std::chrono::duration<double>(now - started_).count();
  messages_.ShowProgress(ProgressLine(bytesRead, options_.totalBytes, lines_, seconds));
}

template <bool oneLine>
bool TBatchRun::CheckLines(TLineReader& reader, const std::string& name) {
  std::uint64_t bytesShown = 0;  // what the reader had read when the display was last due
  while (!out_.Stopped()) {
    const TLineEvent event = reader.Next();
    switch (event.kind) {
      case TLineEvent::TKind::line:
        ++lines_;
        WriteRecord(event.bytes, name, event.lineNumber);
        if (oneLine) return true;
        break;
      case TLineEvent::TKind::piece:
        lines_ += event.endsLine;
        WritePiece(event, name);
        // A line cut short by a read error is followed by the error.
        if (oneLine && event.endsLine && !event.cutShort) return true;
        break;
      case TLineEvent::TKind::idle:
        // Whoever reads the output sees each record before the tool waits for more input.
        out_.Write();
        break;
      case TLineEvent::TKind::end:
        ShowProgressWhenDue(bytesBefore_ + inputBytes_ + reader.BytesRead());
        return false;
      case TLineEvent::TKind::readError:
        SayInputFault("cannot read " + name + ": " + std::strerror(event.error));
        return false;
    }
    out_.WriteWhenFull();
    if (reader.BytesRead() != bytesShown) {
      bytesShown = reader.BytesRead();
      ShowProgressWhenDue(bytesBefore_ + inputBytes_ + bytesShown);
    }
  }
  return false;
}

void TBatchRun::Check(TInput& in, const std::string& name) {
  if (options_.csv) {
    CheckCsv(in, name);
    return;
  }
  if (options_.jobs > 1) {
    CheckInChunks(in, name);
    return;
  }
  CheckOnThisThread(in, name);
}

void TBatchRun::CheckOnThisThread(TInput& in, const std::string& name) {
  TLineReader reader(in, options_.readSize, options_.part == 1);
  CheckLines<false>(reader, name);
  bytesBefore_ += reader.BytesRead();
}

TChunk& TBatchRun::FreeChunk(const std::string& name) {
  if (inHand_ == chunks_.size()) WriteOldestChunk(name);
  return chunks_[(oldest_ + inHand_) % chunks_.size()];
}

void TBatchRun::HandOver(TChunk& chunk, std::size_t size) {
  if (size == 0) return;
  chunk.size = size;
  checkers_->Check(chunk);
  ++inHand_;
}

void TBatchRun::WriteOldestChunk(const std::string& name) {
  TChunk& chunk = chunks_[oldest_];
  checkers_->WaitFor(chunk);
  oldest_ = (oldest_ + 1) % chunks_.size();
  --inHand_;
  if (out_.Stopped()) return;
  out_.Take(chunk.records);
  for (const TBadLine& bad : chunk.badLines)
    SayBadLine(name, inputLines_ + bad.index + 1, bad.error);
  inputLines_ += chunk.lineCount;
  lines_ += chunk.lineCount;
  out_.WriteWhenFull();
  ShowProgressWhenDue(bytesBefore_ + inputBytes_);
}

void TBatchRun::WriteChunks(const std::string& name) {
  while (inHand_ > 0) WriteOldestChunk(name);
}

bool TBatchRun::CheckLongLine(TInput& in, std::string_view start, const std::string& name,
                              std::string& rest, bool& ended) {
  TPrefixedInput whole(start, in);
  // The reader of a run on one thread, so that the line's record is the one that run gives.
  TLineReader reader(whole, options_.readSize, false, inputLines_);
  inputBytes_ -= start.size();  // until the reader has read them again
  bool more = true;
  // The lines after it go to the threads once what the reader holds of them fits a chunk.
  do {
    more = CheckLines<true>(reader, name);
    ++inputLines_;
  } while (more && reader.Unread().size() > start.size());
  inputBytes_ += reader.BytesRead();
  rest.assign(reader.Unread());
  ended = reader.InputEnded();
  return more;
}

void TBatchRun::CheckInChunks(TInput& in, const std::string& name) {
  if (!checkers_) {
    // The run's own thread reads and writes: it is busy far less than a thread that checks.
    checkers_ = std::make_unique<TChunkCheckers>(options_.jobs, regionNames_, options_.json,
                                                 options_.fields);
    chunks_.resize(std::size_t{2} * options_.jobs);
    for (TChunk& chunk : chunks_)
      chunk.bytes.resize(std::max(std::min(options_.chunkSize, options_.readSize),
                                  lookup::kLongestPossibleNumber + 2));
  }
  const std::size_t capacity = chunks_.front().bytes.size();
  inputLines_ = 0;
  inputBytes_ = 0;
  std::string rest;                   // the bytes read after the last line end
  bool atStart = options_.part == 1;  // a byte-order mark may still come
  bool ended = false;
  while (!out_.Stopped()) {
    TChunk& chunk = FreeChunk(name);
    if (out_.Stopped()) break;
    char* const bytes = chunk.bytes.data();
    std::copy(rest.begin(), rest.end(), bytes);
    std::size_t filled = rest.size();
    TReadResult read;
    while (filled < capacity && !ended) {
      if (in.WouldWait()) {
        // What is read goes to the threads, and every record out, before the tool waits.
        if (std::memchr(bytes, '\n', filled) != nullptr) break;
        WriteChunks(name);
        out_.Write();
        if (out_.Stopped()) return;
      }
      read = in.Read(bytes + filled, capacity - filled);
      ended = read.count == 0;
      if (ended) break;
      filled += read.count;
      inputBytes_ += read.count;
      // As on one thread, the display follows the reading, also while the threads hold the lines.
      ShowProgressWhenDue(bytesBefore_ + inputBytes_);
      if (atStart) {
        // A read may bring fewer bytes than a mark has: wait for enough to tell.
        const std::string_view data(bytes, filled);
        if (data.size() < kUtf8ByteOrderMark.size() &&
            kUtf8ByteOrderMark.substr(0, data.size()) == data)
          continue;
        const std::size_t mark = ByteOrderMarkLength(data);
        std::memmove(bytes, bytes + mark, filled - mark);
        filled -= mark;
        atStart = false;
      }
    }
    if (read.error != 0 || ended) {
      // A read error cuts the line it came in, which is not checked as if it were whole.
      if (read.error != 0) {
        const std::size_t lastEnd = std::string_view(bytes, filled).rfind('\n');
        filled = lastEnd == std::string_view::npos ? 0 : lastEnd + 1;
      }
      HandOver(chunk, filled);
      WriteChunks(name);
      bytesBefore_ += inputBytes_;
      if (read.error != 0) {
        SayInputFault("cannot read " + name + ": " + std::strerror(read.error));
      } else {
        ShowProgressWhenDue(bytesBefore_);
      }
      return;
    }
    const std::size_t lastEnd = std::string_view(bytes, filled).rfind('\n');
    if (lastEnd == std::string_view::npos) {
      // A line longer than a chunk: checked here in pieces, once the records before it are out.
      WriteChunks(name);
      if (out_.Stopped()) return;
      if (!CheckLongLine(in, std::string_view(bytes, filled), name, rest, ended)) {
        bytesBefore_ += inputBytes_;
        return;
      }
      continue;
    }
    rest.assign(bytes + lastEnd + 1, filled - lastEnd - 1);
    HandOver(chunk, lastEnd + 1);
  }
  WriteChunks(name);
}

TCsvColumn FindCsvColumn(const std::vector<std::string>& header, const std::string& column) {
  std::string columns;
  for (const std::string& cell : header) columns += (columns.empty() ? "" : ", ") + cell;
  const std::string list = "the columns are " + columns;
  if (column.empty()) {
    if (header.size() == 1) return {0, ""};
    return {0, "which column holds the numbers? Name it with --column NAME or --column N: " + list};
  }
  if (column.find_first_not_of("0123456789") == std::string::npos) {
    // Digits alone, at most nine of them: no conversion that could fail.
    const std::size_t number =
        column.size() > 9 ? 0 : ascidnum::DigitsValue(std::string_view(column));
    if (number >= 1 && number <= header.size()) return {number - 1, ""};
    return {0, "no column " + column + ": " + list};
  }
  const auto found = std::find(header.begin(), header.end(), column);
  if (found != header.end()) return {static_cast<std::size_t>(found - header.begin()), ""};
  return {0, "no column '" + column + "': " + list};
}

void TBatchRun::WriteCsvRecord(const TCsvRow& row, std::size_t width, std::size_t column,
                               const std::string& name) {
  std::string fault;
  if (row.fault == TCsvRow::TFault::unclosedQuote) {
    fault = "a quote not closed before the end of the input";
  } else if (row.fault == TCsvRow::TFault::tooLong) {
    fault = "a row longer than " + std::to_string(options_.longestCsvRow) + " bytes";
  } else if (row.cells.size() != width) {
    fault =
        std::to_string(row.cells.size()) + " cells where the header has " + std::to_string(width);
  }
  if (fault.empty()) {
    lookup::JudgeLine(row.cells[column], regionNames_, record_, writer_.Lookups());
  } else {
    // The row's bytes go whole into the text, its cells stay empty: no cell lands in another's
    // column.
    record_.line = row.bytes;
    record_.reason = lookup::TReason::row;
    record_.error = fault;
    record_.reading = {};
  }
  std::string& out = out_.Buffer();
  if (options_.json) {
    const std::size_t start = out.size();
    writer_.Append(out, record_);
    const bool noMember = out[start + 1] == '}';
    out.replace(start, 1, "{\"row\":" + std::to_string(row.number) + (noMember ? "" : ","));
  } else {
    for (std::size_t i = 0; i < width; ++i) {
      if (i > 0) out += ',';
      if (fault.empty()) AppendCsvCell(out, row.cells[i]);
    }
    out += ',';
    writer_.Append(out, record_);
  }
  if (!record_.error.empty()) {
    out_.WriteMessageOnceWritten(name + ": row " + std::to_string(row.number) + ": " +
                                 record_.error);
    status_ = std::max(status_, kExitBadText);
  }
}

void TBatchRun::CheckCsv(TInput& in, const std::string& name) {
  TCsvReader reader(in, options_.delimiter, options_.readSize, options_.longestCsvRow);
  TCsvRow row;
  std::vector<std::string> header;
  std::size_t column = 0;
  while (!out_.Stopped()) {
    const TCsvReader::TEvent event = reader.Next(row);
    if (event == TCsvReader::TEvent::idle) {
      // Whoever reads the output sees each record before the tool waits for more input.
      out_.Write();
      continue;
    }
    if (event == TCsvReader::TEvent::end) break;
    if (event == TCsvReader::TEvent::readError) {
      bytesBefore_ += reader.BytesRead();
      SayInputFault("cannot read " + name + ": " + std::strerror(reader.Error()));
      return;
    }
    if (row.cells.empty() && row.fault == TCsvRow::TFault::none) continue;  // a blank line
    if (header.empty()) {
      std::string error;
      if (row.fault == TCsvRow::TFault::unclosedQuote) {
        error = "its header row has a quote not closed before the end of the input";
      } else if (row.fault == TCsvRow::TFault::tooLong) {
        error =
            "its header row is longer than " + std::to_string(options_.longestCsvRow) + " bytes";
      } else {
        TCsvColumn found = FindCsvColumn(row.cells, options_.column);
        column = found.index;
        error = std::move(found.error);
      }
      if (!error.empty()) {
        bytesBefore_ += reader.BytesRead();
        SayInputFault(error.insert(0, name + ": "));
        return;
      }
      header = row.cells;
      if (!options_.json && options_.header && !csvHeaderWritten_) {
        std::string& out = out_.Buffer();
        for (std::size_t i = 0; i < header.size(); ++i) {
          if (i > 0) out += ',';
          AppendCsvCell(out, header[i]);
        }
        out += ',' + CsvHeaderCells(options_.fields) + '\n';
      }
      csvHeaderWritten_ = true;
      continue;
    }
    ++lines_;
    WriteCsvRecord(row, header.size(), column, name);
    out_.WriteWhenFull();
    ShowProgressWhenDue(bytesBefore_ + reader.BytesRead());
  }
  bytesBefore_ += reader.BytesRead();
  ShowProgressWhenDue(bytesBefore_);
}

void TBatchRun::CannotOpen(const std::string& name, int error) {
  SayInputFault("cannot open " + name + ": " + std::strerror(error));
}

int TBatchRun::Finish() {
  out_.Write();
  messages_.EraseProgress();
  return std::max(status_, out_.ExitStatus());
}

}  // namespace cli
