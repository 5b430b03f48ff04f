/*
 * Starts test child processes with posix_spawnp, waits for them, and reads their /proc entries.
 * StartProcess redirects up to three standard streams and gives the child this process's
 * environment merged with extra variables. StartProcessIntoFile builds on it with /dev/null as
 * input and a truncated file for output and errors. The /proc readers can see the child only while
 * its entry exists, which means before WaitForExit reaps it.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

extern char** environ;

namespace {

// The name part of "NAME=value".
std::string VariableName(const std::string& variable) {
  return variable.substr(0, variable.find('='));
}

// This process's environment with VARIABLES put in place of the inherited ones of the same name;
// of two VARIABLES with one name, the later counts.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& variables) {
  const auto isSetIn = [](auto first, auto last, const std::string& name) {
    return std::any_of(first, last,
                       [&](const std::string& variable) { return VariableName(variable) == name; });
  };
  std::vector<std::string> environment;
  // An inherited variable is dropped when any extra variable has its name.
  for (char** inherited = environ; *inherited; ++inherited) {
    if (!isSetIn(variables.begin(), variables.end(), VariableName(*inherited)))
      environment.emplace_back(*inherited);
  }
  // An extra variable is kept only when no later one has its name. So {"A=1", "A=2"} leaves just
  // "A=2".
  for (auto variable = variables.begin(); variable != variables.end(); ++variable) {
    if (!isSetIn(variable + 1, variables.end(), VariableName(*variable)))
      environment.push_back(*variable);
  }
  return environment;
}

// The C view of WORDS for exec: pointers into the strings, ended by a null pointer.
std::vector<char*> NullEnded(std::vector<std::string>& words) {
  std::vector<char*> pointers;
  // The pointers point into the strings, so words and environment must outlive the spawn call, as
  // the locals in StartProcess do.
  for (std::string& word : words) pointers.push_back(word.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

pid_t StartProcess(const std::vector<std::string>& command, const TChildStreams& streams,
                   const std::vector<std::string>& variables) {
  // posix_spawnp needs argv[0] for the program to search on PATH.
  if (command.empty()) return -1;
  std::vector<std::string> words = command;
  std::vector<std::string> environment = ChildEnvironment(variables);
  const std::vector<char*> argv = NullEnded(words);
  const std::vector<char*> envp = NullEnded(environment);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const int descriptors[] = {streams.Input, streams.Output, streams.Error};
  // Targets 0, 1 and 2 are the child's input, output and error. A negative descriptor leaves that
  // stream inherited.
  for (int target = 0; target < 3; ++target) {
    if (descriptors[target] >= 0)
      posix_spawn_file_actions_adddup2(&actions, descriptors[target], target);
  }
  pid_t child = -1;
  // posix_spawnp returns an error number instead of setting errno; any failure gives -1.
  const int failure = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return failure == 0 ? child : -1;
}

pid_t StartProcessIntoFile(const std::vector<std::string>& command, const std::string& output,
                           const std::vector<std::string>& variables) {
  // Close-on-exec keeps these descriptors out of the child except through dup2, whose targets lose
  // the flag.
  const int input = open("/dev/null", O_RDONLY | O_CLOEXEC);
  const int file = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const pid_t child =
      input >= 0 && file >= 0 ? StartProcess(command, {input, file, file}, variables) : -1;
  // The parent closes its copies after the spawn; the child keeps the duplicated ones.
  if (input >= 0) close(input);
  if (file >= 0) close(file);
  return child;
}

int WaitForExit(pid_t pid, rusage* usage) {
  int status = 0;
  rusage ignored{};
  if (pid < 0 || wait4(pid, &status, 0, usage != nullptr ? usage : &ignored) != pid) return -1;
  // A child killed by a signal gives 128 plus its number, so SIGKILL gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

long ProcessStatusKiB(pid_t pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  const std::string label = field + ":";
  std::string word;
  while (status >> word) {
    long kib = -1;
    // Finds a label such as "VmRSS:" and reads the number after it. A missing field or unreadable
    // file gives -1.
    if (word == label) return status >> kib ? kib : -1;
  }
  return -1;
}

double ProcessorSeconds(pid_t pid) {
  double nanoseconds = 0;
  std::error_code ignored;
  // Sums each thread's first schedstat field, its time on a processor in nanoseconds. An
  // unreadable task directory adds nothing, leaving 0.
  for (const auto& task :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ignored)) {
    std::ifstream schedstat(task.path() / "schedstat");
    double onProcessor = 0;
    if (schedstat >> onProcessor) nanoseconds += onProcessor;
  }
  return nanoseconds / 1e9;
}

bool HasLoadedQtPlatform(pid_t pid) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::string line;
  while (std::getline(maps, line)) {
    // The maps file lists every mapped file, so a path under a platforms directory starting "libq"
    // marks a loaded platform plugin.
    if (line.find("/platforms/libq") != std::string::npos) return true;
  }
  return false;
}
