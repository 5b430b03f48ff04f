#pragma once
// Starting and watching child processes from tests and benchmarks (POSIX; /proc on Linux).

#include <sys/resource.h>
#include <sys/types.h>

#include <string>
#include <vector>

// The descriptors a child gets as its standard input, output and error; -1 leaves the one this
// process has.
struct TChildStreams {
  int Input = -1;
  int Output = -1;
  int Error = -1;
};

// Starts COMMAND (the program, found on PATH when it has no '/', then its arguments) with STREAMS
// as its standard streams. Its environment is this process's, with each "NAME=value" of VARIABLES
// put in place of the inherited NAME (of two with one NAME, the later counts). Returns the child's
// process ID, or -1.
pid_t StartProcess(const std::vector<std::string>& command, const TChildStreams& streams,
                   const std::vector<std::string>& variables = {});

// Starts COMMAND as StartProcess does, standard input from /dev/null, standard output and error
// together into the file OUTPUT, made anew. Returns the child's process ID, or -1.
pid_t StartProcessIntoFile(const std::vector<std::string>& command, const std::string& output,
                           const std::vector<std::string>& variables = {});

// Waits for the child PID to end: its exit status, or 128 + the signal that ended it, as a shell
// shows them; -1 when PID is no child. Its use of resources goes into USAGE when given.
int WaitForExit(pid_t pid, rusage* usage = nullptr);

// A field of the running process PID's status in KiB, e.g. ProcessStatusKiB(pid, "VmHWM") for its
// peak resident memory; -1 when not known. (What wait4 says of a child's memory counts that of the
// parent that spawned it.)
long ProcessStatusKiB(pid_t pid, const std::string& field);

// The processor time that the threads of the running process PID have used so far, in seconds.
double ProcessorSeconds(pid_t pid);

// True when the running process PID has loaded a Qt platform plugin: a copy of the program that
// has is past its single-instance guard, which comes before anything of the window system.
bool HasLoadedQtPlatform(pid_t pid);
