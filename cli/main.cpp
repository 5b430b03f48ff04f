// tovrand-lookup: the lookup command and the batch check of identity numbers on the command line.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#define NOMINMAX
#include <windows.h>
#include <shellapi.h>
#endif

#include "batch.h"
#include "lines.h"
#include "lookup.h"
#include "utf8.h"

namespace {

constexpr const char* kProgram = "tovrand-lookup";

// Exit statuses; when several apply, the highest wins.
constexpr int kExitOk = 0;
constexpr int kExitBadText = 1;       // a line or TEXT is not valid UTF-8
constexpr int kExitUsageOrRead = 2;   // wrong command line, or a FILE could not be read
constexpr int kExitWriteFailed = 3;   // the output could not be written

constexpr std::size_t kOutputChunk = std::size_t{1} << 20;
constexpr std::size_t kInitialReadBuffer = std::size_t{1} << 20;

constexpr const char* kUsage =
    "Usage: tovrand-lookup [--] TEXT...\n"
    "  or:  tovrand-lookup --batch [--json] [FILE...]\n"
    "\n"
    "With TEXTs: prints the lookup result for each TEXT, the region-table lines that contain its\n"
    "first six characters (with those replaced by the whole TEXT), then whether the TEXT is a valid\n"
    "identity number, then a not-found line when no region line was listed. An empty line separates\n"
    "the blocks of several TEXTs. Use -- before a TEXT that starts with '-'.\n"
    "\n"
    "With --batch: checks every line of the FILEs (standard input when there is none, or for '-')\n"
    "as one identity number and prints one record per line, in order: tab-separated columns under a\n"
    "header line, or with --json one JSON object per line. A line ends at LF; one CR before the LF\n"
    "is dropped; blanks are kept. A UTF-8 byte-order mark at the start of an input is skipped.\n"
    "  TSV columns: text valid type region_code region birth_date birth_day sex checksum upgraded error\n"
    "  In a TSV cell \\\\ \\t \\r \\n and \\xHH stand for a backslash, TAB, CR, LF and any other\n"
    "  control or non-UTF-8 byte.\n"
    "\n"
    "Options:\n"
    "  --batch    check lines of FILEs or standard input\n"
    "  --json     with --batch: write JSON lines instead of TSV\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and the region table's edition and exit\n"
    "\n"
    "Exit status: 0 all well; 1 a line or TEXT is not valid UTF-8; 2 wrong usage or a FILE could\n"
    "not be read; 3 the output could not be written. When several apply, the highest is returned.\n"
    "\n"
    "Examples:\n"
    "  The region of one number, and whether it is valid:\n"
    "    $ tovrand-lookup 11010119900307803X\n"
    "  How many valid numbers come from each region:\n"
    "    $ tovrand-lookup --batch --json numbers.txt | jq -r 'select(.valid) | .region' | sort | uniq -c\n"
    "  A big file checked in shards on every core, the records in input order:\n"
    "    $ parallel --pipepart -a numbers.txt --block 50M -k tovrand-lookup --batch --json > records.jsonl\n";

// What --version prints: the version of the tool and the edition of its built-in table.
constexpr const char* kVersion =
    "tovrand-lookup (Veskaro) " TOVRAND_VERSION "\n"
    "Region table: GB/T 2260 codes as in force at the end of 1998.\n";

// One command-line argument: its bytes for options, file names and messages, and its text.
struct TArgument {
  std::string bytes;                        // as the system passes it: raw bytes, or UTF-8 on Windows
  std::u16string text;                      // as UTF-16 text
  std::size_t errorAt = unicode::kDecodedWhole; // where the bytes stop being UTF-8, if they do
};

// The program's arguments after its name. On Windows they come from the wide command line, so
// that any text the user typed arrives whole.
std::vector<TArgument> CommandLineArguments(int argc, char** argv) {
  std::vector<TArgument> arguments;
#ifdef _WIN32
  (void)argc;
  (void)argv;
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  for (int i = 1; wide != nullptr && i < count; ++i) {
    TArgument argument;
    argument.text.assign(reinterpret_cast<const char16_t*>(wide[i]));
    argument.bytes = unicode::EncodeUtf8(argument.text);
    arguments.push_back(std::move(argument));
  }
  LocalFree(wide);
#else
  for (int i = 1; i < argc; ++i) {
    TArgument argument;
    argument.bytes = argv[i];
    argument.errorAt = unicode::DecodeUtf8(argument.bytes, argument.text);
    arguments.push_back(std::move(argument));
  }
#endif
  return arguments;
}

std::FILE* OpenForReading(const TArgument& file) {
#ifdef _WIN32
  return _wfopen(reinterpret_cast<const wchar_t*>(file.text.c_str()), L"rb");
#else
  return std::fopen(file.bytes.c_str(), "rb");
#endif
}

// Standard output with a large buffer of its own; the first write error is reported once and
// makes every later write a no-op.
class TOutput {
 public:
  std::string& Buffer() { return buffer_; }
  bool Failed() const { return failed_; }

  // Writes the buffer out once it holds a chunk's worth.
  void WriteWhenFull() {
    if (buffer_.size() >= kOutputChunk) Write();
  }

  // Writes everything still buffered; false when any write failed.
  bool Finish() {
    Write();
    if (!failed_ && std::fflush(stdout) != 0) ReportFailure();
    return !failed_;
  }

 private:
  void Write() {
    if (!failed_ && !buffer_.empty() &&
        std::fwrite(buffer_.data(), 1, buffer_.size(), stdout) != buffer_.size()) {
      ReportFailure();
    }
    buffer_.clear();
  }

  void ReportFailure() {
    failed_ = true;
    std::fprintf(stderr, "%s: cannot write the output: %s\n", kProgram, std::strerror(errno));
  }

  std::string buffer_;
  bool failed_ = false;
};

// Checks every line of in and appends its record to out. name is the input's name in messages.
// Returns the exit status that this input calls for.
int CheckStream(std::FILE* in, const std::string& name, bool json, TOutput& out) {
  int status = kExitOk;
  std::size_t lineNumber = 0;
  cli::TBatchRecord record;
  const auto checkLine = [&](std::string_view line) {
    ++lineNumber;
    cli::JudgeLine(line, lookup::BuiltInTable(), record);
    if (json) {
      cli::AppendJsonRecord(out.Buffer(), record);
    } else {
      cli::AppendTsvRecord(out.Buffer(), record);
    }
    if (!record.error.empty()) {
      std::fprintf(stderr, "%s: %s:%zu: %s\n", kProgram, name.c_str(), lineNumber, record.error.c_str());
      status = kExitBadText;
    }
    out.WriteWhenFull();
  };

  std::vector<char> buffer(kInitialReadBuffer);
  std::size_t filled = 0;
  bool atStart = true;
  bool atEnd = false;
  while (!atEnd && !out.Failed()) {
    filled += std::fread(buffer.data() + filled, 1, buffer.size() - filled, in);
    atEnd = std::feof(in) || std::ferror(in);
    const std::string_view data(buffer.data(), filled);
    // fread fills the buffer or reaches the end, so the first read holds a whole mark if there is one.
    const std::size_t byteOrderMark = atStart ? cli::ByteOrderMarkLength(data) : 0;
    atStart = false;
    const std::size_t used = byteOrderMark + cli::ForEachLine(data.substr(byteOrderMark), atEnd, checkLine);
    std::memmove(buffer.data(), buffer.data() + used, filled - used);
    filled -= used;
    // A line longer than the buffer: make room for more of it.
    if (filled == buffer.size()) buffer.resize(buffer.size() * 2);
  }
  if (std::ferror(in)) {
    std::fprintf(stderr, "%s: cannot read %s: %s\n", kProgram, name.c_str(), std::strerror(errno));
    status = kExitUsageOrRead;
  }
  return status;
}

int RunBatch(const std::vector<TArgument>& files, bool json) {
  TOutput out;
  if (!json) out.Buffer() += cli::TsvHeader();
  int status = kExitOk;
  const auto checkInto = [&](int inputStatus) { status = std::max(status, inputStatus); };
  if (files.empty()) {
    checkInto(CheckStream(stdin, "<stdin>", json, out));
  }
  for (const TArgument& file : files) {
    if (out.Failed()) break;
    if (file.bytes == "-") {
      checkInto(CheckStream(stdin, "<stdin>", json, out));
      continue;
    }
    std::FILE* in = OpenForReading(file);
    if (in == nullptr) {
      std::fprintf(stderr, "%s: cannot open %s: %s\n", kProgram, file.bytes.c_str(), std::strerror(errno));
      checkInto(kExitUsageOrRead);
      continue;
    }
    checkInto(CheckStream(in, file.bytes, json, out));
    std::fclose(in);
  }
  return out.Finish() ? status : kExitWriteFailed;
}

int RunLookUp(const std::vector<TArgument>& texts) {
  int status = kExitOk;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (texts[i].errorAt != unicode::kDecodedWhole) {
      std::fprintf(stderr, "%s: TEXT %zu is not valid UTF-8 (byte %zu)\n", kProgram, i + 1,
                   texts[i].errorAt + 1);
      status = kExitBadText;
    }
  }
  if (status != kExitOk) return status;

  TOutput out;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) out.Buffer() += '\n';
    for (const std::u16string& line : lookup::LookUp(texts[i].text, lookup::BuiltInTable())) {
      unicode::AppendUtf8(out.Buffer(), line);
      out.Buffer() += '\n';
    }
    out.WriteWhenFull();
  }
  return out.Finish() ? kExitOk : kExitWriteFailed;
}

int UsageError(const std::string& message) {
  std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", kProgram, message.c_str(), kProgram);
  return kExitUsageOrRead;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
#else
  // A closed pipe then shows as a write error with a message, not as a silent death.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  const std::vector<TArgument> arguments = CommandLineArguments(argc, argv);
  if (arguments.empty()) {
    std::fputs(kUsage, stderr);
    return kExitUsageOrRead;
  }

  bool batch = false;
  bool json = false;
  std::size_t firstOperand = 0;
  for (; firstOperand < arguments.size(); ++firstOperand) {
    const std::string& argument = arguments[firstOperand].bytes;
    if (argument == "--") {
      ++firstOperand;
      break;
    }
    if (argument == "--help" || argument == "-h") {
      std::fputs(kUsage, stdout);
      return std::fflush(stdout) == 0 ? kExitOk : kExitWriteFailed;
    }
    if (argument == "--version") {
      std::fputs(kVersion, stdout);
      return std::fflush(stdout) == 0 ? kExitOk : kExitWriteFailed;
    }
    if (argument == "--batch") {
      batch = true;
    } else if (argument == "--json") {
      json = true;
    } else if (argument.size() > 1 && argument[0] == '-') {
      return UsageError("unknown option '" + argument + "'");
    } else {
      break;
    }
  }
  const std::vector<TArgument> operands(arguments.begin() + firstOperand, arguments.end());

  if (json && !batch) return UsageError("--json works only with --batch");
  if (batch) return RunBatch(operands, json);
  if (operands.empty()) return UsageError("no TEXT given");
  return RunLookUp(operands);
}
