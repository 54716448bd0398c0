// A private X display for one test: Xvfb on a display number it picks itself
// (-displayfd, so parallel tests never collide) with openbox as window manager,
// plus the X tools (xdotool, xwininfo, wmctrl) run against it.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "tests/e2e/process.h"

namespace e2e {

struct WindowGeometry {
    int x = 0, y = 0;  // absolute position of the window's top-left corner
    int width = 0, height = 0;
    bool viewable = false;
};

class XServer {
public:
    static constexpr int kScreenWidth = 1280;
    static constexpr int kScreenHeight = 1024;

    XServer() = default;
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // Starts Xvfb and openbox; false with *error set when either does not come up.
    bool Start(std::string* error);
    void Stop();

    const std::string& Display() const { return display_; }
    // "DISPLAY=:N" for the environment of a child.
    std::string DisplayEnv() const { return "DISPLAY=" + display_; }

    // A command of the X tools on this display.
    CommandResult Tool(const std::vector<std::string>& argv, int timeoutMs = 5000) const;

    // Ids of the visible windows whose name is exactly title (case included).
    std::vector<unsigned long> FindWindows(const std::string& title) const;
    // Polls until a visible window of that title exists; its id, or 0 on timeout.
    unsigned long WaitWindow(const std::string& title, int timeoutMs) const;
    // Polls until no visible window has that title; false on timeout.
    bool WaitNoWindow(const std::string& title, int timeoutMs) const;

    // Geometry of a window from xwininfo; viewable false when it cannot be read.
    WindowGeometry Geometry(unsigned long window) const;

    // Keys by X keysym names ("F12", "Up", "ctrl+l") for the window: xdotool
    // types them on the keyboard (XTEST) while the window has the focus, and
    // sends them to the window (XSendEvent) while it has not.
    void Key(unsigned long window, const std::string& keys) const;
    // The same with no delay between press and release, as the quickest tap:
    // both reach the program within one turn of its loop.
    void Tap(unsigned long window, const std::string& keys) const;
    // Activates the window, waits for the focus and types through XTEST: SDL's
    // message boxes read only the keyboard's own events.
    void KeyToActive(unsigned long window, const std::string& keys) const;
    void KeyDown(unsigned long window, const std::string& keys) const;
    void KeyUp(unsigned long window, const std::string& keys) const;
    // Pointer in screen coordinates, and buttons (1 left, 3 right).
    void MouseMove(int x, int y) const;
    void MouseDown(int button) const;
    void MouseUp(int button) const;

private:
    pid_t xvfb_ = -1;
    pid_t wm_ = -1;
    std::string display_;
};

// An id as the X tools print it ("0x2a00007") and as they accept it.
std::string WindowId(unsigned long window);

}  // namespace e2e
