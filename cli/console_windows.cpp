// The console sink of Windows; built on Windows only.
#include <cerrno>

#include <io.h>
#include <windows.h>

#include "console.h"

namespace cli {
namespace {

// The console handle of fd; INVALID_HANDLE_VALUE when fd is not open.
HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

// How many code units of text go to one WriteConsoleW call: at most kMost (older consoles fail
// on large writes), and never half of a surrogate pair.
std::size_t PieceLength(std::u16string_view text) {
  constexpr std::size_t kMost = 8192;
  if (text.size() <= kMost) return text.size();
  const bool splitsPair = text[kMost - 1] >= 0xD800 && text[kMost - 1] <= 0xDBFF;
  return splitsPair ? kMost - 1 : kMost;
}

}  // namespace

bool IsConsole(int fd) {
  DWORD mode = 0;
  return GetConsoleMode(HandleOf(fd), &mode) != 0;
}

int TConsoleSink::Write(std::string_view bytes) {
  const std::u16string text = ConsoleText(bytes, pending_);
  std::u16string_view rest = text;
  while (!rest.empty()) {
    DWORD written = 0;
    if (!WriteConsoleW(HandleOf(Descriptor()), rest.data(), static_cast<DWORD>(PieceLength(rest)),
                       &written, nullptr) ||
        written == 0) {
      return EIO;
    }
    rest.remove_prefix(written);
  }
  return 0;
}

}  // namespace cli
