// What the command line asks of the tool, read without touching anything outside, and the help
// that says how to ask it. Each option is defined once, in kOptions: the parser and --help read
// it there, and through --help the manual page and the bash completion.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "batch_run.h"
#include "generate.h"

namespace cli {

// Which option a row of kOptions is, for the parser to act on.
enum class TOptionId {
  batch,
  json,
  noHeader,
  fields,
  part,
  jobs,
  progress,
  noProgress,
  history,
  generate,
  region,
  born,
  sex,
  seed,
  help,
  version,
};

// One option: how it is written, and what --help says of it.
struct TOption {
  TOptionId id;
  std::string_view name;       // "--part"
  std::string_view shortName;  // "-h"; empty when it has none
  std::string_view argument;   // the value it takes as --help names it, "N"; empty when none
  std::string_view help;       // one paragraph, which --help wraps to its width
};

// Every option, in the order --help lists them. An option that takes a value has it as the next
// argument or after "=", or right after a short name: "--part 2", "--part=2", "-j 8" or "-j8".
// clang-format off
inline constexpr TOption kOptions[] = {
    {TOptionId::batch, "--batch", "", "", "check lines of FILEs or standard input"},
    {TOptionId::json, "--json", "", "", "with --batch: write JSON lines instead of TSV"},
    {TOptionId::noHeader, "--no-header", "", "", "with --batch: leave out the TSV header line"},
    {TOptionId::fields, "--fields", "", "LIST", "with --batch: write only the fields of LIST, names separated by commas, in its order: TSV columns (header included) or JSON members, e.g. --fields text,valid,region"},
    {TOptionId::part, "--part", "", "N", "with --batch: the input is part N of a bigger one cut at line ends, as 'parallel --pipepart' cuts it: part 1 is its start, with the header; a later part has none, and keeps a byte-order mark at its start as a character of its first line; the records of the parts in order are then those of one run"},
    {TOptionId::jobs, "--jobs", "-j", "N", "with --batch: check lines on N threads, 1 to 1024, the records in input order as with one; by default as many as there are cores this process may run on"},
    {TOptionId::progress, "--progress", "", "", "with --batch: show progress on standard error even when it is no terminal"},
    {TOptionId::noProgress, "--no-progress", "", "", "with --batch: never show progress; by default it shows when standard error is a terminal and every input is a regular file"},
    {TOptionId::history, "--history", "", "", "show the dated names of each CODE"},
    {TOptionId::generate, "--generate", "", "N", "print N test numbers, 0 to 1000000000"},
    {TOptionId::region, "--region", "", "CODE", "with --generate: the region code, six digits; or its first 2 or 4 digits for every county of a province or a prefecture (11: all of Beijing); by default every county"},
    {TOptionId::born, "--born", "", "FROM..TO", "with --generate: the birth dates, both included, as YYYY-MM-DD or YYYYMMDD from 0001-01-01 to 9999-12-31; FROM.. ends today, ..TO starts 1980-01-01, one DATE is that day alone; by default 1980-01-01..today"},
    {TOptionId::sex, "--sex", "", "SEX", "with --generate: male or female; by default either"},
    {TOptionId::seed, "--seed", "", "S", "with --generate: the seed, a whole number from 0 to 18446744073709551615; by default a random one"},
    {TOptionId::help, "--help", "-h", "", "show this help and exit"},
    {TOptionId::version, "--version", "-V", "", "show the version and the editions of both region tables and exit"},
};
// clang-format on

struct TCommandLine {
  enum class TAction {
    lookUp,       // look each TEXT up
    batch,        // check the lines of each FILE
    history,      // print the dated names of each CODE
    generate,     // print test numbers
    showHelp,     // print the help to standard output
    showVersion,  // print the version to standard output
    showUsage,    // no argument at all: print the help to standard error, as a usage error
    refuse,       // a wrong command line: say error
  };
  TAction action = TAction::refuse;
  TBatchOptions batch;           // for batch: what the options ask
  TGenerateOptions generate;     // for generate: what the options ask
  std::size_t firstOperand = 0;  // the index of the first TEXT, FILE or CODE
  std::string error;             // for refuse: what is wrong
};

// Reads the program's arguments after its name. Options come before the first TEXT or FILE;
// "--" ends them. ParseCommandLine({"--batch", "--json", "a.txt"}) gives the action batch, with
// batch.json and firstOperand 2.
TCommandLine ParseCommandLine(const std::vector<std::string_view>& arguments);

// The widest line of the help: one column of an 80-column terminal stays free, as a console may
// wrap a line that fills its last column.
inline constexpr std::size_t kHelpWidth = 79;

// Appends text after lead, broken at blanks into lines of at most width characters (a word longer
// than that has a line of its own), each with an LF; the lines after the first start with indent
// blanks. AppendWrapped(out, "  -h  ", "show it all", 4, 10) appends "  -h  show\n    it all\n".
void AppendWrapped(std::string& out, std::string_view lead, std::string_view text,
                   std::size_t indent, std::size_t width);

// The list of options that --help prints, one row of kOptions after another: the names and the
// value in one column, the help wrapped beside it. Starts "  --batch        check lines of".
std::string OptionList(std::size_t width);

// What --help prints: how to call the tool, what each mode does, the options, the exit statuses
// and examples, in lines of at most kHelpWidth characters.
std::string HelpText();

}  // namespace cli
