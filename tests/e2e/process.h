// Child processes for the end-to-end tests: start a program with its own
// environment, working directory and log, wait for it with a timeout, stop it.
// Commands are argument vectors, never shell lines, so titles need no quoting.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace e2e {

struct SpawnOptions {
    std::vector<std::string> env;  // "NAME=value" added to (or replacing in) the test's environment
    std::string cwd;               // empty: the test's working directory
    std::string logPath;           // empty: output to /dev/null; else stdout and stderr appended here
    int extraFd = -1;              // passed to the child as file descriptor 3 (Xvfb -displayfd)
};

// Starts argv[0] (searched in PATH) and returns its process id; -1 if fork failed.
pid_t Spawn(const std::vector<std::string>& argv, const SpawnOptions& options);

// Waits up to timeoutMs for the child to end. True when it ended; *status is the
// exit code, or 128 + signal number when a signal ended it.
bool WaitExit(pid_t pid, int timeoutMs, int* status);

// SIGTERM, then SIGKILL if it is still there after graceMs; reaps the child.
void Stop(pid_t pid, int graceMs);

struct CommandResult {
    int status = -1;  // exit code; -1 when the command did not finish in time
    std::string out;  // its standard output
};

// Runs a short command to completion (killed after timeoutMs) and captures stdout.
CommandResult Run(const std::vector<std::string>& argv, const std::vector<std::string>& env, int timeoutMs = 5000);

// Milliseconds on a monotonic clock.
long long NowMs();
void SleepMs(int ms);

}  // namespace e2e
