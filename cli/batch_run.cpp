#include "batch_run.h"

#include <algorithm>
#include <cstring>

#include "progress.h"
#include "utf8.h"

namespace cli {
namespace {

// The display is redrawn at most this often.
constexpr std::chrono::milliseconds kProgressInterval{250};

// The bytes of a long line escaped at once; their record may be six times as long.
constexpr std::size_t kLongLineSlice = std::size_t{64} << 10;

}  // namespace

TBatchRun::TBatchRun(const TBatchOptions& options, const lookup::TLineHolder& table, TSink& out,
                     TSink& err)
    : options_(options),
      regionNames_(table),
      messages_(err),
      out_(out, messages_, options.outputChunk),
      writer_(regionNames_, options.json, options.fields),
      longLine_(writer_),
      started_(std::chrono::steady_clock::now()),
      progressShown_(started_ - kProgressInterval) {  // the first display comes with the first read
  // A part after the first continues an input: no header, and a mark at its start is a character
  // of its first line, as it is anywhere but at the start of the input.
  if (!options_.json && options_.header && options_.part == 1)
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

void TBatchRun::Check(TInput& in, const std::string& name) {
  TLineReader reader(in, options_.readSize, options_.part == 1);
  std::uint64_t bytesShown = 0;  // what the reader had read when the display was last due
  while (!out_.Stopped()) {
    const TLineEvent event = reader.Next();
    switch (event.kind) {
      case TLineEvent::TKind::line:
        ++lines_;
        WriteRecord(event.bytes, name, event.lineNumber);
        break;
      case TLineEvent::TKind::piece:
        lines_ += event.endsLine;
        WritePiece(event, name);
        break;
      case TLineEvent::TKind::idle:
        // Whoever reads the output sees each record before the tool waits for more input.
        out_.Write();
        break;
      case TLineEvent::TKind::end:
        bytesBefore_ += reader.BytesRead();
        ShowProgressWhenDue(bytesBefore_);
        return;
      case TLineEvent::TKind::readError:
        bytesBefore_ += reader.BytesRead();
        SayInputFault("cannot read " + name + ": " + std::strerror(event.error));
        return;
    }
    out_.WriteWhenFull();
    if (reader.BytesRead() != bytesShown) {
      bytesShown = reader.BytesRead();
      ShowProgressWhenDue(bytesBefore_ + bytesShown);
    }
  }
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
