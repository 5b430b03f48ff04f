/*
 * Checks ParseCommandLine against a table of command lines, then walks every row of Options() to
 * prove that it parses in each of its spellings, needs the option that chooses its mode, takes
 * exactly its choice words and shares no name with another row. The HelpText tests read the help
 * back line by line to find every option with its help, each mode's options grouped after their
 * chooser, and each line within kHelpWidth. The AppendWrapped cases pin down how the width counts
 * the lead and how a long word breaks. SpellingsOf and ModeOptionWithValue build arguments for the
 * Options tests from the rows themselves, so a new row is tested without a new case.
 */
#include "command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

using TAction = cli::TCommandLine::TAction;

// One command line and what ParseCommandLine must give for it; an error of "" means the line is
// accepted.
struct Case {
  std::vector<std::string_view> arguments;
  TAction action;
  std::size_t firstOperand;
  std::string error;
};

// Order matters in several rows: "--help" before an unknown option wins, while an unknown option
// before "--help" refuses; an option after the first FILE is a FILE, so the second "--json" below
// is not read. Out-of-range numbers include one of 20 digits, which the reader refuses instead of
// wrapping.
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
    {{"--batch", "--jobs"}, TAction::refuse, 1, "--jobs needs the number of threads"},
    {{"--batch", "-j", "0"},
     TAction::refuse,
     2,
     "--jobs needs a whole number from 1 to 1024, not '0'"},
    {{"--batch", "--jobs=1025"},
     TAction::refuse,
     1,
     "--jobs needs a whole number from 1 to 1024, not '1025'"},
    {{"-j", "2", "a"}, TAction::refuse, 2, "--jobs works only with --batch"},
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

// firstOperand is compared only for lookUp and batch, so the number a row gives for another action
// is not checked.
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

// Options may come before or after --batch. progress stays unset unless --progress or
// --no-progress is given, and part defaults to 1.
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

  EXPECT_EQ(cli::ParseCommandLine({"--batch"}).batch.jobs, 0u);  // every core, by the tool's count
  EXPECT_EQ(cli::ParseCommandLine({"--batch", "-j", "8"}).batch.jobs, 8u);
  EXPECT_EQ(cli::ParseCommandLine({"--batch", "--jobs=1024"}).batch.jobs, 1024u);
}

// The delimiter is a comma and the column empty unless the options say otherwise.
TEST(ParseCommandLine, CsvOptions) {
  cli::TCommandLine command = cli::ParseCommandLine({"--batch", "--csv", "a.csv"});
  EXPECT_TRUE(command.batch.csv);
  EXPECT_EQ(command.batch.delimiter, ',');
  EXPECT_EQ(command.batch.column, "");
  command = cli::ParseCommandLine({"--batch", "--csv", "--column", "id card", "--delimiter=;"});
  EXPECT_EQ(command.batch.column, "id card");
  EXPECT_EQ(command.batch.delimiter, ';');

  // Only whether a refused delimiter sets some error is checked, not its message.
  struct TDelimiter {
    std::string_view value;
    char delimiter;  // 0: refused
  };
  // Taken: the word tab in either case, a literal tab, "|". Refused: a quote, an LF, two
  // characters, nothing, and a value of two bytes, so a delimiter is one byte.
  for (const TDelimiter& c : {TDelimiter{"tab", '\t'},
                              {"TAB", '\t'},
                              {"\t", '\t'},
                              {"|", '|'},
                              {"\"", 0},
                              {"\n", 0},
                              {";;", 0},
                              {"", 0},
                              {"\xC2\xA7", 0}}) {
    command = cli::ParseCommandLine({"--batch", "--csv", "--delimiter", c.value});
    if (c.delimiter == 0) {
      EXPECT_NE(command.error, "") << c.value;
    } else {
      EXPECT_EQ(command.batch.delimiter, c.delimiter) << c.value;
    }
  }
  // Checked apart from the table because the message is longer than the CSV options it concerns.
  EXPECT_EQ(cli::ParseCommandLine({"--batch", "--csv", "--part", "2"}).error,
            "--csv does not go with --part: a part cut at line ends may cut a quoted cell");
}

// With no option but the count, every optional field of TGenerateOptions stays unset.
TEST(ParseCommandLine, GenerateOptions) {
  cli::TCommandLine command = cli::ParseCommandLine({"--generate", "12"});
  EXPECT_EQ(command.generate.count, 12u);
  EXPECT_FALSE(command.generate.region.has_value());
  EXPECT_FALSE(command.generate.bornFrom.has_value());
  EXPECT_FALSE(command.generate.bornTo.has_value());
  EXPECT_FALSE(command.generate.sex.has_value());
  EXPECT_FALSE(command.generate.seed.has_value());

  // The options of --generate may come before it. "1101" gives the code 110100 with 4 digits: the
  // given digits padded with zeros to six. The TO date is accepted here without dashes, and the
  // largest 64-bit seed is taken.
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

namespace {

// A value that the option takes: its first choice, a field list for --fields, one of its values
// for an option of --generate whose values are no numbers, a number for the others.
std::string GoodValueOf(const cli::TOption& option) {
  // The first word of the choices; when there is only one, find gives npos and substr takes the
  // whole string.
  if (option.value == cli::TValueKind::choice)
    return std::string(option.choices.substr(0, option.choices.find(' ')));
  // A value that --fields is expected to accept, so that an error here comes from the parser and
  // not from the value.
  if (option.name == "--fields") return "valid";
  if (option.name == "--region") return "11";
  if (option.name == "--born") return "2000-01-01..";
  return "2";
}

// The spellings of an option with its value, as a user may type them: {"--part", "2"},
// {"--part=2"}, {"-h"}, {"-j", "2"}, {"-j2"}.
std::vector<std::vector<std::string>> SpellingsOf(const cli::TOption& option) {
  // A row with an argument gets two spellings per name: apart, and joined with "=" for the long
  // name or directly for the short one. --jobs with -j gives {"--jobs","2"}, {"--jobs=2"},
  // {"-j","2"}, {"-j2"}.
  const std::string value = GoodValueOf(option);
  std::vector<std::string> names = {std::string(option.name)};
  if (!option.shortName.empty()) names.emplace_back(option.shortName);
  std::vector<std::vector<std::string>> spellings;
  for (const std::string& name : names) {
    if (option.argument.empty()) {
      spellings.push_back({name});
    } else {
      spellings.push_back({name, value});
      spellings.push_back({name == option.name ? name + "=" + value : name + value});
    }
  }
  return spellings;
}

// Each spelling is followed by "110101" as an operand. Only "unknown option" and "needs" errors
// fail the test; "works only with" is expected here, as no chooser is given.
TEST(Options, EveryRowParsesWithItsValue) {
  for (const cli::TOption& option : cli::Options()) {
    for (const std::vector<std::string>& spelling : SpellingsOf(option)) {
      std::vector<std::string_view> arguments(spelling.begin(), spelling.end());
      arguments.push_back("110101");
      const cli::TCommandLine command = cli::ParseCommandLine(arguments);
      const std::string shown = testing::PrintToString(arguments);
      EXPECT_EQ(command.error.find("unknown option"), std::string::npos) << shown;
      EXPECT_EQ(command.error.find("needs"), std::string::npos) << shown;
      // Where the options end: after the option and its value, unless it ends the reading.
      if (command.action != TAction::showHelp && command.action != TAction::showVersion) {
        // The operand sits right after the spelling, so its index is the spelling's length: 2 for
        // {"--part","2"}, 1 for {"--part=2"}.
        EXPECT_EQ(command.firstOperand, spelling.size()) << shown;
      }
    }
  }
}

// The option that chooses mode, with its value: {"--batch"}, {"--generate", "2"}.
std::vector<std::string> ModeOptionWithValue(cli::TMode mode) {
  // The first spelling of the row that chooses the mode; an empty vector when no row chooses it.
  for (const cli::TOption& option : cli::Options()) {
    if (option.mode == mode && option.choosesMode) return SpellingsOf(option).front();
  }
  return {};
}

// Alone, an option of a mode must be refused with its chooser's name; put after the chooser, the
// same command line must be accepted.
TEST(Options, AnOptionOfAModeWorksOnlyWithTheOptionThatChoosesIt) {
  for (const cli::TOption& option : cli::Options()) {
    if (option.mode == cli::TMode::any || option.choosesMode) continue;
    const std::vector<std::string> spelling = SpellingsOf(option).front();
    std::vector<std::string_view> arguments(spelling.begin(), spelling.end());
    arguments.push_back("110101");
    // Copied into a string, as it is compared with a built message.
    const std::string modeOption(cli::ModeOptionName(option.mode));
    EXPECT_EQ(cli::ParseCommandLine(arguments).error,
              std::string(option.name) + " works only with " + modeOption);

    const std::vector<std::string> chooser = ModeOptionWithValue(option.mode);
    // The chooser goes first, so the option follows it and the operand stays last.
    arguments.insert(arguments.begin(), chooser.begin(), chooser.end());
    // --generate refuses any TEXT ("--generate takes no TEXT"), so the trailing "110101" is
    // dropped.
    if (option.mode == cli::TMode::generate) arguments.pop_back();  // it takes no TEXT
    // An option of a form of the batch's input needs that form's option too.
    if (cli::ParseCommandLine(arguments).error ==
        std::string(option.name) + " works only with --csv")
      arguments.insert(arguments.begin() + 1, "--csv");
    const cli::TCommandLine command = cli::ParseCommandLine(arguments);
    EXPECT_EQ(command.error, "") << testing::PrintToString(arguments);
  }
}

// For an option of mode any the chooser is empty and the choice goes alone.
TEST(Options, AChoiceTakesEachOfItsWordsAndNoOther) {
  for (const cli::TOption& option : cli::Options()) {
    if (option.value != cli::TValueKind::choice) continue;
    std::vector<std::string> chooser = ModeOptionWithValue(option.mode);
    std::istringstream words{std::string(option.choices)};
    for (std::string word; words >> word;) {
      std::vector<std::string_view> arguments(chooser.begin(), chooser.end());
      // The "=" spelling keeps the word in one argument, so "male" and "malex" are tried the same
      // way.
      const std::string spelling = std::string(option.name) + "=" + word;
      arguments.push_back(spelling);
      EXPECT_EQ(cli::ParseCommandLine(arguments).error, "") << spelling;
      const std::string unknown = spelling + "x";
      arguments.back() = unknown;
      // "--sex=femalex" must give "--sex needs male or female, not 'femalex'", the same text
      // ValueNeeded builds.
      EXPECT_EQ(cli::ParseCommandLine(arguments).error, std::string(option.name) + " needs " +
                                                            cli::ValueNeeded(option) + ", not '" +
                                                            word + "x'");
    }
  }
}

// Each pair is visited twice, once in each order; the short names are compared only when a has
// one, so any number of rows may have none.
TEST(Options, NoTwoRowsShareANameAndEachModeHasOneChooser) {
  for (const cli::TOption& a : cli::Options()) {
    if (a.mode != cli::TMode::any) {
      EXPECT_FALSE(cli::ModeOptionName(a.mode).empty()) << a.name;
    }
    // A switch has no argument to show in --help, and a valued option must name one.
    EXPECT_EQ(a.value == cli::TValueKind::none, a.argument.empty()) << a.name;
    EXPECT_EQ(a.value == cli::TValueKind::choice, !a.choices.empty()) << a.name;
    for (const cli::TOption& b : cli::Options()) {
      if (&a == &b) continue;
      EXPECT_NE(a.name, b.name);
      if (a.choosesMode && b.choosesMode) {
        EXPECT_NE(a.mode, b.mode) << a.name << " " << b.name;
      }
      if (!a.shortName.empty()) {
        EXPECT_NE(a.shortName, b.shortName) << a.name << " " << b.name;
      }
    }
  }
}

// The lines of text, without their LFs.
std::vector<std::string> LinesOf(const std::string& text) {
  // An LF at the end gives no empty last line, but an empty line between two LFs is kept:
  // "a\n\nb\n" gives {"a", "", "b"}.
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// The words of text, each after one blank: Words(" a  b") == " a b".
std::string Words(std::string_view text) {
  // Lets two texts compare equal however their blanks and line breaks fall, as where --help wraps
  // its text is of no concern here.
  std::string words;
  std::istringstream in{std::string(text)};
  for (std::string word; in >> word;) words += " " + word;
  return words;
}

TEST(HelpText, ListsEveryOptionWithItsHelp) {
  const std::vector<std::string> lines = LinesOf(cli::HelpText());
  for (const cli::TOption& option : cli::Options()) {
    // Built as --help writes a row: "  --part N  ", or "  -h, --help  " with a short name.
    std::string label = "  ";
    if (!option.shortName.empty()) label += std::string(option.shortName) + ", ";
    label += option.name;
    if (!option.argument.empty()) label += " " + std::string(option.argument);
    label += "  ";
    // The option's line, and the deeper indented lines that go on with its help.
    auto line = std::find_if(lines.begin(), lines.end(),
                             [&](const std::string& l) { return l.rfind(label, 0) == 0; });
    // rfind(label, 0) == 0 is a prefix test, so the row's line must start with the label.
    ASSERT_NE(line, lines.end()) << "--help does not list " << label;
    // The help's later lines start with three blanks or more, deeper than the two that start the
    // next option's line, which ends the loop.
    std::string help = line->substr(label.size());
    while (++line != lines.end() && line->rfind("   ", 0) == 0) help += " " + *line;
    // An option of a mode that another option chooses says so first: "with --batch: ...".
    std::string said = std::string(option.help);
    // The prefix that --help adds to an option of a mode another option chooses.
    if (option.mode != cli::TMode::any && !option.choosesMode)
      said = "with " + std::string(cli::ModeOptionName(option.mode)) + ": " + said;
    EXPECT_EQ(Words(help), Words(said)) << label;
  }
}

TEST(HelpText, ListsEachModesOptionsAfterTheOptionThatChoosesIt) {
  // The list alone, so lines of the other parts of the help are not read as options.
  const std::string list = cli::OptionList(cli::kHelpWidth);
  std::string_view previousMode;  // the option that chose the mode of the option listed last
  std::vector<std::string_view> modesListed;
  for (const std::string& line : LinesOf(list)) {
    // Only an option's first line starts with "  -"; its help's later lines have a blank as third
    // character.
    if (line.rfind("  -", 0) != 0) continue;
    const std::size_t nameStart = line.find("--");
    // The long name: from the first "--" to the blank after it, so "  -j, --jobs N  ..." gives
    // "--jobs".
    const std::string name = line.substr(nameStart, line.find(' ', nameStart) - nameStart);
    for (const cli::TOption& option : cli::Options()) {
      if (option.name != name) continue;
      const std::string_view mode = cli::ModeOptionName(option.mode);
      // A change of mode starts a group; it must be a mode not seen before and start with its
      // chooser, or be the group of any, which has none.
      if (mode != previousMode) {
        EXPECT_EQ(std::count(modesListed.begin(), modesListed.end(), mode), 0)
            << name << " is listed apart from the other options of its mode";
        EXPECT_TRUE(option.choosesMode || option.mode == cli::TMode::any) << name;
        modesListed.push_back(mode);
        previousMode = mode;
      }
    }
  }
  // ModeOptionName gives "" for any, so the last group must be that one.
  EXPECT_EQ(modesListed.back(), "") << "the options of any mode come last";
}

// A line is checked for trailing blanks only when not empty, as blank lines separate parts of the
// help.
TEST(HelpText, EveryLineFitsAnEightyColumnTerminal) {
  const std::string help = cli::HelpText();
  EXPECT_EQ(help.back(), '\n');
  for (const std::string& line : LinesOf(help)) {
    EXPECT_LE(line.size(), cli::kHelpWidth) << line;
    EXPECT_EQ(line.find_first_of("\t\r"), std::string::npos) << line;
    if (!line.empty()) {
      EXPECT_NE(line.back(), ' ') << line;
    }
  }
}

// Each case is appended after "before|", to show that AppendWrapped appends and leaves what out
// held.
TEST(AppendWrapped, BreaksAtBlanksWithinTheWidth) {
  const struct {
    std::string_view lead, text;
    std::size_t indent, width;
    std::string wrapped;
  } cases[] = {
      {"  -h  ", "show it all", 4, 10, "  -h  show\n    it all\n"},
      {"  -h  ", "show it all", 4, 17, "  -h  show it all\n"},
      {"  -h  ", "show it all", 4, 16, "  -h  show it\n    all\n"},
      {"", "a  b", 0, 3, "a b\n"},  // blanks in a row count as one
      {"> ", "averyverylongword and", 2, 8, "> averyverylongword\n  and\n"},
      {"lead", "", 2, 8, "lead\n"},
  };
  // The text and width are printed on a failure, as the lead and indent repeat across cases.
  for (const auto& c : cases) {
    std::string out = "before|";
    cli::AppendWrapped(out, c.lead, c.text, c.indent, c.width);
    EXPECT_EQ(out, "before|" + c.wrapped) << c.text << " " << c.width;
  }
}

}  // namespace
