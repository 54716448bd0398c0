// Requests to end from outside: SIGTERM, SIGINT and SIGHUP. While the program
// runs they come out of the message queue as a close request; while a message
// box is shown the box (SDL runs it in a child process) is ended and the
// program with it. The box's process never outlives the program.
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/win32/sdl/sdl_private.h"

namespace {

// Shared with the box's process, which is a fork of ours: it tells its
// process id here, and reads whether an end was asked for in the meantime.
struct EndState {
    std::atomic<int> endRequested;
    std::atomic<int> boxShowing;
    std::atomic<pid_t> boxProcess;
};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<pid_t>::is_always_lock_free,
              "the state is shared between processes and touched by a signal handler");

EndState* g_endState = nullptr;
pid_t g_programProcess = 0;
bool g_inBoxProcess = false;  // this process is a box's (inherited by whatever it forks)

const int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP};

void OnEndSignal(int) {
    g_endState->endRequested.store(1);
    pid_t box = g_endState->boxProcess.load();
    if (box > 0) kill(box, SIGKILL);
}

// In every child forked while a box is shown: the box's process dies with
// ours, takes the end signals' default actions, and ends at once when an end
// was asked for before it could tell its id.
void AfterForkInChild() {
    if (g_inBoxProcess || !g_endState->boxShowing.load() || getppid() != g_programProcess) return;
    g_inBoxProcess = true;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    struct sigaction byDefault = {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    for (int number : kEndSignals) sigaction(number, &byDefault, nullptr);
    g_endState->boxProcess.store(getpid());
    // Our process may have ended before the death signal was set.
    if (g_endState->endRequested.load() || getppid() != g_programProcess) _exit(1);
}

}  // namespace

void SdlInstallEndSignals() {
    if (g_endState) return;
    void* page = mmap(nullptr, sizeof(EndState), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED) {
        Trace(kTraceSdl, "end signals: no shared page, SIGTERM, SIGINT and SIGHUP keep their default actions");
        return;
    }
    g_endState = new (page) EndState{};
    g_programProcess = getpid();
    pthread_atfork(nullptr, nullptr, AfterForkInChild);
    struct sigaction action = {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : kEndSignals) sigaction(number, &action, nullptr);
}

bool SdlTakeEndRequest() { return g_endState && g_endState->endRequested.exchange(0) != 0; }

void SdlBeginBox() {
    SdlInstallEndSignals();
    if (!g_endState) return;
    if (g_endState->endRequested.load()) SdlEndForSignal();
    g_endState->boxShowing.store(1);
}

void SdlEndBox() {
    if (!g_endState) return;
    g_endState->boxShowing.store(0);
    g_endState->boxProcess.store(0);
    if (g_endState->endRequested.load()) SdlEndForSignal();
}

void SdlEndForSignal() {
    // As the program ends after a close: exit code 0, and the windows left and
    // the display connection go with the process, as they do at a normal end.
    Trace(kTraceSdl, "ended by a signal");
    while (HWND hwnd = Win32MainWindow())
        if (!DestroyWindow(hwnd)) break;
    std::exit(0);
}
