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
    {{"-V"}, TAction::showVersion, 0, ""},
    {{"--part", "2", "x"}, TAction::refuse, 2, "--part works only with --batch"},
    {{"--batch", "--part"}, TAction::refuse, 1, "--part needs the number of the part"},
    {{"--batch", "--part", "0"},
     TAction::refuse,
     2,
     "--part needs a whole number from 1 on, not '0'"},
    {{"--batch", "--part=-1"},
     TAction::refuse,
     1,
     "--part needs a whole number from 1 on, not '-1'"},
    {{"--batch", "--part", "2x"},
     TAction::refuse,
     2,
     "--part needs a whole number from 1 on, not '2x'"},
    {{"--batch", "--part", "99999999999999999999"},
     TAction::refuse,
     2,
     "--part needs a whole number from 1 on, not '99999999999999999999'"},
    {{"--batch", "--part", "2", "a", "b"},
     TAction::refuse,
     3,
     "a part after the first takes one FILE at most"},
    {{"--batch", "--part", "1", "a", "b"}, TAction::batch, 3, ""},
    {{"--batch", "--part=2", "a"}, TAction::batch, 2, ""},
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
    {{"--generate", "5"}, TAction::generate, 2, ""},
    {{"--region=11", "--generate=0", "--born", "..1990-01-01", "--sex", "male", "--seed", "1"},
     TAction::generate,
     8,
     ""},
    {{"--generate"},
     TAction::refuse,
     1,
     "--generate needs a count of numbers from 0 to 1000000000"},
    {{"--generate", "-1"},
     TAction::refuse,
     1,
     "--generate needs a count of numbers from 0 to 1000000000, not '-1'"},
    {{"--generate", "5", "--region", "11010"},
     TAction::refuse,
     3,
     "--region needs a region code of 6 digits, or its first 2 or 4 (a province or a "
     "prefecture), not '11010'"},
    {{"--generate", "5", "--born=1990-02-30.."},
     TAction::refuse,
     2,
     "--born needs dates as YYYY-MM-DD: FROM..TO, FROM.., ..TO or one DATE, not "
     "'1990-02-30..'"},
    {{"--generate", "5", "--sex", "f"}, TAction::refuse, 3, "--sex needs male or female, not 'f'"},
    {{"--generate", "5", "--seed"},
     TAction::refuse,
     3,
     "--seed needs a whole number from 0 to 18446744073709551615"},
    {{"--sex", "male", "110101"}, TAction::refuse, 2, "--sex works only with --generate"},
    {{"--batch", "--seed", "1"}, TAction::refuse, 3, "--seed works only with --generate"},
    {{"--generate", "5", "--batch"},
     TAction::refuse,
     3,
     "--generate and --batch do not go together"},
    {{"--history", "--generate", "5", "110101"},
     TAction::refuse,
     3,
     "--generate and --history do not go together"},
    {{"--generate", "5", "--json"}, TAction::refuse, 3, "--json works only with --batch"},
    {{"--generate", "5", "110101"},
     TAction::refuse,
     2,
     "--generate takes no TEXT; a region goes with --region"},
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

  EXPECT_EQ(cli::ParseCommandLine({"--batch"}).batch.part, 1u);
  EXPECT_EQ(cli::ParseCommandLine({"--batch", "--part", "12"}).batch.part, 12u);
  EXPECT_EQ(cli::ParseCommandLine({"--part=3", "--batch"}).batch.part, 3u);
}

TEST(ParseCommandLine, GenerateOptions) {
  cli::TCommandLine command = cli::ParseCommandLine({"--generate", "12"});
  EXPECT_EQ(command.generate.count, 12u);
  EXPECT_FALSE(command.generate.region.has_value());
  EXPECT_FALSE(command.generate.bornFrom.has_value());
  EXPECT_FALSE(command.generate.bornTo.has_value());
  EXPECT_FALSE(command.generate.sex.has_value());
  EXPECT_FALSE(command.generate.seed.has_value());

  command = cli::ParseCommandLine({"--seed=18446744073709551615", "--region", "1101", "--born",
                                   "1990-01-01..19991231", "--sex=female", "--generate", "3"});
  EXPECT_EQ(command.action, TAction::generate);
  EXPECT_EQ(command.generate.count, 3u);
  ASSERT_TRUE(command.generate.region.has_value());
  EXPECT_EQ(command.generate.region->code, 110100u);
  EXPECT_EQ(command.generate.region->digits, 4);
  EXPECT_EQ(command.generate.bornFrom, ascidnum::DaysSince18991230(1990, 1, 1));
  EXPECT_EQ(command.generate.bornTo, ascidnum::DaysSince18991230(1999, 12, 31));
  EXPECT_EQ(command.generate.sex, ascidnum::TSex::sexFemale);
  EXPECT_EQ(command.generate.seed, 18446744073709551615u);
}

}  // namespace
