// tovrand-lookup: the lookup command, the batch check of identity numbers and test numbers on the
// command line.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <exception>
#include <memory>
#include <optional>
#include <random>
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
#include "generate.h"
#include "history.h"
#include "lookup.h"
#include "output.h"
#include "utf8.h"

namespace {

using cli::kExitBadText;
using cli::kExitOk;
using cli::kExitUsageOrRead;

constexpr const char* kProgram = cli::kProgramName.data();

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

#ifdef _WIN32
// The argument whose text is TEXT, as Windows hands it over in UTF-16.
TArgument ArgumentOf(std::u16string text) {
  TArgument argument;
  argument.bytes = unicode::EncodeUtf8(text);
  const std::size_t errorAt = unicode::Utf16ErrorOffset(text);
  if (errorAt != unicode::kDecodedWhole)
    argument.fault = "not valid UTF-16 (code unit " + std::to_string(errorAt + 1) + ")";
  argument.text = std::move(text);
  return argument;
}
#endif

// The program's arguments after its name. On Windows they come from the wide command line, so
// that any text the user typed arrives whole, whatever the ANSI code page.
std::vector<TArgument> CommandLineArguments(int argc, char** argv) {
  std::vector<TArgument> arguments;
#ifdef _WIN32
  (void)argc;
  (void)argv;
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  for (int i = 1; wide != nullptr && i < count; ++i)
    arguments.push_back(ArgumentOf(reinterpret_cast<const char16_t*>(wide[i])));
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

// The inputs that FILES name. On Windows, where the shell leaves wildcards to the program, each
// pattern stands for the paths it matches; one that matches nothing stays as it is, and opening
// it then says that there is no such file. Elsewhere the shell has expanded them already.
std::vector<TArgument> BatchInputs(const std::vector<TArgument>& files) {
#ifdef _WIN32
  std::vector<TArgument> inputs;
  for (const TArgument& file : files) {
    const std::vector<std::u16string> paths = cli::MatchingPaths(file.text);
    if (paths.empty()) inputs.push_back(file);
    for (const std::u16string& path : paths) inputs.push_back(ArgumentOf(path));
  }
#else
  std::vector<TArgument> inputs = files;
#endif
  if (inputs.empty()) inputs.emplace_back().bytes = "-";
  return inputs;
}

int RunBatch(const std::vector<TArgument>& files, cli::TBatchOptions options) {
  const std::vector<TArgument> inputs = BatchInputs(files);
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
  if (options.jobs == 0) options.jobs = cli::UsableCores();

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
  WriteError(cli::TMessages::LineOf(message) + "Try '" + kProgram + " --help'.\n");
  return kExitUsageOrRead;
}

// Today by this machine's clock and time zone, as days since 1899-12-30; by UTC when the time
// zone cannot be read.
std::int32_t Today() {
  const std::time_t now = std::time(nullptr);
  const std::tm* const local = std::localtime(&now);
  if (local == nullptr) {
    return ascidnum::DaysSince18991230(1970, 1, 1) + static_cast<std::int32_t>(now / 86400);
  }
  return ascidnum::DaysSince18991230(local->tm_year + 1900, local->tm_mon + 1, local->tm_mday);
}

// A seed that no other run is likely to have: the system's random source mixed with the clock,
// or the clock alone when there is no such source.
std::uint64_t RandomSeed() {
  const auto ticks = static_cast<std::uint64_t>(
      std::chrono::high_resolution_clock::now().time_since_epoch().count());
  try {
    std::random_device device;
    return ticks ^ (std::uint64_t{device()} << 32 | device());
  } catch (const std::exception&) {
    return ticks;
  }
}

// Prints the test numbers of --generate: the exit status.
int RunGenerate(const cli::TGenerateOptions& options) {
  const lookup::TTestNumberRequest request = cli::RequestOf(options, Today(), RandomSeed());
  if (const auto error = cli::GenerateError(options, request)) return UsageError(*error);
  const std::unique_ptr<cli::TSink> out = cli::StandardSink(1);
  const std::unique_ptr<cli::TSink> err = cli::StandardSink(2);
  return cli::RunGenerate(request, options.count, *out, *err);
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
    case TAction::showUsage: WriteError(cli::HelpText()); return kExitUsageOrRead;
    case TAction::showHelp: return Print(cli::HelpText());
    case TAction::showVersion: return Print(kVersion + cli::HistoryVersionLine());
    case TAction::refuse: return UsageError(command.error);
    case TAction::batch: return RunBatch(operands, command.batch);
    case TAction::history: return RunHistory(operands);
    case TAction::generate: return RunGenerate(command.generate);
    case TAction::lookUp: return RunLookUp(operands);
  }
  return kExitUsageOrRead;
}
