#include "ProgramCopy.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>

extern char** environ;

namespace {

// The name part of "NAME=value".
std::string VariableName(const std::string& variable) { return variable.substr(0, variable.find('=')); }

// This process's environment with VARIABLES put in place of the inherited ones of the same name.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& variables) {
  std::vector<std::string> environment;
  for (char** inherited = environ; *inherited; ++inherited) {
    const std::string name = VariableName(*inherited);
    const auto replaces = [&](const std::string& variable) { return VariableName(variable) == name; };
    if (std::none_of(variables.begin(), variables.end(), replaces)) environment.emplace_back(*inherited);
  }
  environment.insert(environment.end(), variables.begin(), variables.end());
  return environment;
}

}  // namespace

pid_t StartProgramCopy(const std::string& program, const std::vector<std::string>& variables,
                       const std::string& output) {
  std::vector<std::string> environment = ChildEnvironment(variables);
  std::vector<char*> environmentPointers;
  for (std::string& variable : environment) environmentPointers.push_back(variable.data());
  environmentPointers.push_back(nullptr);
  std::string programPath = program;
  char* arguments[] = {programPath.data(), nullptr};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t child = -1;
  const int failure = posix_spawn(&child, programPath.c_str(), &actions, nullptr, arguments,
                                  environmentPointers.data());
  posix_spawn_file_actions_destroy(&actions);
  return failure == 0 ? child : -1;
}

bool IsLockHeld(const std::string& path) {
  const int file = open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  if (file < 0) return false;
  struct flock probe = {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  const bool held = fcntl(file, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
  close(file);
  return held;
}
