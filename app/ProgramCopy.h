#pragma once
// Starting and watching copies of the program from tests and benchmarks (POSIX only).

#include <sys/types.h>

#include <string>
#include <vector>

// Starts PROGRAM with no arguments, standard input from /dev/null and standard output and error
// into the file OUTPUT. Its environment is this process's, with each "NAME=value" of VARIABLES
// put in place of the inherited NAME. Returns the child's process ID, or -1.
pid_t StartProgramCopy(const std::string& program, const std::vector<std::string>& variables,
                       const std::string& output);

// True when an open file description holds a lock on the file at PATH. Looks without taking the
// lock, so it never gets in the way of a copy that is starting.
bool IsLockHeld(const std::string& path);
