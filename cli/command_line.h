// What the command line asks of the tool, read without touching anything outside, and the help
// that says how to ask it. Each option is defined once, as a row of Options(): the parser, its
// messages and
// --help read it there, the manual page through --help, and the bash completion is made from it
// when the tool is built (make_bash_completion.cpp).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "batch_run.h"
#include "generate.h"

namespace cli {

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
  TBatchOptions batch;               // for batch: what the options ask
  bool batchDelimiterGiven = false;  // for batch: --delimiter was given
  TGenerateOptions generate;         // for generate: what the options ask
  std::size_t firstOperand = 0;      // the index of the first TEXT, FILE or CODE
  std::string error;                 // for refuse: what is wrong
};

// The mode of the tool that an option belongs to. The batch, the history and the generator are
// each chosen by an option of their own (--batch, --history, --generate); a lookup of TEXTs is what
// the tool does without one, and has no options of its own. Options of every mode (--help) have
// the mode any.
enum class TMode { any, batch, history, generate };

// What an option takes after it, as the parser and the bash completion read it.
enum class TValueKind {
  none,    // nothing: a switch, --json
  text,    // a text of the form that its argument names, which its reader checks: --part N
  choice,  // one of the words of its choices: --sex male
};

// Puts an option's value into the command line: false when the value is none that the option
// takes. A switch gets an empty value. Where the reader knows more than the option's needs say
// (the list of --fields), it sets command.error to the message.
using TOptionReader = bool (*)(std::string_view value, TCommandLine& command);

// One option: how it is written, the mode it belongs to, its value, and what --help says of it.
struct TOption {
  std::string_view name;       // "--part"
  std::string_view shortName;  // "-h"; empty when it has none
  TMode mode;
  bool choosesMode;  // the option that chooses its mode: --batch
  TValueKind value;
  std::string_view argument;  // the value as --help names it, "N"; empty when none
  std::string_view choices;   // for a choice: its words, in order, separated by blanks
  std::string_view needs;     // what a text value must be, for messages: "a whole number from 1
                              // on"; the choices of a choice say it themselves
  std::string_view missing;   // what a missing value is said to be, when not needs
  std::string_view help;      // one paragraph, which --help wraps to its width; an option of a
                              // mode that another option chooses gets "with --batch: " before it
  TOptionReader read;         // nullptr for an option that only chooses its mode
};

// Every option, in the order --help lists them within their mode's group: the groups go in the
// order of the options that choose their modes, and those of mode any come last. An option that
// takes a value has it as the next argument or after "=", or right after a short name: "--part 2",
// "--part=2", "-j 8" or "-j8".
const std::vector<TOption>& Options();

// The option that chooses mode: "--batch" for TMode::batch; empty for TMode::any.
std::string_view ModeOptionName(TMode mode);

// What an option's value needs to be, as the messages say: its needs, or its choices as
// "male or female".
std::string ValueNeeded(const TOption& option);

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

// The list of options that --help prints, grouped by mode as Options() says: the names and the
// value in one column, the help wrapped beside it. Starts "  --batch        check lines of".
std::string OptionList(std::size_t width);

// What --help prints: how to call the tool, what each mode does, the options, the exit statuses
// and examples, in lines of at most kHelpWidth characters.
std::string HelpText();

}  // namespace cli
