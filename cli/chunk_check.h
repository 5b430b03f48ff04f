// Checking a batch input on several threads: the input is cut into chunks at line ends, each
// chunk's records are made on a thread of a pool, and the chunks' records go out in input order.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "judge_line.h"
#include "record_output.h"

namespace cli {

// A line of a chunk that is no text: its place in the chunk, from 0, and why.
struct TBadLine {
  std::size_t index = 0;
  std::string error;
};

// Whole lines of one input and, once checked, their records.
struct TChunk {
  std::vector<char> bytes;         // the lines, each ended by an LF but perhaps the input's last
  std::size_t size = 0;            // how many of bytes are the chunk's
  std::string records;             // the records of the lines, in order
  std::vector<TBadLine> badLines;  // the lines that are no text, in order
  std::size_t lineCount = 0;       // the lines of the chunk
  bool checked = false;            // set by the pool once records, badLines and lineCount are

  std::string_view Lines() const noexcept { return {bytes.data(), size}; }
};

// Makes the records of the lines of chunk, as one thread's run over them makes them.
void CheckChunk(TChunk& chunk, const lookup::TRegionNames& regionNames, const TRecordWriter& writer,
                lookup::TLineRecord& record);

// Threads that check chunks, each with a record writer of its own.
class TChunkCheckers {
 public:
  TChunkCheckers(unsigned threads, const lookup::TRegionNames& regionNames, bool json,
                 const TFieldList& fields);
  // Checks the chunks handed over, then ends the threads.
  ~TChunkCheckers();
  TChunkCheckers(const TChunkCheckers&) = delete;
  TChunkCheckers& operator=(const TChunkCheckers&) = delete;

  // Hands chunk to the next free thread; the chunk is not touched until WaitFor(chunk).
  void Check(TChunk& chunk);
  // Waits until chunk, handed over by Check, is checked.
  void WaitFor(TChunk& chunk);

 private:
  void Work(bool json, const TFieldList& fields);

  const lookup::TRegionNames& regionNames_;
  std::mutex mutex_;
  std::condition_variable work_;     // a chunk was handed over, or the threads are to end
  std::condition_variable checked_;  // a chunk has been checked
  std::deque<TChunk*> waiting_;      // chunks handed over and not yet taken by a thread
  bool ending_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace cli
