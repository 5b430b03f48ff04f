// tovrand-lookup: the lookup command and the batch check of identity numbers on the command line.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <memory>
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
#include "command_line.h"
#include "file_io.h"
#include "history.h"
#include "lookup.h"
#include "output.h"
#include "record_output.h"
#include "utf8.h"

namespace {

using cli::kExitBadText;
using cli::kExitOk;
using cli::kExitUsageOrRead;

constexpr std::string_view kUsageBeforeColumns =
    "Usage: tovrand-lookup [--] TEXT...\n"
    "  or:  tovrand-lookup --batch [--json] [--no-header] [--part N] [--progress|--no-progress] "
    "[FILE...]\n"
    "  or:  tovrand-lookup --history CODE...\n"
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
    "\n";

// The usage text goes on after the TSV column list with this.
constexpr std::string_view kUsageAfterColumns =
    "\n"
    "  birth_day is the birth date as whole days since 1899-12-30 (1900-01-01 is 2); upgraded is\n"
    "  the 18-character form of a 15-character number: 19 put before the year, the check\n"
    "  character appended.\n"
    "\n"
    "  In a TSV cell \\\\ \\t \\r \\n and \\xHH stand for a backslash, TAB, CR, LF and any other\n"
    "  control or non-UTF-8 byte.\n"
    "\n"
    "  An invalid line has a reason, the first that applies in this order: encoding (not valid\n"
    "  UTF-8), length (not 15 or 18 characters), characters (a non-digit where a digit belongs, or "
    "a\n"
    "  check character other than 0-9, X, x), date (no real calendar date), checksum (a wrong "
    "check\n"
    "  character; expected_check then holds the right one). JSON has these keys only where they\n"
    "  apply.\n"
    "  region is the code's name in the 1998 table. region_at_birth is its name in the list in\n"
    "  force at the birth month (from the history below); region_dated says how that name was\n"
    "  found: at_birth, later (the code was made later: its first name after), earlier (the code\n"
    "  had ended: its last name) or undated; region_now is its name in the current list. Each is\n"
    "  empty (JSON null) when there is none.\n"
    "\n"
    "With --history: prints every name that each CODE has had in the GB/T 2260 lists from 1980-12\n"
    "to 2026-04, one line each in time order: the code, the name, and the first and last list "
    "with\n"
    "that name (YYYYMM, the newest list as current: 200112..current). A code known only without\n"
    "dates shows its name and undated, a code in no list never listed. A CODE is six digits, or "
    "an\n"
    "identity number of 15 or 18 characters, whose first six count.\n"
    "\n"
    "Options:\n"
    "  --batch        check lines of FILEs or standard input\n"
    "  --json         with --batch: write JSON lines instead of TSV\n"
    "  --no-header    with --batch: leave out the TSV header line\n"
    "  --part N       with --batch: the input is part N of a bigger one cut at line ends, as\n"
    "                 'parallel --pipepart' cuts it: part 1 is its start, with the header; a "
    "later\n"
    "                 part has none, and keeps a byte-order mark at its start as a character of "
    "its\n"
    "                 first line; the records of the parts in order are then those of one run\n"
    "  --progress     with --batch: show progress on standard error even when it is no terminal\n"
    "  --no-progress  with --batch: never show progress; by default it shows when standard error "
    "is\n"
    "                 a terminal and every input is a regular file\n"
    "  --history      show the dated names of each CODE\n"
    "  -h, --help     show this help and exit\n"
    "  -V, --version  show the version and the editions of both region tables and exit\n"
    "\n"
    "Exit status: 0 all well; 1 a line or TEXT is not valid UTF-8; 2 wrong usage or a FILE could\n"
    "not be read; 3 the output could not be written; 141 the output's reader has gone (a closed\n"
    "pipe), said by no message. When several apply, the highest is returned. With --history, as\n"
    "grep: 0 some CODE is listed, 1 none is, 2 a CODE is neither six digits nor a number; 3 and\n"
    "141 as above.\n"
    "\n"
    "Examples:\n"
    "  The region of one number, and whether it is valid:\n"
    "    $ tovrand-lookup 11010119900307803X\n"
    "  Every name the region code of a number has had:\n"
    "    $ tovrand-lookup --history 22060219900307803X\n"
    "  How many valid numbers come from each region:\n"
    "    $ tovrand-lookup --batch --json numbers.txt | jq -r 'select(.valid) | .region' | sort | "
    "uniq -c\n"
    "  A big file checked in parts on every core, the records in input order:\n"
    "    $ parallel --pipepart -a numbers.txt --block 50M -k tovrand-lookup --batch --part {#} > "
    "records.tsv\n";

// The names of the TSV columns after "  TSV columns:", as lines of at most width characters, with
// a full stop. WrappedColumns(30) starts "  TSV columns: text valid type\n  region_code".
std::string WrappedColumns(std::size_t width) {
  std::string text = "  TSV columns:";
  std::size_t lineStart = 0;
  for (const std::string_view name : cli::RecordFieldNames()) {
    if (text.size() - lineStart + 1 + name.size() > width) {
      text += "\n ";
      lineStart = text.size() - 1;
    }
    text += ' ';
    text += name;
  }
  return text + ".\n";
}

// The help that --help prints.
std::string UsageText() {
  return std::string(kUsageBeforeColumns) + WrappedColumns(97) + std::string(kUsageAfterColumns);
}

// What --version prints first: the version of the tool and the edition of its built-in table; the
// line on the history's lists follows.
constexpr const char* kVersion = "tovrand-lookup (Veskaro) " TOVRAND_VERSION
                                 "\n"
                                 "Region table: GB/T 2260 codes as in force at the end of 1998.\n";

// One command-line argument: its bytes for options, file names and messages, and its text.
struct TArgument {
  std::string bytes;    // as the system passes it: raw bytes, or UTF-8 on Windows
  std::u16string text;  // as UTF-16 text
  std::string fault;    // why it is no text, as "not valid UTF-8 (byte 3)"; empty when it is text
};

// The program's arguments after its name. On Windows they come from the wide command line, so
// that any text the user typed arrives whole, whatever the ANSI code page.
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
    const std::size_t errorAt = unicode::Utf16ErrorOffset(argument.text);
    if (errorAt != unicode::kDecodedWhole)
      argument.fault = "not valid UTF-16 (code unit " + std::to_string(errorAt + 1) + ")";
    arguments.push_back(std::move(argument));
  }
  LocalFree(wide);
#else
  for (int i = 1; i < argc; ++i) {
    TArgument argument;
    argument.bytes = argv[i];
    const std::size_t errorAt = unicode::DecodeUtf8(argument.bytes, argument.text);
    if (errorAt != unicode::kDecodedWhole)
      argument.fault = "not valid UTF-8 (byte " + std::to_string(errorAt + 1) + ")";
    arguments.push_back(std::move(argument));
  }
#endif
  return arguments;
}

// Writes lines to standard error, as every message goes there.
void WriteError(std::string_view lines) { cli::StandardSink(2)->Write(lines); }

// Standard input stands for no FILE and for '-'.
bool IsStandardInput(const TArgument& file) { return file.bytes == "-"; }

int RunBatch(const std::vector<TArgument>& files, cli::TBatchOptions options) {
  std::vector<TArgument> inputs = files;
  if (inputs.empty()) inputs.emplace_back().bytes = "-";
  // The display needs a total to say how far the run is, so by itself it comes for files only.
  bool allRegular = true;
  for (const TArgument& input : inputs) {
    const auto size = IsStandardInput(input) ? cli::RegularFileSize(0)
                                             : cli::RegularFileSize(input.bytes, input.text);
    allRegular = allRegular && size.has_value();
    options.totalBytes += size.value_or(0);
  }
  if (!allRegular) options.totalBytes = 0;
  options.progress = options.progress.value_or(allRegular && cli::IsTerminal(2));

  const std::unique_ptr<cli::TSink> out = cli::StandardSink(1);
  const std::unique_ptr<cli::TSink> err = cli::StandardSink(2);
  cli::TBatchRun run(options, lookup::BuiltInTable(), *out, *err);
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
  const std::unique_ptr<cli::TSink> outSink = cli::StandardSink(1);
  const std::unique_ptr<cli::TSink> errSink = cli::StandardSink(2);
  cli::TMessages messages(*errSink);
  int status = kExitOk;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (!texts[i].fault.empty()) {
      messages.WriteMessage("TEXT " + std::to_string(i + 1) + " is " + texts[i].fault);
      status = kExitBadText;
    }
  }
  if (status != kExitOk) return status;

  cli::TBufferedOutput out(*outSink, messages);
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

// Writes text to standard output as the other modes write their output: the exit status.
int Print(std::string_view text) {
  const std::unique_ptr<cli::TSink> outSink = cli::StandardSink(1);
  const std::unique_ptr<cli::TSink> errSink = cli::StandardSink(2);
  cli::TMessages messages(*errSink);
  cli::TBufferedOutput out(*outSink, messages);
  out.Buffer() += text;
  out.Write();
  return out.ExitStatus();
}

// Prints the dated names of each CODE: the exit status.
int RunHistory(const std::vector<TArgument>& codes) {
  std::vector<std::string> bytes;
  bytes.reserve(codes.size());
  for (const TArgument& code : codes) bytes.push_back(code.bytes);
  return cli::RunHistory(bytes, *cli::StandardSink(1), *cli::StandardSink(2));
}

int UsageError(const std::string& message) {
  WriteError(cli::TMessages::LineOf(message) + "Try '" + std::string(cli::kProgramName) +
             " --help'.\n");
  return kExitUsageOrRead;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  // Bytes as they are, with no CR added before an LF: the files and pipes get what they get on
  // Linux, messages and records alike.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#else
  // A closed pipe then shows as a write error, which ends the run with the status of a SIGPIPE
  // death once the progress display is erased.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  const std::vector<TArgument> arguments = CommandLineArguments(argc, argv);
  std::vector<std::string_view> words;
  words.reserve(arguments.size());
  for (const TArgument& argument : arguments) words.push_back(argument.bytes);
  const cli::TCommandLine command = cli::ParseCommandLine(words);
  const std::vector<TArgument> operands(
      arguments.begin() + static_cast<std::ptrdiff_t>(command.firstOperand), arguments.end());

  using TAction = cli::TCommandLine::TAction;
  switch (command.action) {
    case TAction::showUsage: WriteError(UsageText()); return kExitUsageOrRead;
    case TAction::showHelp: return Print(UsageText());
    case TAction::showVersion: return Print(kVersion + cli::HistoryVersionLine());
    case TAction::refuse: return UsageError(command.error);
    case TAction::batch: return RunBatch(operands, command.batch);
    case TAction::history: return RunHistory(operands);
    case TAction::lookUp: return RunLookUp(operands);
  }
  return kExitUsageOrRead;
}
