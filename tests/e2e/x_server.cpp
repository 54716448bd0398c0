// Xvfb + openbox for one test, and the X tools run against that display.
#include "tests/e2e/x_server.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace e2e {

namespace {

const int kStartTimeoutMs = 10000;
const int kPollMs = 25;

int FieldAfter(const std::string& text, const std::string& label, bool* found) {
    size_t at = text.find(label);
    if (at == std::string::npos) {
        *found = false;
        return 0;
    }
    return std::atoi(text.c_str() + at + label.size());
}

}  // namespace

std::string WindowId(unsigned long window) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", window);
    return text;
}

XServer::~XServer() { Stop(); }

bool XServer::Start(std::string* error) {
    int fds[2];
    if (pipe(fds) != 0) {
        *error = "pipe failed";
        return false;
    }
    SpawnOptions xvfbOptions;
    xvfbOptions.extraFd = fds[1];
    xvfb_ = Spawn(
        {"Xvfb", "-displayfd", "3", "-screen", "0",
         std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24", "-nolisten", "tcp", "-noreset"},
        xvfbOptions);
    close(fds[1]);
    // Xvfb writes its display number to the descriptor once it accepts connections.
    std::string number;
    long long deadline = NowMs() + kStartTimeoutMs;
    while (number.find('\n') == std::string::npos) {
        long long left = deadline - NowMs();
        pollfd p{fds[0], POLLIN, 0};
        if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) break;
        char buffer[32];
        ssize_t got = read(fds[0], buffer, sizeof buffer);
        if (got <= 0) break;
        number.append(buffer, static_cast<size_t>(got));
    }
    close(fds[0]);
    if (number.find('\n') == std::string::npos) {
        *error = "Xvfb did not report a display within " + std::to_string(kStartTimeoutMs) + " ms";
        Stop();
        return false;
    }
    display_ = ":" + number.substr(0, number.find('\n'));

    SpawnOptions wmOptions;
    wmOptions.env = {DisplayEnv()};
    wm_ = Spawn({"openbox", "--sm-disable"}, wmOptions);
    // wmctrl -m succeeds once a window manager has announced itself on the root window.
    while (NowMs() < deadline) {
        if (Tool({"wmctrl", "-m"}, 2000).status == 0) return true;
        SleepMs(kPollMs);
    }
    *error = "openbox did not come up on " + display_;
    Stop();
    return false;
}

void XServer::Stop() {
    if (wm_ > 0) e2e::Stop(wm_, 1000);
    wm_ = -1;
    if (xvfb_ > 0) e2e::Stop(xvfb_, 2000);
    xvfb_ = -1;
}

CommandResult XServer::Tool(const std::vector<std::string>& argv, int timeoutMs) const {
    return Run(argv, {DisplayEnv()}, timeoutMs);
}

std::vector<unsigned long> XServer::FindWindows(const std::string& title) const {
    // wmctrl -l lists the managed windows with their _NET_WM_NAME, one a line:
    // "0x00e00002  0 host Title". xdotool search --name reads only WM_NAME and
    // cannot match the UTF8_STRING names SDL gives its message boxes.
    std::vector<unsigned long> windows;
    CommandResult list = Tool({"wmctrl", "-l"});
    std::istringstream lines(list.out);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string id, desktop, host;
        if (!(fields >> id >> desktop >> host)) continue;
        std::string name;
        std::getline(fields, name);
        if (!name.empty() && name[0] == ' ') name.erase(0, 1);
        if (name == title) windows.push_back(std::strtoul(id.c_str(), nullptr, 16));
    }
    return windows;
}

unsigned long XServer::WaitWindow(const std::string& title, int timeoutMs) const {
    long long deadline = NowMs() + timeoutMs;
    for (;;) {
        std::vector<unsigned long> windows = FindWindows(title);
        if (!windows.empty()) return windows.back();
        if (NowMs() >= deadline) return 0;
        SleepMs(kPollMs);
    }
}

bool XServer::WaitNoWindow(const std::string& title, int timeoutMs) const {
    long long deadline = NowMs() + timeoutMs;
    for (;;) {
        if (FindWindows(title).empty()) return true;
        if (NowMs() >= deadline) return false;
        SleepMs(kPollMs);
    }
}

WindowGeometry XServer::Geometry(unsigned long window) const {
    WindowGeometry g;
    CommandResult info = Tool({"xwininfo", "-id", WindowId(window)});
    if (info.status != 0) return g;
    bool found = true;
    g.x = FieldAfter(info.out, "Absolute upper-left X:", &found);
    g.y = FieldAfter(info.out, "Absolute upper-left Y:", &found);
    g.width = FieldAfter(info.out, "Width:", &found);
    g.height = FieldAfter(info.out, "Height:", &found);
    g.viewable = found && info.out.find("Map State: IsViewable") != std::string::npos;
    return g;
}

void XServer::Key(unsigned long window, const std::string& keys) const {
    Tool({"xdotool", "key", "--window", WindowId(window), keys});
}

void XServer::Tap(unsigned long window, const std::string& keys) const {
    Tool({"xdotool", "key", "--delay", "0", "--window", WindowId(window), keys});
}

void XServer::KeyToActive(unsigned long window, const std::string& keys) const {
    Tool({"xdotool", "windowactivate", "--sync", WindowId(window), "key", keys});
}

void XServer::KeyDown(unsigned long window, const std::string& keys) const {
    Tool({"xdotool", "keydown", "--window", WindowId(window), keys});
}

void XServer::KeyUp(unsigned long window, const std::string& keys) const {
    Tool({"xdotool", "keyup", "--window", WindowId(window), keys});
}

void XServer::MouseMove(int x, int y) const { Tool({"xdotool", "mousemove", std::to_string(x), std::to_string(y)}); }

void XServer::MouseDown(int button) const { Tool({"xdotool", "mousedown", std::to_string(button)}); }

void XServer::MouseUp(int button) const { Tool({"xdotool", "mouseup", std::to_string(button)}); }

}  // namespace e2e
