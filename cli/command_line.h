// What the command line asks of the tool, read without touching anything outside.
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
  TBatchOptions batch;           // for batch: what the options ask
  TGenerateOptions generate;     // for generate: what the options ask
  std::size_t firstOperand = 0;  // the index of the first TEXT, FILE or CODE
  std::string error;             // for refuse: what is wrong
};

// Reads the program's arguments after its name. Options come before the first TEXT or FILE;
// "--" ends them. ParseCommandLine({"--batch", "--json", "a.txt"}) gives the action batch, with
// batch.json and firstOperand 2.
TCommandLine ParseCommandLine(const std::vector<std::string_view>& arguments);

}  // namespace cli
