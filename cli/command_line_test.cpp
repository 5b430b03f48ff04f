#include "command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using TAction = cli::TCommandLine::TAction;

struct Case {
  std::vector<std::string_view> arguments;
  TAction action;
  std::size_t firstOperand;
  std::string error;
};

const Case kCases[] = {
    {{}, TAction::showUsage, 0, ""},
    {{"110101"}, TAction::lookUp, 0, ""},
    {{"--", "-1"}, TAction::lookUp, 1, ""},
    {{"-"}, TAction::lookUp, 0, ""},  // "-" is a TEXT, not an option
    {{"--"}, TAction::refuse, 1, "no TEXT given"},
    {{"--help", "--frobnicate"}, TAction::showHelp, 0, ""},
    {{"-h"}, TAction::showHelp, 0, ""},
    {{"--version"}, TAction::showVersion, 0, ""},
    {{"--frobnicate", "--help"}, TAction::refuse, 0, "unknown option '--frobnicate'"},
    {{"--json", "x"}, TAction::refuse, 1, "--json works only with --batch"},
    {{"--no-progress", "--no-header"}, TAction::refuse, 2, "--no-progress works only with --batch"},
    {{"--batch"}, TAction::batch, 1, ""},
    {{"--json", "--batch", "a", "--json"}, TAction::batch, 2, ""},  // options end at the first FILE
    {{"--batch", "--", "--json"}, TAction::batch, 2, ""},
    {{"--batch", "-x"}, TAction::refuse, 1, "unknown option '-x'"},
    {{"--history", "110101", "220602"}, TAction::history, 1, ""},
    {{"--history", "--", "110101"}, TAction::history, 2, ""},
    {{"--history"}, TAction::refuse, 1, "no CODE given"},
    {{"--history", "--batch", "a"}, TAction::refuse, 2, "--history and --batch do not go together"},
    {{"--history", "--json", "110101"}, TAction::refuse, 2, "--json works only with --batch"},
};

TEST(ParseCommandLine, ActionsOperandsAndErrors) {
  for (const Case& c : kCases) {
    const std::string shown = testing::PrintToString(c.arguments);
    const cli::TCommandLine command = cli::ParseCommandLine(c.arguments);
    EXPECT_EQ(command.action, c.action) << shown;
    EXPECT_EQ(command.error, c.error) << shown;
    if (c.action == TAction::lookUp || c.action == TAction::batch) {
      EXPECT_EQ(command.firstOperand, c.firstOperand) << shown;
    }
  }
}

TEST(ParseCommandLine, BatchOptions) {
  cli::TCommandLine command = cli::ParseCommandLine({"--batch", "a.txt"});
  EXPECT_FALSE(command.batch.json);
  EXPECT_TRUE(command.batch.header);
  EXPECT_FALSE(command.batch.progress.has_value());

  command = cli::ParseCommandLine({"--json", "--no-header", "--progress", "--batch"});
  EXPECT_TRUE(command.batch.json);
  EXPECT_FALSE(command.batch.header);
  EXPECT_EQ(command.batch.progress, true);

  command = cli::ParseCommandLine({"--batch", "--progress", "--no-progress"});  // the last counts
  EXPECT_EQ(command.batch.progress, false);
}

}  // namespace
