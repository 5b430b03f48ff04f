// The batch's inputs and outputs on the system's file descriptors.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "line_reader.h"
#include "output.h"

namespace cli {

// An input on an open file descriptor, which it leaves open.
class TFileInput : public TInput {
 public:
  explicit TFileInput(int fd);
  TReadResult Read(char* buffer, std::size_t size) override;
  bool WouldWait() override;

 private:
  int fd_;
  bool regular_;  // a regular file never makes a read wait
};

// An output on an open file descriptor, which it leaves open.
class TFileSink : public TSink {
 public:
  explicit TFileSink(int fd) : fd_(fd) {}
  int Write(std::string_view bytes) override;
  std::size_t TerminalColumns() override;

 protected:
  int Descriptor() const noexcept { return fd_; }

 private:
  int fd_;
};

// The sink of standard output (1) or standard error (2): on a Windows console one that writes
// the text that the bytes hold, elsewhere a TFileSink, which writes the bytes themselves.
std::unique_ptr<TSink> StandardSink(int fd);

// Opens the file for reading, named by its bytes on POSIX and by its text on Windows: its
// descriptor, or -1 with errno set.
int OpenForReading(const std::string& bytes, const std::u16string& text);

// True when the last part of PATH (after its last '\\', '/' or ':') holds '*' or '?': a pattern
// that Windows programs expand themselves, as no Windows file name holds either character.
// HasWildcards(u"data\\身份*.txt") == true; HasWildcards(u"\\\\?\\C:\\a.txt") == false.
bool HasWildcards(std::u16string_view path);

#ifdef _WIN32
// The paths of the files and folders whose names the last part of PATTERN matches, as Windows
// programs expand a FILE argument: the folder part as written, then each name but "." and "..",
// in the order of NTFS folders (by their upper-case code units, whatever the file system lists).
// Empty when PATTERN is none (HasWildcards) or nothing matches.
std::vector<std::u16string> MatchingPaths(const std::u16string& pattern);
#endif

// Closes a descriptor that OpenForReading gave.
void CloseInput(int fd);

// The size of the regular file open at fd; nothing when it is a pipe, terminal or device.
std::optional<std::uint64_t> RegularFileSize(int fd);

// The size of the regular file named as for OpenForReading; nothing when it is none or missing.
std::optional<std::uint64_t> RegularFileSize(const std::string& bytes, const std::u16string& text);

// True when fd is a terminal; on Windows, a console.
bool IsTerminal(int fd);

// How many cores this process may run on: those of its CPU affinity; at least 1.
unsigned UsableCores();

}  // namespace cli
