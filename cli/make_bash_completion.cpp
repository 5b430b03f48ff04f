// Writes the bash completion of tovrand-lookup, made from its table of options, to the file its
// one argument names: the options where an option may stand, the choices after an option that
// has them, nothing after another option that takes a value, and file names after the option of
// the mode whose operands are FILEs (--batch).
// Usage: make_bash_completion OUTPUT
#include <cstdio>
#include <string>
#include <string_view>

#include "command_line.h"

namespace {

// The script, its lists of options standing as @OPTIONS@, @VALUED@, @CHOICES@ and @FILES@.
constexpr std::string_view kScript =
    R"(# Bash completion for tovrand-lookup: its options, the choices of an option's value, and
# file names after @FILES@. Made from the tool's table of options when it is built.

_tovrand_lookup() {
  local current=${COMP_WORDS[COMP_CWORD]}
  local files="" options_ended="" i
  local options="@OPTIONS@"
  local valued="@VALUED@ "
  # The value of an option is no FILE: only the choices of an option can be offered.
  if [[ $COMP_CWORD -gt 1 ]]; then
    case ${COMP_WORDS[COMP_CWORD - 1]} in
@CHOICES@    esac
    [[ $valued == *" ${COMP_WORDS[COMP_CWORD - 1]} "* ]] && COMPREPLY=() && return
  fi
  for ((i = 1; i < COMP_CWORD; i++)); do
    case ${COMP_WORDS[i]} in
      @FILES@) files=1 ;;
      --) options_ended=1; break ;;
      -) options_ended=1 ;;
      -*) [[ $valued == *" ${COMP_WORDS[i]} "* ]] && ((i++)) ;;
      *) options_ended=1 ;;
    esac
  done

  COMPREPLY=()
  if [[ -z $options_ended && $current == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$options --" -- "$current")
  elif [[ -n $files ]]; then
    compopt -o filenames 2>/dev/null
    mapfile -t COMPREPLY < <(compgen -f -- "$current")
  fi
}
complete -F _tovrand_lookup tovrand-lookup
)";

// Replaces every placeholder in text by its value.
void Replace(std::string& text, std::string_view placeholder, const std::string& value) {
  for (std::size_t at = text.find(placeholder); at != std::string::npos;
       at = text.find(placeholder, at + value.size())) {
    text.replace(at, placeholder.size(), value);
  }
}

// The script with the options of the table.
std::string BashCompletion() {
  std::string options;  // the long names, which are offered
  std::string valued;   // every name of an option that takes a value, each after a blank
  std::string choices;  // a case of the option before the word, for each option with choices
  for (const cli::TOption& option : cli::Options()) {
    options += (options.empty() ? "" : " ") + std::string(option.name);
    if (option.value == cli::TValueKind::none) continue;
    valued += " " + std::string(option.name);
    if (!option.shortName.empty()) valued += " " + std::string(option.shortName);
    if (option.value != cli::TValueKind::choice) continue;
    choices += "      " + std::string(option.name) + ") mapfile -t COMPREPLY < <(compgen -W \"" +
               std::string(option.choices) + "\" -- \"$current\"); return ;;\n";
  }
  std::string script(kScript);
  Replace(script, "@OPTIONS@", options);
  Replace(script, "@VALUED@", valued);
  Replace(script, "@CHOICES@", choices);
  Replace(script, "@FILES@", std::string(cli::ModeOptionName(cli::TMode::batch)));
  return script;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: make_bash_completion OUTPUT\n", stderr);
    return 2;
  }
  const std::string script = BashCompletion();
  std::FILE* const out = std::fopen(argv[1], "wb");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  const bool written = std::fwrite(script.data(), 1, script.size(), out) == script.size();
  if (std::fclose(out) != 0 || !written) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
