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
  if (text.empty() || text[0] < '0' || text[0] > '9') return 0;
  const auto [stop, error] = std::from_chars(text.data(), end, number);
  return stop == end && error == std::errc() ? number : 0;
}

// The most threads --jobs takes.
constexpr std::uint64_t kMostJobs = 1024;

// What the value of an option of --generate must be, for a message: "male or female" for --sex.
std::string_view ValueNeeded(TOptionId id) {
  switch (id) {
    case TOptionId::generate: return "a count of numbers from 0 to 1000000000";
    case TOptionId::region:
      return "a region code of 6 digits, or its first 2 or 4 (a province or a prefecture)";
    case TOptionId::born: return "dates as YYYY-MM-DD: FROM..TO, FROM.., ..TO or one DATE";
    case TOptionId::sex: return "male or female";
    case TOptionId::seed: return "a whole number from 0 to 18446744073709551615";
    default: return {};
  }
}

// Reads value into the field of options that the option of --generate sets: false when the value
// is none that the option takes.
bool ReadGenerateOption(TOptionId id, std::string_view value, TGenerateOptions& options) {
  if (id == TOptionId::generate) {
    const auto count = CountOption(value);
    options.count = count.value_or(0);
    return count.has_value();
  }
  if (id == TOptionId::region) return (options.region = RegionOption(value)).has_value();
  if (id == TOptionId::sex) return (options.sex = SexOption(value)).has_value();
  if (id == TOptionId::seed) return (options.seed = SeedOption(value)).has_value();
  const auto born = BornOption(value);
  if (born) {
    options.bornFrom = born->from;
    options.bornTo = born->to;
  }
  return born.has_value();
}

// The value given in argument itself, when argument is option with its value after "=" or, for a
// short name, right after it: "2" for --part in "--part=2", "8" for --jobs in "-j8".
std::optional<std::string_view> AttachedValue(std::string_view argument, const TOption& option) {
  if (option.argument.empty()) return std::nullopt;
  if (argument.size() > option.name.size() &&
      argument.substr(0, option.name.size()) == option.name && argument[option.name.size()] == '=')
    return argument.substr(option.name.size() + 1);
  if (!option.shortName.empty() && argument.size() > option.shortName.size() &&
      argument.substr(0, option.shortName.size()) == option.shortName)
    return argument.substr(option.shortName.size());
  return std::nullopt;
}

// The row of kOptions that argument names; nullptr when none does.
// FindOption("-h")->id == TOptionId::help, FindOption("--part=2")->id == TOptionId::part.
const TOption* FindOption(std::string_view argument) {
  for (const TOption& option : kOptions) {
    if (argument == option.name || AttachedValue(argument, option)) return &option;
    if (!option.shortName.empty() && argument == option.shortName) return &option;
  }
  return nullptr;
}

// An option's names and value as the list of options shows them: "-h, --help", "--part N".
std::string OptionLabel(const TOption& option) {
  std::string label;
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
  The same in parts, one for each machine of a cluster (see --part):
    $ parallel --pipepart -a numbers.txt --block 50M -k -S host1,host2 \
    > tovrand-lookup --batch --part {#} > records.tsv
)";

}  // namespace

TCommandLine ParseCommandLine(const std::vector<std::string_view>& arguments) {
  using TAction = TCommandLine::TAction;
  TCommandLine command;
  if (arguments.empty()) {
    command.action = TAction::showUsage;
    return command;
  }
  const auto refuse = [&command](std::string error) {
    command.action = TAction::refuse;
    command.error = std::move(error);
    return command;
  };

  bool batch = false;
  bool history = false;
  bool generate = false;
  std::string_view batchOnlyOption;     // the first option given that needs --batch
  std::string_view generateOnlyOption;  // the first option given that needs --generate
  std::size_t& next = command.firstOperand;
  for (; next < arguments.size(); ++next) {
    const std::string_view argument = arguments[next];
    if (argument == "--") {
      ++next;
      break;
    }
    if (argument.size() < 2 || argument[0] != '-') break;  // a TEXT or FILE, "-" among them
    const TOption* const option = FindOption(argument);
    if (option == nullptr) return refuse("unknown option '" + std::string(argument) + "'");
    std::optional<std::string_view> value = AttachedValue(argument, *option);
    if (!value && !option->argument.empty() && next + 1 < arguments.size())
      value = arguments[++next];
    switch (option->id) {
      case TOptionId::help: command.action = TAction::showHelp; return command;
      case TOptionId::version: command.action = TAction::showVersion; return command;
      case TOptionId::batch: batch = true; continue;
      case TOptionId::history: history = true; continue;
      case TOptionId::json: command.batch.json = true; break;
      case TOptionId::noHeader: command.batch.header = false; break;
      case TOptionId::progress: command.batch.progress = true; break;
      case TOptionId::noProgress: command.batch.progress = false; break;
      case TOptionId::fields: {
        if (!value) return refuse("--fields needs a list of field names");
        TFieldListReading reading = ReadFieldList(*value);
        if (!reading.error.empty()) return refuse(std::move(reading.error));
        command.batch.fields = std::move(reading.fields);
        break;
      }
      case TOptionId::part:
        if (!value) return refuse("--part needs the number of the part");
        command.batch.part = WholeNumberFromOne(*value);
        if (command.batch.part == 0) {
          return refuse("--part needs a whole number from 1 on, not '" + std::string(*value) + "'");
        }
        break;
      case TOptionId::jobs: {
        if (!value) return refuse("--jobs needs the number of threads");
        const std::uint64_t jobs = WholeNumberFromOne(*value);
        if (jobs == 0 || jobs > kMostJobs) {
          return refuse("--jobs needs a whole number from 1 to " + std::to_string(kMostJobs) +
                        ", not '" + std::string(*value) + "'");
        }
        command.batch.jobs = static_cast<unsigned>(jobs);
        break;
      }
      case TOptionId::generate:
      case TOptionId::region:
      case TOptionId::born:
      case TOptionId::sex:
      case TOptionId::seed: {
        const std::string needs =
            std::string(option->name) + " needs " + std::string(ValueNeeded(option->id));
        if (!value) return refuse(needs);
        if (!ReadGenerateOption(option->id, *value, command.generate))
          return refuse(needs + ", not '" + std::string(*value) + "'");
        if (option->id == TOptionId::generate) {
          generate = true;
        } else if (generateOnlyOption.empty()) {
          generateOnlyOption = option->name;
        }
        continue;
      }
    }
    // The other options shape the batch run only.
    if (batchOnlyOption.empty()) batchOnlyOption = option->name;
  }

  if (!batch && !batchOnlyOption.empty())
    return refuse(std::string(batchOnlyOption) + " works only with --batch");
  if (!generate && !generateOnlyOption.empty())
    return refuse(std::string(generateOnlyOption) + " works only with --generate");
  if (history && batch) return refuse("--history and --batch do not go together");
  if (generate && (history || batch)) {
    return refuse(std::string("--generate and ") + (batch ? "--batch" : "--history") +
                  " do not go together");
  }
  if (batch && command.batch.part > 1 && arguments.size() - next > 1)
    return refuse("a part after the first takes one FILE at most");
  if (generate) {
    if (next != arguments.size())
      return refuse("--generate takes no TEXT; a region goes with --region");
    command.action = TAction::generate;
  } else if (history) {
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
  std::string line(lead);
  bool lineHasWord = false;
  while (!text.empty()) {
    const std::size_t wordEnd = std::min(text.find(' '), text.size());
    const std::string_view word = text.substr(0, wordEnd);
    text.remove_prefix(std::min(wordEnd + 1, text.size()));
    if (word.empty()) continue;
    if (lineHasWord && line.size() + 1 + word.size() > width) {
      out += line + '\n';
      line.assign(indent, ' ');
      lineHasWord = false;
    }
    if (lineHasWord) line += ' ';
    line += word;
    lineHasWord = true;
  }
  out += line + '\n';
}

std::string OptionList(std::size_t width) {
  std::size_t labelWidth = 0;
  for (const TOption& option : kOptions) {
    labelWidth = std::max(labelWidth, OptionLabel(option).size());
  }
  // Two blanks before the names and at least two after them, where the help begins.
  const std::size_t helpColumn = 2 + labelWidth + 2;
  std::string list;
  for (const TOption& option : kOptions) {
    std::string lead = "  " + OptionLabel(option);
    lead.resize(helpColumn, ' ');
    AppendWrapped(list, lead, option.help, helpColumn, width);
  }
  return list;
}

std::string HelpText() {
  std::string columns;
  for (const std::string_view name : RecordFieldNames()) {
    if (!columns.empty()) columns += ' ';
    columns += name;
  }
  std::string help(kUsageAndModes);
  AppendWrapped(help, "  TSV columns: ", columns + '.', 2, kHelpWidth);
  help += kFieldsAndHistory;
  help += OptionList(kHelpWidth);
  help += kExitStatusAndExamples;
  return help;
}

}  // namespace cli
