// Standard output and error on a Windows console, which shows text rather than bytes: what goes
// there is written as UTF-16, whatever the console's code page. Redirected to a file or a pipe,
// the streams carry the bytes themselves, as on every other system.
#pragma once

#include <string>
#include <string_view>

#include "file_io.h"

namespace cli {

// The text that bytes show on a console, each byte that starts no UTF-8 sequence as U+FFFD.
// pending holds the start of a sequence that the bytes before left unfinished: it comes first,
// and it is then set to what these bytes leave unfinished.
std::u16string ConsoleText(std::string_view bytes, std::string& pending);

#ifdef _WIN32
// True when fd is a console: GetConsoleMode succeeds on its handle.
bool IsConsole(int fd);

// Standard output or error on a console: the bytes written as the text they hold.
class TConsoleSink : public TFileSink {
 public:
  using TFileSink::TFileSink;
  int Write(std::string_view bytes) override;

 private:
  std::string pending_;  // an unfinished UTF-8 sequence that the next write completes
};
#endif

}  // namespace cli
