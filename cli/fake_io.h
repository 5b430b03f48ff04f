// Inputs and sinks for the tests of the batch: bytes handed out in pieces, writes kept, faults
// on demand.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "line_reader.h"
#include "output.h"

namespace cli {

// An input that hands out its bytes at most piece bytes per read, then ends, or fails with error.
class TFakeInput : public TInput {
 public:
  TFakeInput(std::string bytes, std::size_t piece, int error = 0)
      : bytes_(std::move(bytes)), piece_(piece), error_(error) {}

  TReadResult Read(char* buffer, std::size_t size) override {
    ++reads;
    if (at_ == bytes_.size()) return {0, error_};
    const std::size_t count = std::min({size, piece_, bytes_.size() - at_});
    std::memcpy(buffer, bytes_.data() + at_, count);
    at_ += count;
    return {count, 0};
  }
  bool WouldWait() override { return wouldWait; }

  bool wouldWait = false;
  int reads = 0;

 private:
  std::string bytes_;
  std::size_t piece_;
  int error_;
  std::size_t at_ = 0;
};

// A sink that keeps what it is given, or fails every write from the failAt-th on with error.
class TFakeSink : public TSink {
 public:
  int Write(std::string_view bytes) override {
    ++writes;
    if (error != 0 && writes >= failAt) return error;
    written += bytes;
    return 0;
  }

  std::string written;
  int writes = 0;
  int error = 0;
  int failAt = 1;
};

}  // namespace cli
