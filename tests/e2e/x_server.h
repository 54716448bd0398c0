// A private X display for one test: Xvfb (or Xorg with its dummy driver, for
// display modes) on a display number it picks itself (-displayfd, so parallel
// tests never collide), with openbox as window manager unless a bare session
// is asked for, plus the X tools (xdotool, xwininfo, wmctrl) run against it.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/process.h"
#include "tests/support/files.h"

namespace e2e {

struct XServerOptions {
    int depth = 24;             // of the screen; 30 is deep colour (Xvfb)
    bool displayModes = false;  // Xorg's dummy driver with 1280x1024, 1024x768, 800x600 and 640x480, not Xvfb's one
    bool windowManager = true;  // openbox; without it a bare session, as xinit starts
};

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

    // Starts the server and the window manager; false with *error set when
    // either does not come up.
    bool Start(std::string* error, const XServerOptions& options = XServerOptions());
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
    // Activates the window, waits for the focus and types through XTEST (SDL's
    // message boxes read only the keyboard's own events), again while the
    // window stands: for a box that the keys close.
    void KeyToActive(unsigned long window, const std::string& keys) const;
    void KeyDown(unsigned long window, const std::string& keys) const;
    void KeyUp(unsigned long window, const std::string& keys) const;
    // Down and up on the keyboard itself (XTEST), for whichever window has the
    // focus: never an XSendEvent, which Wine ignores.
    void KeyboardDown(const std::string& keys) const;
    void KeyboardUp(const std::string& keys) const;
    // Pointer in screen coordinates, and buttons (1 left, 3 right).
    void MouseMove(int x, int y) const;
    void MouseDown(int button) const;
    void MouseUp(int button) const;

private:
    // The server's display number once it accepts connections; false on timeout.
    bool WaitDisplayNumber(int fd, std::string* error);
    // The viewable top-level windows of that title where no window manager lists them.
    std::vector<unsigned long> FindUnmanagedWindows(const std::string& title) const;

    pid_t xvfb_ = -1;  // the server, Xvfb or Xorg
    pid_t wm_ = -1;
    bool managed_ = true;
    std::string display_;
    std::unique_ptr<TempDir> xorgDir_;  // Xorg's configuration and log
};

// An id as the X tools print it ("0x2a00007") and as they accept it.
std::string WindowId(unsigned long window);

}  // namespace e2e
