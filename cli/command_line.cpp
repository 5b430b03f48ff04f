/*
 * Parses the tool's arguments into a TCommandLine and builds its help text, both from the one
 * table that Options returns. ParseCommandLine reads the leading options with FindOption and
 * AttachedValue and hands each value to its row's reader, which stores it in the command's batch
 * or generate settings. It then checks that each option has its mode, that at most one mode is
 * chosen and that the batch rules hold, before setting the action. OptionList and HelpText lay out
 * the same rows as wrapped help, so a row added to the table is both parsed and listed.
 */
#include "command_line.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "record_output.h"

namespace cli {
namespace {

// The number given to --part or --jobs: a whole number from 1 on, digits only; 0 when it is none.
// WholeNumberFromOne("12") == 12, WholeNumberFromOne("0") == 0, WholeNumberFromOne("+1") == 0.
std::uint64_t WholeNumberFromOne(std::string_view text) {
  std::uint64_t number = 0;
  const char* const end = text.data() + text.size();
  // An empty text, or one starting with anything but a digit such as " 1" or "-1", is refused
  // before from_chars runs.
  if (text.empty() || text[0] < '0' || text[0] > '9') return 0;
  // Leading zeros pass ("007" gives 7); a value too big for 64 bits makes from_chars fail, and
  // trailing characters leave stop short of end, and both give 0.
  const auto [stop, error] = std::from_chars(text.data(), end, number);
  return stop == end && error == std::errc() ? number : 0;
}

// The readers of the options' values, each putting one option's value where it belongs.
bool ReadJson(std::string_view /*value*/, TCommandLine& command) {
  // Options without a value are handed an empty one and only set a flag; these readers never fail.
  command.batch.json = true;
  return true;
}
bool ReadNoHeader(std::string_view /*value*/, TCommandLine& command) {
  command.batch.header = false;
  return true;
}
bool ReadFields(std::string_view value, TCommandLine& command) {
  TFieldListReading reading = ReadFieldList(value);
  // The list's own error is kept, so ParseCommandLine shows it instead of the general message; the
  // fields are stored even when reading failed.
  command.error = std::move(reading.error);
  command.batch.fields = std::move(reading.fields);
  return command.error.empty();
}
bool ReadPart(std::string_view value, TCommandLine& command) {
  // A refused text leaves part at 0, and 0 fails the option.
  command.batch.part = WholeNumberFromOne(value);
  return command.batch.part != 0;
}
// The most threads --jobs takes.
constexpr std::uint64_t kMostJobs = 1024;
bool ReadJobs(std::string_view value, TCommandLine& command) {
  const std::uint64_t jobs = WholeNumberFromOne(value);
  // "4" gives 4 threads, while "0", "1025" and "4x" are all refused.
  if (jobs == 0 || jobs > kMostJobs) return false;
  command.batch.jobs = static_cast<unsigned>(jobs);
  return true;
}
bool ReadCsv(std::string_view /*value*/, TCommandLine& command) {
  command.batch.csv = true;
  return true;
}
// One ASCII character other than a quote, CR or LF, or "tab" for a TAB.
bool ReadDelimiter(std::string_view value, TCommandLine& command) {
  // Both spellings become a real TAB before the checks, so "tab" passes the one-character rule.
  if (value == "tab" || value == "TAB") value = "\t";
  // Bytes above 0x7F are refused, so the delimiter is always one ASCII byte.
  if (value.size() != 1 || static_cast<unsigned char>(value[0]) > 0x7F || value[0] == '"' ||
      value[0] == '\r' || value[0] == '\n')
    return false;
  command.batch.delimiter = value[0];
  // Recorded apart from the value, so ParseCommandLine can tell a delimiter that was given from
  // the default one.
  command.batchDelimiterGiven = true;
  return true;
}
bool ReadColumn(std::string_view value, TCommandLine& command) {
  // An empty text is refused; anything else, name or number, is kept as it is.
  if (value.empty()) return false;
  command.batch.column = value;
  return true;
}
bool ReadProgress(std::string_view /*value*/, TCommandLine& command) {
  command.batch.progress = true;
  return true;
}
bool ReadNoProgress(std::string_view /*value*/, TCommandLine& command) {
  command.batch.progress = false;
  return true;
}
bool ReadCount(std::string_view value, TCommandLine& command) {
  const auto count = CountOption(value);
  // count is set even when the text is refused, to 0.
  command.generate.count = count.value_or(0);
  return count.has_value();
}
bool ReadRegion(std::string_view value, TCommandLine& command) {
  // The optional is stored as returned, empty when the text is refused, and whether it holds a
  // value is the answer.
  return (command.generate.region = RegionOption(value)).has_value();
}
bool ReadBorn(std::string_view value, TCommandLine& command) {
  const auto born = BornOption(value);
  if (born) {
    // Both dates are stored only when the whole value was read.
    command.generate.bornFrom = born->from;
    command.generate.bornTo = born->to;
  }
  return born.has_value();
}
bool ReadSex(std::string_view value, TCommandLine& command) {
  return (command.generate.sex = SexOption(value)).has_value();
}
bool ReadSeed(std::string_view value, TCommandLine& command) {
  return (command.generate.seed = SeedOption(value)).has_value();
}
// --help and --version answer at once: the rest of the command line is not read.
bool ReadHelp(std::string_view /*value*/, TCommandLine& command) {
  // These two set an action other than refuse, which makes ParseCommandLine return at once.
  command.action = TCommandLine::TAction::showHelp;
  return true;
}
bool ReadVersion(std::string_view /*value*/, TCommandLine& command) {
  command.action = TCommandLine::TAction::showVersion;
  return true;
}

// Short names for the mode and value columns of the table below.
constexpr TMode kAny = TMode::any, kBatch = TMode::batch, kHistory = TMode::history,
                kGenerate = TMode::generate;
constexpr TValueKind kNone = TValueKind::none, kText = TValueKind::text,
                     kChoice = TValueKind::choice;

}  // namespace

// clang-format off
const std::vector<TOption>& Options() {
  // name, short name, mode, chooses the mode, value, argument, choices, needs, missing, help, reader
  static const std::vector<TOption> options = {
      {"--batch", "", kBatch, true, kNone, "", "", "", "", "check lines of FILEs or standard input", nullptr},
      {"--json", "", kBatch, false, kNone, "", "", "", "", "write JSON lines instead of TSV", ReadJson},
      {"--no-header", "", kBatch, false, kNone, "", "", "", "", "leave out the TSV header line", ReadNoHeader},
      {"--fields", "", kBatch, false, kText, "LIST", "", "", "a list of field names", "write only the fields of LIST, names separated by commas, in its order: TSV columns (header included) or JSON members, e.g. --fields text,valid,region", ReadFields},
      {"--part", "", kBatch, false, kText, "N", "", "a whole number from 1 on", "the number of the part", "the input is part N of a bigger one cut at line ends, as 'parallel --pipepart' cuts it: part 1 is its start, with the header; a later part has none, and keeps a byte-order mark at its start as a character of its first line; the records of the parts in order are then those of one run", ReadPart},
      {"--jobs", "-j", kBatch, false, kText, "N", "", "a whole number from 1 to 1024", "the number of threads", "check lines on N threads, the records in input order as with one; by default as many as there are cores this process may run on", ReadJobs},
      {"--csv", "", kBatch, false, kNone, "", "", "", "", "read each input as CSV with a header row (RFC 4180: quoted cells may hold delimiters, quotes and line ends) and check one column; write each row's cells followed by its record's fields as CSV, comma-separated, or with --json a record per row with its number; on one thread", ReadCsv},
      {"--delimiter", "", kBatch, false, kText, "C", "", "one ASCII character other than a quote or a line end, or tab", "the delimiter", "the input's cells are separated by C, e.g. ';' or tab; by default ','; goes with --csv", ReadDelimiter},
      {"--column", "", kBatch, false, kText, "NAME|N", "", "a column's name or number from 1", "the column", "check the column named NAME in the header row, or column N from 1; by default the only column; goes with --csv", ReadColumn},
      {"--progress", "", kBatch, false, kNone, "", "", "", "", "show progress on standard error even when it is no terminal", ReadProgress},
      {"--no-progress", "", kBatch, false, kNone, "", "", "", "", "never show progress; by default it shows when standard error is a terminal and every input is a regular file", ReadNoProgress},
      {"--history", "", kHistory, true, kNone, "", "", "", "", "show the dated names of each CODE", nullptr},
      {"--generate", "", kGenerate, true, kText, "N", "", "a count of numbers from 0 to 1000000000", "", "print N test numbers, 0 to 1000000000", ReadCount},
      {"--region", "", kGenerate, false, kText, "CODE", "", "a region code of 6 digits, or its first 2 or 4 (a province or a prefecture)", "", "the region code, six digits; or its first 2 or 4 digits for every county of a province or a prefecture (11: all of Beijing); by default every county", ReadRegion},
      {"--born", "", kGenerate, false, kText, "FROM..TO", "", "dates as YYYY-MM-DD: FROM..TO, FROM.., ..TO or one DATE", "", "the birth dates, both included, as YYYY-MM-DD or YYYYMMDD from 0001-01-01 to 9999-12-31; FROM.. ends today, ..TO starts 1980-01-01, one DATE is that day alone; by default 1980-01-01..today", ReadBorn},
      {"--sex", "", kGenerate, false, kChoice, "SEX", "male female", "", "", "male or female; by default either", ReadSex},
      {"--seed", "", kGenerate, false, kText, "S", "", "a whole number from 0 to 18446744073709551615", "", "the seed, a whole number from 0 to 18446744073709551615; by default a random one", ReadSeed},
      {"--help", "-h", kAny, false, kNone, "", "", "", "", "show this help and exit", ReadHelp},
      {"--version", "-V", kAny, false, kNone, "", "", "", "", "show the version and the editions of both region tables and exit", ReadVersion},
  };
  // The order of the rows is used: FindOption takes the first row that fits, OptionList lists in
  // this order, ModeOptionName takes a mode's first chooser, and mode conflicts are named in this
  // order.
  return options;
}
// clang-format on

std::string_view ModeOptionName(TMode mode) {
  // The option that chooses this mode; empty for TMode::any, whose rows choose no mode.
  for (const TOption& option : Options()) {
    if (option.mode == mode && option.choosesMode) return option.name;
  }
  return {};
}

std::string ValueNeeded(const TOption& option) {
  // A choice option lists its choices; any other option gives its needs text as it is.
  if (option.value != TValueKind::choice) return std::string(option.needs);
  // "a b c" as "a, b or c".
  std::string needs;
  std::string_view words = option.choices;
  while (!words.empty()) {
    // "male female" becomes "male or female" and "a b c" becomes "a, b or c": the last word is
    // joined by " or ", the others by ", ".
    const std::size_t end = std::min(words.find(' '), words.size());
    if (!needs.empty()) needs += end == words.size() ? " or " : ", ";
    needs += words.substr(0, end);
    // Moves past the blank, or to the end after the last word, which ends the loop.
    words.remove_prefix(std::min(end + 1, words.size()));
  }
  return needs;
}

namespace {

// The value given in argument itself, when argument is option with its value after "=" or, for a
// short name, right after it: "2" for --part in "--part=2", "8" for --jobs in "-j8".
std::optional<std::string_view> AttachedValue(std::string_view argument, const TOption& option) {
  // An option without a value never has one attached, so "--json=x" fits no row and is an unknown
  // option.
  if (option.value == TValueKind::none) return std::nullopt;
  // The long name must be followed by "=", so "--parts" is not taken as --part.
  if (argument.size() > option.name.size() &&
      argument.substr(0, option.name.size()) == option.name && argument[option.name.size()] == '=')
    return argument.substr(option.name.size() + 1);
  // A short name takes whatever follows it: "-j8" gives "8", and "-jx" is --jobs with the value
  // "x". Only rows with a value reach this, so "-hx" is not -h.
  if (!option.shortName.empty() && argument.size() > option.shortName.size() &&
      argument.substr(0, option.shortName.size()) == option.shortName)
    return argument.substr(option.shortName.size());
  return std::nullopt;
}

// The row of Options() that argument names; nullptr when none does.
// FindOption("-h")->name == "--help", FindOption("--part=2")->name == "--part".
const TOption* FindOption(std::string_view argument) {
  for (const TOption& option : Options()) {
    // A full name, a name with an attached value, or a short name alone; the first row in table
    // order that fits wins.
    if (argument == option.name || AttachedValue(argument, option)) return &option;
    if (!option.shortName.empty() && argument == option.shortName) return &option;
  }
  return nullptr;
}

// An option's names and value as the list of options shows them: "-h, --help", "--part N".
std::string OptionLabel(const TOption& option) {
  std::string label;
  // "-j, --jobs N" for --jobs and "--json" for --json.
  if (!option.shortName.empty()) label = std::string(option.shortName) + ", ";
  label += option.name;
  if (!option.argument.empty()) label += " " + std::string(option.argument);
  return label;
}

// How to call the tool and what its modes do, up to the names of the TSV columns.
constexpr std::string_view kUsageAndModes = R"(Usage: tovrand-lookup [--] TEXT...
  or:  tovrand-lookup --batch [OPTION...] [FILE...]
  or:  tovrand-lookup --history CODE...
  or:  tovrand-lookup --generate N [OPTION...]

With TEXTs: prints the lookup result for each TEXT, the region-table lines that
contain its first six characters (with those replaced by the whole TEXT), then
whether the TEXT is a valid identity number, then a not-found line when no
region line was listed. An empty line separates the blocks of several TEXTs.
Use -- before a TEXT that starts with '-'.

With --batch: checks every line of the FILEs (standard input when there is
none, or for '-') as one identity number and prints one record per line, in
order: tab-separated columns under a header line, or with --json one JSON
object per line. A line ends at LF; one CR before the LF is dropped; blanks are
kept. A UTF-8 byte-order mark at the start of an input is skipped.

)";

// What the fields of a record mean, and what --history does, after the names of the TSV columns.
constexpr std::string_view kFieldsAndHistory = R"(
  birth_day is the birth date as whole days since 1899-12-30 (1900-01-01 is 2);
  upgraded is the 18-character form of a 15-character number: 19 put before the
  year, the check character appended.

  In a TSV cell \\ \t \r \n and \xHH stand for a backslash, TAB, CR, LF and any
  other control or non-UTF-8 byte.

  An invalid line has a reason, the first that applies in this order: encoding
  (not valid UTF-8), length (not 15 or 18 characters), characters (a non-digit
  where a digit belongs, or a check character other than 0-9, X, x), date (no
  real calendar date), checksum (a wrong check character; expected_check then
  holds the right one). JSON has these keys only where they apply.
  region is the code's name in the 1998 table. region_at_birth is its name in
  the list in force at the birth month (from the history below); region_dated
  says how that name was found: at_birth, later (the code was made later: its
  first name after), earlier (the code had ended: its last name) or undated;
  region_now is its name in the current list. Each is empty (JSON null) when
  there is none.

With --history: prints every name that each CODE has had in the GB/T 2260 lists
from 1980-12 to 2026-04, one line each in time order: the code, the name, and
the first and last list with that name (YYYYMM, and current for a last list
that is the newest: 200112..current). A code known only without dates shows its
name and undated, a code in no list never listed. A CODE is six digits, or an
identity number of 15 or 18 characters, whose first six count.

With --generate: prints N valid 18-character test numbers, one a line. Each
number's region code was in force at its birth date by the lists of --history
(its region_dated is at_birth), and its check character is right. Every code
and birth date that the options allow is equally likely, so that a code weighs
as many days as it was in force; the three digits before the check character
are even for women and odd for men. The same --seed and options give the same
numbers on every machine; without --seed the seed is a random one, and without
an end date --born ends today, so give both for numbers that stay the same.

Options:
)";

// The exit statuses and the examples, after the options.
constexpr std::string_view kExitStatusAndExamples = R"(
Exit status: 0 all well; 1 a line or TEXT is not valid UTF-8; 2 wrong usage or
a FILE could not be read; 3 the output could not be written; 141 the output's
reader has gone (a closed pipe), said by no message. When several apply, the
highest is returned. With --history, as grep: 0 some CODE is listed, 1 none is,
2 a CODE is neither six digits nor a number; 3 and 141 as above. A region that
was in force at no birth date of --born is wrong usage (2) with --generate.

Examples:
  The region of one number, and whether it is valid:
    $ tovrand-lookup 11010119900307803X
  Every name the region code of a number has had:
    $ tovrand-lookup --history 22060219900307803X
  How many valid numbers come from each region:
    $ tovrand-lookup --batch --json numbers.txt |
    > jq -r 'select(.valid) | .region' | sort | uniq -c
  Ten numbers of women born in Beijing in the 1990s, the same ten on every run:
    $ tovrand-lookup --generate 10 --region 11 --born 1990-01-01..1999-12-31 \
    > --sex female --seed 7
  A big file checked on four cores, the records in input order:
    $ tovrand-lookup --batch --jobs 4 numbers.txt > records.tsv
  The same in parts by GNU parallel, which can send parts to other machines:
    $ parallel --pipepart -a numbers.txt --block 50M -k \
    > tovrand-lookup --batch --jobs 1 --part {#} > records.tsv
)";

}  // namespace

TCommandLine ParseCommandLine(const std::vector<std::string_view>& arguments) {
  using TAction = TCommandLine::TAction;
  TCommandLine command;
  // No arguments at all shows the usage, not an error.
  if (arguments.empty()) {
    command.action = TAction::showUsage;
    return command;
  }
  // Sets refuse with its message and returns a copy of command for the caller to return.
  const auto refuse = [&command](std::string error) {
    command.action = TAction::refuse;
    command.error = std::move(error);
    return command;
  };

  // For each mode: whether its option was given, and the first option of it that was.
  constexpr std::size_t kModes = static_cast<std::size_t>(TMode::generate) + 1;
  // Indexed by a TMode's value, so every TMode value must stay below generate's value plus one.
  bool chosen[kModes] = {};
  std::string_view firstOfMode[kModes] = {};
  // A reference, so the place where the loop stops becomes the command's first operand; the loop
  // starts from firstOperand's initial value.
  std::size_t& next = command.firstOperand;
  for (; next < arguments.size(); ++next) {
    const std::string_view argument = arguments[next];
    // "--" ends the options and is skipped itself; everything after it is an operand, even when it
    // starts with '-'.
    if (argument == "--") {
      ++next;
      break;
    }
    // The first argument that is not an option ends option reading, so an option placed after a
    // FILE or TEXT is read as one more operand.
    if (argument.size() < 2 || argument[0] != '-') break;  // a TEXT or FILE, "-" among them
    const TOption* const option = FindOption(argument);
    if (option == nullptr) return refuse("unknown option '" + std::string(argument) + "'");
    std::optional<std::string_view> value = AttachedValue(argument, *option);
    // A value that is not attached is taken from the next argument whatever it looks like: "--part
    // --json" gives --part the value "--json", which it refuses.
    if (!value && option->value != TValueKind::none && next + 1 < arguments.size())
      value = arguments[++next];
    // A value can be lacking only at the end of the arguments.
    if (option->value != TValueKind::none && !value) {
      return refuse(
          std::string(option->name) + " needs " +
          (option->missing.empty() ? ValueNeeded(*option) : std::string(option->missing)));
    }
    // A reader that fails with an error of its own, as ReadFields does, sets the message;
    // otherwise the message quotes the value. Every reader of an option without a value returns
    // true, so *value is always set when it is read below.
    if (option->read != nullptr && !option->read(value.value_or(""), command)) {
      if (!command.error.empty()) return refuse(std::move(command.error));
      return refuse(std::string(option->name) + " needs " + ValueNeeded(*option) + ", not '" +
                    std::string(*value) + "'");
    }
    // action stays refuse for every option except --help and --version, whose readers set it;
    // these return before any later option or mode conflict is looked at.
    if (command.action != TAction::refuse) return command;  // --help or --version
    const auto mode = static_cast<std::size_t>(option->mode);
    if (option->choosesMode) {
      // A mode chosen twice counts once; for the other options only the first name is kept, for
      // the message below.
      chosen[mode] = true;
    } else if (firstOfMode[mode].empty()) {
      firstOfMode[mode] = option->name;
    }
  }

  // An option needs its mode chosen; two modes do not go together. Both are said of the modes in
  // the order of their options, a later one before an earlier: "--history and --batch".
  for (const TOption& option : Options()) {
    if (!option.choosesMode) continue;
    const auto mode = static_cast<std::size_t>(option.mode);
    // "--json file" with no --batch gives "--json works only with --batch".
    if (!chosen[mode] && !firstOfMode[mode].empty())
      return refuse(std::string(firstOfMode[mode]) + " works only with " +
                    std::string(option.name));
  }
  std::string_view firstChosen;
  for (const TOption& option : Options()) {
    if (!option.choosesMode || !chosen[static_cast<std::size_t>(option.mode)]) continue;
    if (!firstChosen.empty()) {
      return refuse(std::string(option.name) + " and " + std::string(firstChosen) +
                    " do not go together");
    }
    firstChosen = option.name;
  }
  const bool batch = chosen[static_cast<std::size_t>(TMode::batch)];
  const bool history = chosen[static_cast<std::size_t>(TMode::history)];
  const bool generate = chosen[static_cast<std::size_t>(TMode::generate)];
  // --batch with --delimiter ';' but no --csv is refused; when both --delimiter and --column are
  // given, the message names --delimiter.
  if (batch && !command.batch.csv && (command.batchDelimiterGiven || !command.batch.column.empty()))
    return refuse(std::string(command.batchDelimiterGiven ? "--delimiter" : "--column") +
                  " works only with --csv");
  // Part 1 starts at the start of the input, so only later parts are refused with --csv.
  if (batch && command.batch.csv && command.batch.part > 1)
    return refuse("--csv does not go with --part: a part cut at line ends may cut a quoted cell");
  // arguments.size() - next is the number of FILEs; a later part takes one at most.
  if (batch && command.batch.part > 1 && arguments.size() - next > 1)
    return refuse("a part after the first takes one FILE at most");
  // At most one mode is chosen by now, so at most one mode branch applies; with no mode, the
  // operands are TEXTs to look up.
  if (generate) {
    if (next != arguments.size())
      return refuse("--generate takes no TEXT; a region goes with --region");
    command.action = TAction::generate;
  } else if (history) {
    // --history needs at least one CODE, while --batch with no FILE reads standard input, as the
    // usage text says.
    if (next == arguments.size()) return refuse("no CODE given");
    command.action = TAction::history;
  } else if (batch) {
    command.action = TAction::batch;
  } else if (next == arguments.size()) {
    return refuse("no TEXT given");
  } else {
    command.action = TAction::lookUp;
  }
  return command;
}

void AppendWrapped(std::string& out, std::string_view lead, std::string_view text,
                   std::size_t indent, std::size_t width) {
  // The first line starts with lead and each later one with indent blanks; words are split at
  // blanks, and runs of blanks collapse into one.
  std::string line(lead);
  bool lineHasWord = false;
  while (!text.empty()) {
    const std::size_t wordEnd = std::min(text.find(' '), text.size());
    const std::string_view word = text.substr(0, wordEnd);
    text.remove_prefix(std::min(wordEnd + 1, text.size()));
    // Empty words come from blanks in a row or at either end, and are skipped.
    if (word.empty()) continue;
    // A line is broken only once it holds a word, so a word longer than width, or one after a long
    // lead, stays on its line; width counts bytes, not screen columns.
    if (lineHasWord && line.size() + 1 + word.size() > width) {
      out += line + '\n';
      line.assign(indent, ' ');
      lineHasWord = false;
    }
    if (lineHasWord) line += ' ';
    line += word;
    lineHasWord = true;
  }
  // The last line always ends in LF, even when text was empty and the line holds only lead.
  out += line + '\n';
}

std::string OptionList(std::size_t width) {
  // The groups: each mode's options after the option that chooses it, then those of mode any.
  std::vector<const TOption*> listed;
  // Each chooser is followed by the other options of its mode in table order, and the rows of mode
  // any, such as --help and --version, come last.
  for (const TOption& chooser : Options()) {
    if (!chooser.choosesMode) continue;
    listed.push_back(&chooser);
    for (const TOption& option : Options()) {
      if (option.mode == chooser.mode && !option.choosesMode) listed.push_back(&option);
    }
  }
  for (const TOption& option : Options()) {
    if (option.mode == TMode::any) listed.push_back(&option);
  }

  std::size_t labelWidth = 0;
  for (const TOption* option : listed) {
    labelWidth = std::max(labelWidth, OptionLabel(*option).size());
  }
  // Two blanks before the names and at least two after them, where the help begins.
  const std::size_t helpColumn = 2 + labelWidth + 2;
  std::string list;
  for (const TOption* option : listed) {
    std::string lead = "  " + OptionLabel(*option);
    lead.resize(helpColumn, ' ');
    std::string help;
    // The help of an option of a mode starts "with --batch: " and the like; choosers and options
    // of mode any get no such prefix.
    if (!option->choosesMode && option->mode != TMode::any) {
      help += "with ";
      help += ModeOptionName(option->mode);
      help += ": ";
    }
    help += option->help;
    AppendWrapped(list, lead, help, helpColumn, width);
  }
  return list;
}

std::string HelpText() {
  std::string columns;
  // The TSV column names joined by blanks and ended by a period, wrapped under their lead with
  // later lines indented by 2.
  for (const std::string_view name : RecordFieldNames()) {
    if (!columns.empty()) columns += ' ';
    columns += name;
  }
  // The pieces in order: usage and modes, the column names, the meaning of the fields and
  // --history, the options, then exit statuses and examples.
  std::string help(kUsageAndModes);
  AppendWrapped(help, "  TSV columns: ", columns + '.', 2, kHelpWidth);
  help += kFieldsAndHistory;
  help += OptionList(kHelpWidth);
  help += kExitStatusAndExamples;
  return help;
}

}  // namespace cli
