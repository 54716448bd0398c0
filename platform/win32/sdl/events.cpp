// SDL events reported to the Win32 core: keys with their virtual-key codes
// and flags, the mouse, the wheel, window events, and the end asked for by
// a signal or by SDL_QUIT. Events wait in SDL's queue while the core's is full.
#include "platform/win32/sdl/sdl_private.h"

namespace {

// The last SDL event reported was a window's close request: an SDL_QUIT
// right after it is the same request and gives no second WM_CLOSE.
bool g_lastWasClose = false;

bool ButtonOf(Uint8 button, Win32Button* out) {
    switch (button) {
    case SDL_BUTTON_LEFT:
        *out = kWin32ButtonLeft;
        return true;
    case SDL_BUTTON_RIGHT:
        *out = kWin32ButtonRight;
        return true;
    case SDL_BUTTON_MIDDLE:
        *out = kWin32ButtonMiddle;
        return true;
    default:
        // X1/X2 would be WM_XBUTTONDOWN/UP, which the program never handles.
        TraceUnhandled(kTraceSdl, "SDL mouse button", button);
        return false;
    }
}

void ReportKey(const SDL_KeyboardEvent& key) {
    const SDL_Keysym& sym = key.keysym;
    int vk = SdlVirtualKey(sym.sym, sym.scancode, sym.mod);
    if (vk == 0) {
        TraceUnhandled(kTraceSdl, "SDL key without a virtual-key code", sym.sym);
        return;
    }
    unsigned flags = SdlModifiers(sym.mod);
    if (key.repeat) flags |= kWin32Repeat;
    if (SdlIsExtendedKey(sym.sym, sym.scancode)) flags |= kWin32Extended;
    Win32KeyEvent(SdlHwndOfId(key.windowID), vk, key.type == SDL_KEYDOWN, flags, SdlTypedChar(vk, sym.mod));
}

void ReportWindowEvent(const SDL_WindowEvent& we) {
    HWND hwnd = SdlHwndOfId(we.windowID);
    if (!hwnd) return;
    switch (we.event) {
    case SDL_WINDOWEVENT_CLOSE:
        Win32CloseEvent(hwnd);
        g_lastWasClose = true;
        break;
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        Win32ResizedEvent(hwnd, we.data1, we.data2);
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        Win32MinimizedEvent(hwnd);
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
        Win32MaximizedEvent(hwnd);
        break;
    case SDL_WINDOWEVENT_RESTORED:
        Win32RestoredEvent(hwnd);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_FOCUS_LOST:
        Win32FocusEvent(hwnd, we.event == SDL_WINDOWEVENT_FOCUS_GAINED);
        break;
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_HIDDEN:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_MOVED:
    case SDL_WINDOWEVENT_ENTER:
    case SDL_WINDOWEVENT_LEAVE:
    case SDL_WINDOWEVENT_TAKE_FOCUS:
    case SDL_WINDOWEVENT_ICCPROF_CHANGED:
    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
        // Consequences of our own calls, or nothing the program is told about.
        break;
    default:
        TraceUnhandled(kTraceSdl, "SDL window event", we.event);
        break;
    }
}

void ReportEvent(const SDL_Event& e) {
    bool afterClose = g_lastWasClose;
    g_lastWasClose = false;
    switch (e.type) {
    case SDL_QUIT:
        if (!afterClose) Win32EndRequestEvent();
        break;
    case SDL_WINDOWEVENT:
        ReportWindowEvent(e.window);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        ReportKey(e.key);
        break;
    case SDL_MOUSEMOTION:
        Win32MouseMoveEvent(SdlHwndOfId(e.motion.windowID), e.motion.x, e.motion.y, SdlModifiers(SDL_GetModState()));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        HWND hwnd = SdlHwndOfId(e.button.windowID);
        Win32Button button;
        if (hwnd && ButtonOf(e.button.button, &button))
            Win32MouseButtonEvent(hwnd, button, e.type == SDL_MOUSEBUTTONDOWN, e.button.x, e.button.y,
                                  SdlModifiers(SDL_GetModState()));
        break;
    }
    case SDL_MOUSEWHEEL: {
        int delta = e.wheel.y * WHEEL_DELTA;
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) delta = -delta;
        Win32MouseWheelEvent(SdlHwndOfId(e.wheel.windowID), delta, SdlModifiers(SDL_GetModState()));
        break;
    }
    case SDL_TEXTINPUT:
    case SDL_TEXTEDITING:
    case SDL_KEYMAPCHANGED:
    case SDL_CLIPBOARDUPDATE:
    case SDL_DISPLAYEVENT:
    case SDL_SYSWMEVENT:
    case SDL_POLLSENTINEL:
        break;
    default:
        TraceUnhandled(kTraceSdl, "SDL event type", e.type);
        break;
    }
}

}  // namespace

void SdlPollEvents() {
    // A request to end from outside (a signal): as the close box would.
    if (SdlTakeEndRequest()) {
        g_lastWasClose = false;
        Win32EndRequestEvent();
    }
    // Without video there are no windows and no input to report.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    SDL_PumpEvents();
    SDL_Event e;
    while (Win32QueueHasRoom() && SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1)
        ReportEvent(e);
}

// SDL's queue is pumped by every PeekMessageA: there is nothing to wait for.
bool SdlWaitForTurn() { return false; }
