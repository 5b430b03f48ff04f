/*
 * Checks chunks of batch input on a pool of threads. CheckChunk judges each line of a chunk into
 * one reused record, appends its text to chunk.records and notes the lines with an error. Check
 * queues a chunk under the mutex, and each Work thread takes chunks in queue order and checks them
 * unlocked with a writer of its own. The thread then sets checked, which WaitFor waits on, and the
 * destructor lets the threads drain the queue before they end.
 */
#include "chunk_check.h"

#include "lines.h"

namespace cli {

void CheckChunk(TChunk& chunk, const lookup::TRegionNames& regionNames, const TRecordWriter& writer,
                lookup::TLineRecord& record) {
  // Cleared first, since Append adds to whatever is already there.
  chunk.records.clear();
  chunk.badLines.clear();
  std::size_t index = 0;
  // The bytes after the last LF are a line only in the input's last chunk: every other chunk ends
  // with an LF.
  ForEachLine(chunk.Lines(), true, [&](std::string_view line) {
    lookup::JudgeLine(line, regionNames, record, writer.Lookups());
    writer.Append(chunk.records, record);
    if (!record.error.empty()) chunk.badLines.push_back({index, record.error});
    ++index;
  });
  chunk.lineCount = index;
}

TChunkCheckers::TChunkCheckers(unsigned threads, const lookup::TRegionNames& regionNames, bool json,
                               const TFieldList& fields)
    : regionNames_(regionNames) {
  threads_.reserve(threads);
  for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([=] { Work(json, fields); });
}

TChunkCheckers::~TChunkCheckers() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
  }
  work_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void TChunkCheckers::Check(TChunk& chunk) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    chunk.checked = false;
    waiting_.push_back(&chunk);
  }
  work_.notify_one();
}

void TChunkCheckers::WaitFor(TChunk& chunk) {
  std::unique_lock<std::mutex> lock(mutex_);
  checked_.wait(lock, [&chunk] { return chunk.checked; });
}

void TChunkCheckers::Work(bool json, const TFieldList& fields) {
  const TRecordWriter writer(regionNames_, json, fields);
  lookup::TLineRecord record;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    work_.wait(lock, [this] { return ending_ || !waiting_.empty(); });
    // Only an empty queue ends a thread, so chunks queued before the destructor ran are still
    // checked.
    if (waiting_.empty()) return;
    TChunk& chunk = *waiting_.front();
    waiting_.pop_front();
    lock.unlock();
    CheckChunk(chunk, regionNames_, writer, record);
    lock.lock();
    chunk.checked = true;
    checked_.notify_all();
  }
}

}  // namespace cli
