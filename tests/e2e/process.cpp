// Child processes for the end-to-end tests. Every child dies with the test
// process (PR_SET_PDEATHSIG), so a crashed test leaves no X server behind.
#include "tests/e2e/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace e2e {

namespace {

// Follows the shell's convention: exit code 3 stays 3, while a child killed by SIGKILL (9) gives
// 137.
int DecodeStatus(int raw) {
    if (WIFEXITED(raw)) return WEXITSTATUS(raw);
    if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
    return -1;
}

// In the child, after fork: never returns.
[[noreturn]] void ExecChild(const std::vector<std::string>& argv, const SpawnOptions& options, int outFd) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // A process group of its own keeps Ctrl-C in the terminal, which goes to the tests' group,
    // from reaching the child directly.
    setpgid(0, 0);
    int devNull = open("/dev/null", O_RDWR);
    dup2(devNull, 0);
    if (outFd >= 0) {
        dup2(outFd, 1);
        dup2(outFd, 2);
    } else {
        dup2(devNull, 1);
        dup2(devNull, 2);
    }
    // dup2 of 3 onto itself would do nothing and leave a close-on-exec flag set; a copy made from
    // another number starts without that flag.
    if (options.extraFd == 3) {
        fcntl(3, F_SETFD, 0);
    } else if (options.extraFd >= 0) {
        dup2(options.extraFd, 3);
    }
    // Must follow the dup2 calls, since it closes the originals they copied from.
    for (int fd = options.extraFd >= 0 ? 4 : 3; fd < 1024; ++fd) close(fd);
    // _exit skips the exit handlers and stdio buffers inherited from the test process; 126 here
    // and 127 after a failed exec reach the parent as ordinary exit codes.
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
    for (const std::string& entry : options.env) putenv(const_cast<char*>(entry.c_str()));
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
}

}  // namespace

long long NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// A program that cannot be executed still yields a valid process id; the failure shows later as
// exit code 127 from WaitExit.
pid_t Spawn(const std::vector<std::string>& argv, const SpawnOptions& options) {
    int outFd = -1;
    if (!options.logPath.empty()) {
        outFd = open(options.logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    }
    pid_t pid = fork();
    if (pid == 0) ExecChild(argv, options, outFd);
    if (outFd >= 0) close(outFd);
    return pid;
}

// Polls every 10 ms and checks before looking at the deadline, so a timeout of 0 still reaps a
// child that has already ended. Asking again for a reaped child returns true with status -1.
bool WaitExit(pid_t pid, int timeoutMs, int* status) {
    long long deadline = NowMs() + timeoutMs;
    for (;;) {
        int raw = 0;
        pid_t r = waitpid(pid, &raw, WNOHANG);
        if (r == pid) {
            if (status) *status = DecodeStatus(raw);
            return true;
        }
        if (r < 0 && errno != EINTR) {
            if (status) *status = -1;
            return true;  // not our child any more
        }
        if (NowMs() >= deadline) return false;
        SleepMs(10);
    }
}

void Stop(pid_t pid, int graceMs) {
    // kill would take 0 as the caller's own process group and -1 as every process it may signal.
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    if (WaitExit(pid, graceMs, nullptr)) return;
    kill(pid, SIGKILL);
    WaitExit(pid, 5000, nullptr);
}

// Drains the pipe before waiting, because a command with more output than the pipe holds would
// block and never exit. One deadline covers both phases.
CommandResult Run(const std::vector<std::string>& argv, const std::vector<std::string>& env, int timeoutMs) {
    CommandResult result;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return result;
    pid_t pid = fork();
    if (pid == 0) {
        // Standard output into the pipe, standard error to /dev/null.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        int devNull = open("/dev/null", O_RDWR);
        dup2(devNull, 0);
        dup2(fds[1], 1);
        dup2(devNull, 2);
        for (const std::string& entry : env) putenv(const_cast<char*>(entry.c_str()));
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    // While the parent holds the write end, read would never report end of file.
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return result;
    }
    long long deadline = NowMs() + timeoutMs;
    char buffer[4096];
    for (;;) {
        long long left = deadline - NowMs();
        if (left <= 0) break;
        pollfd p{fds[0], POLLIN, 0};
        int n = poll(&p, 1, static_cast<int>(left));
        if (n <= 0) {
            if (n < 0 && errno == EINTR) continue;
            break;
        }
        ssize_t got = read(fds[0], buffer, sizeof buffer);
        if (got <= 0) break;
        result.out.append(buffer, static_cast<size_t>(got));
    }
    close(fds[0]);
    int status = -1;
    long long left = deadline - NowMs();
    // With the time used up this is a single check, so a command that has just ended keeps its
    // real status.
    if (WaitExit(pid, left > 0 ? static_cast<int>(left) : 0, &status)) {
        result.status = status;
    } else {
        kill(pid, SIGKILL);
        WaitExit(pid, 2000, nullptr);
        result.status = -1;
    }
    return result;
}

}  // namespace e2e
