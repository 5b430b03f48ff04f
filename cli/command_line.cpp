#include "command_line.h"

#include <charconv>

namespace cli {
namespace {

// The number of a part given to --part: a whole number from 1 on, digits only; 0 when it is none.
// PartNumber("12") == 12, PartNumber("0") == 0, PartNumber("+1") == 0.
std::uint64_t PartNumber(std::string_view text) {
  std::uint64_t number = 0;
  const char* const end = text.data() + text.size();
  if (text.empty() || text[0] < '0' || text[0] > '9') return 0;
  const auto [stop, error] = std::from_chars(text.data(), end, number);
  return stop == end && error == std::errc() ? number : 0;
}

// An option of --generate that takes a value, and what its value must be.
struct TGenerateOption {
  std::string_view name;
  std::string_view needs;
};
constexpr TGenerateOption kGenerateOptions[] = {
    {"--generate", "a count of numbers from 0 to 1000000000"},
    {"--region", "a region code of 6 digits, or its first 2 or 4 (a province or a prefecture)"},
    {"--born", "dates as YYYY-MM-DD: FROM..TO, FROM.., ..TO or one DATE"},
    {"--sex", "male or female"},
    {"--seed", "a whole number from 0 to 18446744073709551615"},
};

// The option of kGenerateOptions that argument is, as "--name" or "--name=VALUE", or nothing.
const TGenerateOption* GenerateOptionOf(std::string_view argument) {
  const std::string_view name = argument.substr(0, argument.find('='));
  for (const TGenerateOption& option : kGenerateOptions) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

// Reads value into the field of options that the option named sets: false when the value is
// none that the option takes.
bool ReadGenerateOption(std::string_view name, std::string_view value, TGenerateOptions& options) {
  if (name == "--generate") {
    const auto count = CountOption(value);
    options.count = count.value_or(0);
    return count.has_value();
  }
  if (name == "--region") return (options.region = RegionOption(value)).has_value();
  if (name == "--sex") return (options.sex = SexOption(value)).has_value();
  if (name == "--seed") return (options.seed = SeedOption(value)).has_value();
  const auto born = BornOption(value);
  if (born) {
    options.bornFrom = born->from;
    options.bornTo = born->to;
  }
  return born.has_value();
}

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
    if (argument == "--help" || argument == "-h") {
      command.action = TAction::showHelp;
      return command;
    }
    if (argument == "--version" || argument == "-V") {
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
    if (const TGenerateOption* option = GenerateOptionOf(argument)) {
      const std::string_view name = option->name;
      std::string_view value = argument.substr(std::min(argument.size(), name.size() + 1));
      if (argument == name) {
        if (next + 1 == arguments.size())
          return refuse(std::string(name) + " needs " + std::string(option->needs));
        value = arguments[++next];
      }
      if (!ReadGenerateOption(name, value, command.generate)) {
        return refuse(std::string(name) + " needs " + std::string(option->needs) + ", not '" +
                      std::string(value) + "'");
      }
      if (name == "--generate") {
        generate = true;
      } else if (generateOnlyOption.empty()) {
        generateOnlyOption = name;
      }
      continue;
    }
    if (argument == "--json") {
      command.batch.json = true;
    } else if (argument == "--no-header") {
      command.batch.header = false;
    } else if (argument == "--progress" || argument == "--no-progress") {
      command.batch.progress = argument == "--progress";
    } else if (argument == "--part" || argument.substr(0, 7) == "--part=") {
      std::string_view number = argument.substr(std::min<std::size_t>(argument.size(), 7));
      if (argument == "--part") {
        if (next + 1 == arguments.size()) return refuse("--part needs the number of the part");
        number = arguments[++next];
      }
      command.batch.part = PartNumber(number);
      if (command.batch.part == 0) {
        return refuse("--part needs a whole number from 1 on, not '" + std::string(number) + "'");
      }
    } else if (argument.size() > 1 && argument[0] == '-') {
      return refuse("unknown option '" + std::string(argument) + "'");
    } else {
      break;
    }
    // The other options shape the batch run only.
    if (batchOnlyOption.empty()) batchOnlyOption = argument.substr(0, argument.find('='));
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

}  // namespace cli
