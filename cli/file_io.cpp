/*
 * Wraps file descriptors in the tool's inputs and sinks and answers questions about files,
 * terminals and cores, picking Windows CRT and Win32 calls or POSIX calls at compile time. Reads
 * and writes retry on EINTR, a sink writes until every byte is out, and failures come back as
 * errno values. Paths arrive in two forms, bytes and UTF-16 text, and each system uses only the
 * one it needs.
 */
#include "file_io.h"

#include <algorithm>
#include <cerrno>
#include <climits>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#ifdef _WIN32
#include <io.h>
#include <windows.h>

#include "console.h"
#else
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

#include <bitset>
#include <thread>

namespace cli {

// Whether fd is a regular file is settled once; WouldWait then answers false for it without asking
// the system.
TFileInput::TFileInput(int fd) : fd_(fd), regular_(RegularFileSize(fd).has_value()) {}

TReadResult TFileInput::Read(char* buffer, std::size_t size) {
  for (;;) {
#ifdef _WIN32
    // _read takes an unsigned count up to INT_MAX, so a larger request is cut and the caller gets
    // a short read.
    const int count =
        _read(fd_, buffer, static_cast<unsigned>(std::min<std::size_t>(size, INT_MAX)));
#else
    const ssize_t count = read(fd_, buffer, size);
#endif
    // Zero bytes means end of input; a read interrupted by a signal starts again.
    if (count >= 0) return {static_cast<std::size_t>(count), 0};
    if (errno != EINTR) return {0, errno};
  }
}

bool TFileInput::WouldWait() {
  if (regular_) return false;
#ifdef _WIN32
  // An empty pipe would wait; so may a console, which cannot be asked without reading it.
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd_));
  const DWORD type = GetFileType(handle);
  DWORD available = 0;
  if (type == FILE_TYPE_PIPE)
    return PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr) && available == 0;
  return type == FILE_TYPE_CHAR;
#else
  pollfd ready{fd_, POLLIN, 0};
  // A zero-timeout poll that finds no fd ready means the next read would block; a failing poll
  // gives false.
  return poll(&ready, 1, 0) == 0;
#endif
}

int TFileSink::Write(std::string_view bytes) {
  while (!bytes.empty()) {
#ifdef _WIN32
    const int count = _write(fd_, bytes.data(),
                             static_cast<unsigned>(std::min<std::size_t>(bytes.size(), INT_MAX)));
#else
    const ssize_t count = write(fd_, bytes.data(), bytes.size());
#endif
    // A short write just advances bytes and loops, and EINTR retries without losing any.
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return errno;
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
  return 0;
}

std::size_t TFileSink::TerminalColumns() {
  // A terminal that does not say its width is taken to have the classic 80 columns.
  constexpr std::size_t kUnknownWidth = 80;
  // Zero tells callers the output is no terminal, unlike a terminal of unknown width.
  if (!IsTerminal(fd_)) return 0;
#ifdef _WIN32
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(reinterpret_cast<HANDLE>(_get_osfhandle(fd_)), &info))
    return kUnknownWidth;
  // The visible window's width, not the whole buffer's, is what a line can use.
  const int columns = info.srWindow.Right - info.srWindow.Left + 1;
#else
  winsize size{};
  if (ioctl(fd_, TIOCGWINSZ, &size) != 0) return kUnknownWidth;
  const int columns = size.ws_col;
#endif
  return columns > 0 ? static_cast<std::size_t>(columns) : kUnknownWidth;
}

std::unique_ptr<TSink> StandardSink(int fd) {
#ifdef _WIN32
  if (IsConsole(fd)) return std::make_unique<TConsoleSink>(fd);
#endif
  return std::make_unique<TFileSink>(fd);
}

bool HasWildcards(std::u16string_view path) {
  // Only the last path component is searched, so a * or ? in a folder name does not count; in C:a*
  // the drive colon ends the folder.
  const std::size_t folderEnd = path.find_last_of(u"\\/:");
  const std::u16string_view name =
      folderEnd == std::u16string_view::npos ? path : path.substr(folderEnd + 1);
  return name.find_first_of(u"*?") != std::u16string_view::npos;
}

int OpenForReading(const std::string& bytes, const std::u16string& text) {
#ifdef _WIN32
  (void)bytes;
  // A pattern that matched nothing names no file, as a shell's unmatched pattern on Linux.
  if (HasWildcards(text)) {
    errno = ENOENT;
    return -1;
  }
  return _wopen(reinterpret_cast<const wchar_t*>(text.c_str()), _O_RDONLY | _O_BINARY);
#else
  (void)text;
  return open(bytes.c_str(), O_RDONLY);
#endif
}

void CloseInput(int fd) {
#ifdef _WIN32
  _close(fd);
#else
  close(fd);
#endif
}

std::optional<std::uint64_t> RegularFileSize(int fd) {
#ifdef _WIN32
  struct _stat64 status {};
  if (_fstat64(fd, &status) != 0 || (status.st_mode & _S_IFMT) != _S_IFREG) return std::nullopt;
#else
  struct stat status {};
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
#endif
  return static_cast<std::uint64_t>(status.st_size);
}

std::optional<std::uint64_t> RegularFileSize(const std::string& bytes, const std::u16string& text) {
#ifdef _WIN32
  (void)bytes;
  struct _stat64 status {};
  if (_wstat64(reinterpret_cast<const wchar_t*>(text.c_str()), &status) != 0 ||
      (status.st_mode & _S_IFMT) != _S_IFREG) {
    return std::nullopt;
  }
#else
  (void)text;
  struct stat status {};
  if (stat(bytes.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
#endif
  return static_cast<std::uint64_t>(status.st_size);
}

bool IsTerminal(int fd) {
#ifdef _WIN32
  // _isatty holds for any character device, the NUL device too.
  return IsConsole(fd);
#else
  return isatty(fd) != 0;
#endif
}

unsigned UsableCores() {
#ifdef _WIN32
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0)
    return static_cast<unsigned>(std::bitset<sizeof process * CHAR_BIT>(process).count());
#elif defined(__linux__)
  cpu_set_t cores;
  CPU_ZERO(&cores);
  if (sched_getaffinity(0, sizeof cores, &cores) == 0 && CPU_COUNT(&cores) > 0)
    return static_cast<unsigned>(CPU_COUNT(&cores));
#endif
  // hardware_concurrency may be zero when the system cannot say, so at least one core is reported.
  return std::max(1U, std::thread::hardware_concurrency());
}

}  // namespace cli
