// Xvfb or Xorg, with openbox or without, for one test, and the X tools run
// against that display.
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

namespace {

// Xorg's dummy driver with the modes a full screen switches between, a
// virtual screen of the largest, and no input devices of the machine's own
// (xdotool types through XTEST) nor a switch of the console.
const char kXorgConfig[] = R"(Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoEnableDevices" "false"
  Option "DontVTSwitch" "true"
EndSection
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 256000
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0 - 1000.0
  VertRefresh 5.0 - 200.0
  Modeline "1280x1024" 108.00 1280 1328 1440 1688 1024 1025 1028 1066 +hsync +vsync
  Modeline "1024x768" 65.00 1024 1048 1184 1344 768 771 777 806 -hsync -vsync
  Modeline "800x600" 40.00 800 840 968 1056 600 601 605 628 +hsync +vsync
  Modeline "640x480" 25.18 640 656 752 800 480 490 492 525 -hsync -vsync
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Modes "1280x1024" "1024x768" "800x600" "640x480"
    Virtual 1280 1024
  EndSubSection
EndSection
)";

}  // namespace

bool XServer::Start(std::string* error, const XServerOptions& options) {
    int fds[2];
    if (pipe(fds) != 0) {
        *error = "pipe failed";
        return false;
    }
    SpawnOptions serverOptions;
    serverOptions.extraFd = fds[1];
    if (options.displayModes) {
        xorgDir_.reset(new TempDir("korvalen-xorg"));
        const std::string config = xorgDir_->WriteText("xorg.conf", kXorgConfig);
        // -sharevts: the dummy driver needs no console of its own.
        xvfb_ = Spawn({"Xorg", "-displayfd", "3", "-config", config, "-logfile", xorgDir_->Path("xorg.log"), "-noreset",
                       "-nolisten", "tcp", "-sharevts", "-novtswitch"},
                      serverOptions);
    } else {
        xvfb_ = Spawn(
            {"Xvfb", "-displayfd", "3", "-screen", "0",
             std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x" + std::to_string(options.depth),
             "-nolisten", "tcp", "-noreset"},
            serverOptions);
    }
    close(fds[1]);
    bool up = WaitDisplayNumber(fds[0], error);
    close(fds[0]);
    if (!up) {
        Stop();
        return false;
    }
    managed_ = options.windowManager;
    if (!managed_) return true;

    SpawnOptions wmOptions;
    wmOptions.env = {DisplayEnv()};
    wm_ = Spawn({"openbox", "--sm-disable"}, wmOptions);
    // wmctrl -m succeeds once a window manager has announced itself on the root window.
    long long deadline = NowMs() + kStartTimeoutMs;
    while (NowMs() < deadline) {
        if (Tool({"wmctrl", "-m"}, 2000).status == 0) return true;
        SleepMs(kPollMs);
    }
    *error = "openbox did not come up on " + display_;
    Stop();
    return false;
}

bool XServer::WaitDisplayNumber(int fd, std::string* error) {
    // The server writes its display number to the descriptor once it accepts connections.
    std::string number;
    long long deadline = NowMs() + kStartTimeoutMs;
    while (number.find('\n') == std::string::npos) {
        long long left = deadline - NowMs();
        pollfd p{fd, POLLIN, 0};
        if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) break;
        char buffer[32];
        ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0) break;
        number.append(buffer, static_cast<size_t>(got));
    }
    if (number.find('\n') == std::string::npos) {
        *error = "the X server did not report a display within " + std::to_string(kStartTimeoutMs) + " ms";
        return false;
    }
    display_ = ":" + number.substr(0, number.find('\n'));
    return true;
}

void XServer::Stop() {
    if (wm_ > 0) e2e::Stop(wm_, 1000);
    wm_ = -1;
    if (xvfb_ > 0) e2e::Stop(xvfb_, 2000);
    xvfb_ = -1;
    xorgDir_.reset();
}

CommandResult XServer::Tool(const std::vector<std::string>& argv, int timeoutMs) const {
    return Run(argv, {DisplayEnv()}, timeoutMs);
}

std::vector<unsigned long> XServer::FindWindows(const std::string& title) const {
    if (!managed_) return FindUnmanagedWindows(title);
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

std::vector<unsigned long> XServer::FindUnmanagedWindows(const std::string& title) const {
    // The root's children, one a line: "     0x400008 \"Korvalen\": (...)  800x600+20+30  +20+30".
    std::vector<unsigned long> windows;
    CommandResult list = Tool({"xwininfo", "-root", "-children"});
    std::istringstream lines(list.out);
    std::string line;
    const std::string quoted = "\"" + title + "\":";
    while (std::getline(lines, line)) {
        size_t id = line.find("0x");
        if (id == std::string::npos || line.find(quoted, id) == std::string::npos) continue;
        unsigned long window = std::strtoul(line.c_str() + id, nullptr, 16);
        if (Geometry(window).viewable) windows.push_back(window);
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
    // A box mapped moments ago can take the focus before it takes keys (Wine's
    // boxes on a busy machine): typed again while it stands. A window that is
    // gone ends xdotool's chain at windowactivate, so no key goes elsewhere.
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (attempt > 0 && !Geometry(window).viewable) return;
        Tool({"xdotool", "windowactivate", "--sync", WindowId(window), "key", keys});
        for (long long deadline = NowMs() + 2000; NowMs() < deadline; SleepMs(50))
            if (!Geometry(window).viewable) return;
    }
}

void XServer::KeyDown(unsigned long window, const std::string& keys) const {
    Tool({"xdotool", "keydown", "--window", WindowId(window), keys});
}

void XServer::KeyUp(unsigned long window, const std::string& keys) const {
    Tool({"xdotool", "keyup", "--window", WindowId(window), keys});
}

void XServer::KeyboardDown(const std::string& keys) const { Tool({"xdotool", "keydown", keys}); }

void XServer::KeyboardUp(const std::string& keys) const { Tool({"xdotool", "keyup", keys}); }

void XServer::MouseMove(int x, int y) const { Tool({"xdotool", "mousemove", std::to_string(x), std::to_string(y)}); }

void XServer::MouseDown(int button) const { Tool({"xdotool", "mousedown", std::to_string(button)}); }

void XServer::MouseUp(int button) const { Tool({"xdotool", "mouseup", std::to_string(button)}); }

}  // namespace e2e
