#include "command_line.h"

namespace cli {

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
  std::string_view batchOnlyOption;  // the first option given that needs --batch
  std::size_t& next = command.firstOperand;
  for (; next < arguments.size(); ++next) {
    const std::string_view argument = arguments[next];
    if (argument == "--") {
      ++next;
      break;
    }
    if (argument == "--help" || argument == "-h") {
      command.action = TAction::showHelp;
      return command;
    }
    if (argument == "--version") {
      command.action = TAction::showVersion;
      return command;
    }
    if (argument == "--batch") {
      batch = true;
      continue;
    }
    if (argument == "--history") {
      history = true;
      continue;
    }
    if (argument == "--json") {
      command.batch.json = true;
    } else if (argument == "--no-header") {
      command.batch.header = false;
    } else if (argument == "--progress" || argument == "--no-progress") {
      command.batch.progress = argument == "--progress";
    } else if (argument.size() > 1 && argument[0] == '-') {
      return refuse("unknown option '" + std::string(argument) + "'");
    } else {
      break;
    }
    // The other options shape the batch run only.
    if (batchOnlyOption.empty()) batchOnlyOption = argument;
  }

  if (!batch && !batchOnlyOption.empty())
    return refuse(std::string(batchOnlyOption) + " works only with --batch");
  if (history && batch) return refuse("--history and --batch do not go together");
  if (history) {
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

}  // namespace cli
