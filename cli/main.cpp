// tovrand-lookup: the lookup command and the batch check of identity numbers on the command line.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>  // before the headers that need its types

#include <shellapi.h>
#endif

#include "batch_run.h"
#include "file_io.h"
#include "lookup.h"
#include "utf8.h"

namespace {

using cli::kExitBadText;
using cli::kExitOk;
using cli::kExitUsageOrRead;
using cli::kExitWriteFailed;

constexpr const char* kProgram = cli::kProgramName.data();

constexpr const char* kUsage =
    "Usage: tovrand-lookup [--] TEXT...\n"
    "  or:  tovrand-lookup --batch [--json] [--no-header] [--progress|--no-progress] [FILE...]\n"
    "\n"
    "With TEXTs: prints the lookup result for each TEXT, the region-table lines that contain its\n"
    "first six characters (with those replaced by the whole TEXT), then whether the TEXT is a "
    "valid\n"
    "identity number, then a not-found line when no region line was listed. An empty line "
    "separates\n"
    "the blocks of several TEXTs. Use -- before a TEXT that starts with '-'.\n"
    "\n"
    "With --batch: checks every line of the FILEs (standard input when there is none, or for '-')\n"
    "as one identity number and prints one record per line, in order: tab-separated columns under "
    "a\n"
    "header line, or with --json one JSON object per line. A line ends at LF; one CR before the "
    "LF\n"
    "is dropped; blanks are kept. A UTF-8 byte-order mark at the start of an input is skipped.\n"
    "  TSV columns: text valid type region_code region birth_date birth_day sex checksum upgraded\n"
    "  error reason expected_check\n"
    "  In a TSV cell \\\\ \\t \\r \\n and \\xHH stand for a backslash, TAB, CR, LF and any other\n"
    "  control or non-UTF-8 byte.\n"
    "  An invalid line has a reason, the first that applies in this order: encoding (not valid\n"
    "  UTF-8), length (not 15 or 18 characters), characters (a non-digit where a digit belongs, or "
    "a\n"
    "  check character other than 0-9, X, x), date (no real calendar date), checksum (a wrong "
    "check\n"
    "  character; expected_check then holds the right one). JSON has these keys only where they "
    "apply.\n"
    "\n"
    "Options:\n"
    "  --batch        check lines of FILEs or standard input\n"
    "  --json         with --batch: write JSON lines instead of TSV\n"
    "  --no-header    with --batch: leave out the TSV header line, as for the parts of a split "
    "run\n"
    "  --progress     with --batch: show progress on standard error even when it is no terminal\n"
    "  --no-progress  with --batch: never show progress; by default it shows when standard error "
    "is\n"
    "                 a terminal and every input is a regular file\n"
    "  --help         show this help and exit\n"
    "  --version      show the version and the region table's edition and exit\n"
    "\n"
    "Exit status: 0 all well; 1 a line or TEXT is not valid UTF-8; 2 wrong usage or a FILE could\n"
    "not be read; 3 the output could not be written; 141 the output's reader has gone (a closed\n"
    "pipe), said by no message. When several apply, the highest is returned.\n"
    "\n"
    "Examples:\n"
    "  The region of one number, and whether it is valid:\n"
    "    $ tovrand-lookup 11010119900307803X\n"
    "  How many valid numbers come from each region:\n"
    "    $ tovrand-lookup --batch --json numbers.txt | jq -r 'select(.valid) | .region' | sort | "
    "uniq -c\n"
    "  A big file checked in shards on every core, the records in input order:\n"
    "    $ parallel --pipepart -a numbers.txt --block 50M -k tovrand-lookup --batch --json > "
    "records.jsonl\n";

// What --version prints: the version of the tool and the edition of its built-in table.
constexpr const char* kVersion = "tovrand-lookup (Veskaro) " TOVRAND_VERSION
                                 "\n"
                                 "Region table: GB/T 2260 codes as in force at the end of 1998.\n";

// One command-line argument: its bytes for options, file names and messages, and its text.
struct TArgument {
  std::string bytes;    // as the system passes it: raw bytes, or UTF-8 on Windows
  std::u16string text;  // as UTF-16 text
  std::size_t errorAt = unicode::kDecodedWhole;  // where the bytes stop being UTF-8, if they do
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

// What the command line asks of a batch run, besides its FILEs.
struct TBatchRequest {
  bool json = false;
  bool header = true;
  std::optional<bool> progress;  // --progress or --no-progress; else shown on a terminal only
};

// Standard input stands for no FILE and for '-'.
bool IsStandardInput(const TArgument& file) { return file.bytes == "-"; }

int RunBatch(const std::vector<TArgument>& files, const TBatchRequest& request) {
  std::vector<TArgument> inputs = files;
  if (inputs.empty()) inputs.emplace_back().bytes = "-";
  cli::TBatchOptions options;
  options.json = request.json;
  options.header = request.header;
  // The display needs a total to say how far the run is, so by itself it comes for files only.
  bool allRegular = true;
  for (const TArgument& input : inputs) {
    const auto size = IsStandardInput(input) ? cli::RegularFileSize(0)
                                             : cli::RegularFileSize(input.bytes, input.text);
    allRegular = allRegular && size.has_value();
    options.totalBytes += size.value_or(0);
  }
  if (!allRegular) options.totalBytes = 0;
  options.progress = request.progress.value_or(allRegular && cli::IsTerminal(2));

  cli::TFileSink out(1);
  cli::TFileSink err(2);
  cli::TBatchRun run(options, lookup::BuiltInTable(), out, err);
  for (const TArgument& input : inputs) {
    if (run.Stopped()) break;
    if (IsStandardInput(input)) {
      cli::TFileInput in(0);
      run.Check(in, "<stdin>");
      continue;
    }
    const int fd = cli::OpenForReading(input.bytes, input.text);
    if (fd < 0) {
      run.CannotOpen(input.bytes, errno);
      continue;
    }
    cli::TFileInput in(fd);
    run.Check(in, input.bytes);
    cli::CloseInput(fd);
  }
  return run.Finish();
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

  cli::TFileSink outSink(1);
  cli::TFileSink errSink(2);
  cli::TMessages messages(errSink);
  cli::TBufferedOutput out(outSink, messages);
  for (std::size_t i = 0; i < texts.size() && !out.Stopped(); ++i) {
    if (i > 0) out.Buffer() += '\n';
    for (const std::u16string& line : lookup::LookUp(texts[i].text, lookup::BuiltInTable())) {
      unicode::AppendUtf8(out.Buffer(), line);
      out.Buffer() += '\n';
    }
    out.WriteWhenFull();
  }
  out.Write();
  return out.ExitStatus();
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
  // A closed pipe then shows as a write error, which ends the run with the status of a SIGPIPE
  // death once the progress display is erased.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  const std::vector<TArgument> arguments = CommandLineArguments(argc, argv);
  if (arguments.empty()) {
    std::fputs(kUsage, stderr);
    return kExitUsageOrRead;
  }

  bool batch = false;
  TBatchRequest request;
  std::string batchOnlyOption;  // the first option given that needs --batch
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
      continue;
    }
    if (argument == "--json") {
      request.json = true;
    } else if (argument == "--no-header") {
      request.header = false;
    } else if (argument == "--progress" || argument == "--no-progress") {
      request.progress = argument == "--progress";
    } else if (argument.size() > 1 && argument[0] == '-') {
      return UsageError("unknown option '" + argument + "'");
    } else {
      break;
    }
    // The other options shape the batch run only.
    if (batchOnlyOption.empty()) batchOnlyOption = argument;
  }
  const std::vector<TArgument> operands(
      arguments.begin() + static_cast<std::ptrdiff_t>(firstOperand), arguments.end());

  if (!batch && !batchOnlyOption.empty())
    return UsageError(batchOnlyOption + " works only with --batch");
  if (batch) return RunBatch(operands, request);
  if (operands.empty()) return UsageError("no TEXT given");
  return RunLookUp(operands);
}
