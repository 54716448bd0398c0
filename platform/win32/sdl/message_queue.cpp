// The message queue: SDL events translated into the messages Windows would
// give, a fixed ring of posted messages, PeekMessageA and its friends, and
// DefWindowProcA's default handling. Nothing here allocates.
#include "platform/win32/sdl/sdl_private.h"

namespace {

// Translation stops while fewer than kRoomPerEvent slots are free, so one SDL
// event's messages always fit; the rest wait in SDL's own queue.
enum { kRingCapacity = 256, kRoomPerEvent = 4 };

MSG g_ring[kRingCapacity];
int g_ringHead = 0;
int g_ringCount = 0;

bool g_quitPending = false;
int g_quitCode = 0;
// The last SDL event translated was a window's close request: an SDL_QUIT
// right after it is the same request and gives no second WM_CLOSE.
bool g_lastWasClose = false;
Uint32 g_mouseButtons = 0;  // MK_LBUTTON | MK_RBUTTON | MK_MBUTTON as the events left them

MSG& RingAt(int i) { return g_ring[(g_ringHead + i) % kRingCapacity]; }

bool Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool front) {
    if (g_ringCount == kRingCapacity) {
        TraceUnhandled(kTraceSdl, "message dropped, queue full", message);
        return false;
    }
    MSG msg;
    msg.hwnd = hwnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = timeGetTime();
    msg.pt = SdlLastCursor();
    if (front) {
        g_ringHead = (g_ringHead + kRingCapacity - 1) % kRingCapacity;
        g_ring[g_ringHead] = msg;
    } else {
        g_ring[(g_ringHead + g_ringCount) % kRingCapacity] = msg;
    }
    ++g_ringCount;
    return true;
}

void RemoveAt(int index) {
    for (int i = index; i + 1 < g_ringCount; ++i) RingAt(i) = RingAt(i + 1);
    --g_ringCount;
}

bool Matches(const MSG& msg, HWND hwnd, UINT filterMin, UINT filterMax) {
    if (hwnd && msg.hwnd != hwnd) return false;
    if (filterMin == 0 && filterMax == 0) return true;
    return msg.message >= filterMin && msg.message <= filterMax;
}

WPARAM MouseKeyFlags() {
    SDL_Keymod mod = SDL_GetModState();
    WPARAM flags = g_mouseButtons;
    if (mod & KMOD_SHIFT) flags |= MK_SHIFT;
    if (mod & KMOD_CTRL) flags |= MK_CONTROL;
    return flags;
}

Uint32 ButtonFlag(Uint8 button) {
    switch (button) {
    case SDL_BUTTON_LEFT:
        return MK_LBUTTON;
    case SDL_BUTTON_RIGHT:
        return MK_RBUTTON;
    case SDL_BUTTON_MIDDLE:
        return MK_MBUTTON;
    default:
        return 0;
    }
}

UINT ButtonMessage(Uint8 button, bool down) {
    switch (button) {
    case SDL_BUTTON_LEFT:
        return down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    case SDL_BUTTON_RIGHT:
        return down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    case SDL_BUTTON_MIDDLE:
        return down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    default:
        // X1/X2 would be WM_XBUTTONDOWN/UP, which the program never handles.
        TraceUnhandled(kTraceSdl, "SDL mouse button", button);
        return 0;
    }
}

// Keyboard and wheel input goes to the window SDL names, else to the focus.
HWND InputWindow(Uint32 windowId) {
    if (const SdlWindowRecord* rec = SdlFindWindowById(windowId)) return rec->hwnd;
    if (SdlFindWindow(g_sdlFocus)) return g_sdlFocus;
    return SdlFindWindow(g_sdlActive) ? g_sdlActive : nullptr;
}

void NoteClientPoint(SDL_Window* window, int x, int y) {
    int wx = 0, wy = 0;
    SDL_GetWindowPosition(window, &wx, &wy);
    SdlNoteCursor(wx + x, wy + y);
}

void TranslateKey(const SDL_KeyboardEvent& key) {
    HWND hwnd = InputWindow(key.windowID);
    if (!hwnd) return;
    int vk = SdlVirtualKey(key.keysym.sym, key.keysym.scancode, key.keysym.mod);
    if (vk == 0) {
        TraceUnhandled(kTraceSdl, "SDL key without a virtual-key code", key.keysym.sym);
        return;
    }
    bool down = key.type == SDL_KEYDOWN;
    bool alt = (key.keysym.mod & KMOD_ALT) != 0;
    bool ctrl = (key.keysym.mod & KMOD_CTRL) != 0;
    // Alt (alone or with a key) and F10 are system keys; Ctrl+Alt is not, as on Windows.
    bool system = vk == VK_F10 || ((alt || vk == VK_MENU) && !ctrl);
    DWORD lParam = 1;  // repeat count; the scan-code field stays 0
    if (SdlIsExtendedKey(key.keysym.sym, key.keysym.scancode)) lParam |= KF_EXTENDED_BIT;
    if (alt) lParam |= KF_ALTDOWN_BIT;
    if (!down || key.repeat) lParam |= KF_REPEAT_BIT;
    if (!down) lParam |= KF_UP_BIT;
    UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    Post(hwnd, message, (WPARAM)vk, (LPARAM)lParam, false);
}

void TranslateWindowEvent(const SDL_WindowEvent& we) {
    SdlWindowRecord* rec = SdlFindWindowById(we.windowID);
    if (!rec) return;
    HWND hwnd = rec->hwnd;
    switch (we.event) {
    case SDL_WINDOWEVENT_CLOSE:
        Post(hwnd, WM_CLOSE, 0, 0, false);
        g_lastWasClose = true;
        break;
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        // Our own SetWindowPos has already sent WM_SIZE for the size it set.
        if (rec->minimized || (we.data1 == rec->sizeWidth && we.data2 == rec->sizeHeight)) break;
        rec->sizeWidth = we.data1;
        rec->sizeHeight = we.data2;
        Post(hwnd, WM_SIZE, rec->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED, SdlMakeLParam(we.data1, we.data2), false);
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        SdlSetMinimized(hwnd, true, SdlPostVoid);
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
        rec->maximized = true;
        SdlSetMinimized(hwnd, false, SdlPostVoid);
        break;
    case SDL_WINDOWEVENT_RESTORED:
        if (rec->minimized)
            SdlSetMinimized(hwnd, false, SdlPostVoid);
        else
            rec->maximized = false;
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        SdlSetActive(hwnd, SdlPostVoid);
        SdlSetFocusWindow(hwnd, SdlPostVoid);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        if (g_sdlActive == hwnd)
            SdlSetActive(nullptr, SdlPostVoid);
        else if (g_sdlFocus == hwnd)
            SdlSetFocusWindow(nullptr, SdlPostVoid);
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

void TranslateEvent(const SDL_Event& e) {
    bool afterClose = g_lastWasClose;
    g_lastWasClose = false;
    switch (e.type) {
    case SDL_QUIT:
        if (afterClose) break;
        // A request to end from outside (a signal, SdlTakeEndRequest): as the close box would.
        if (HWND main = SdlMainWindow())
            Post(main, WM_CLOSE, 0, 0, false);
        else
            PostQuitMessage(0);
        break;
    case SDL_WINDOWEVENT:
        TranslateWindowEvent(e.window);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        TranslateKey(e.key);
        break;
    case SDL_MOUSEMOTION: {
        const SdlWindowRecord* rec = SdlFindWindowById(e.motion.windowID);
        if (!rec) break;
        NoteClientPoint(rec->window, e.motion.x, e.motion.y);
        LPARAM lParam = SdlMakeLParam(e.motion.x, e.motion.y);
        // Windows keeps one pending WM_MOUSEMOVE, with the latest position.
        if (g_ringCount > 0) {
            MSG& last = RingAt(g_ringCount - 1);
            if (last.message == WM_MOUSEMOVE && last.hwnd == rec->hwnd) {
                last.lParam = lParam;
                last.wParam = MouseKeyFlags();
                last.pt = SdlLastCursor();
                break;
            }
        }
        Post(rec->hwnd, WM_MOUSEMOVE, MouseKeyFlags(), lParam, false);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const SdlWindowRecord* rec = SdlFindWindowById(e.button.windowID);
        if (!rec) break;
        bool down = e.type == SDL_MOUSEBUTTONDOWN;
        UINT message = ButtonMessage(e.button.button, down);
        if (!message) break;
        if (down)
            g_mouseButtons |= ButtonFlag(e.button.button);
        else
            g_mouseButtons &= ~ButtonFlag(e.button.button);
        NoteClientPoint(rec->window, e.button.x, e.button.y);
        Post(rec->hwnd, message, MouseKeyFlags(), SdlMakeLParam(e.button.x, e.button.y), false);
        break;
    }
    case SDL_MOUSEWHEEL: {
        HWND hwnd = InputWindow(e.wheel.windowID);
        int delta = e.wheel.y * WHEEL_DELTA;
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) delta = -delta;
        if (!hwnd || delta == 0) break;
        // WM_MOUSEWHEEL carries screen coordinates, unlike the other mouse messages.
        POINT pt = SdlLastCursor();
        Post(hwnd, WM_MOUSEWHEEL, (WPARAM)(DWORD)(MouseKeyFlags() | ((DWORD)(WORD)(short)delta << 16)),
             SdlMakeLParam(pt.x, pt.y), false);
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

void PumpSdlEvents() {
    if (SdlTakeEndRequest()) {
        SDL_Event quit = {};
        quit.type = SDL_QUIT;
        g_lastWasClose = false;
        TranslateEvent(quit);
    }
    // Without video there are no windows and no input to translate.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    SDL_PumpEvents();
    SDL_Event e;
    while (g_ringCount <= kRingCapacity - kRoomPerEvent &&
           SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1)
        TranslateEvent(e);
}

int CharForKey(WPARAM vk) {
    SDL_Keymod mod = SDL_GetModState();
    bool shift = (mod & KMOD_SHIFT) != 0;
    bool ctrl = (mod & KMOD_CTRL) != 0;
    if (vk >= 'A' && vk <= 'Z') {
        if (ctrl) return (int)(vk - 'A' + 1);
        bool upper = shift != ((mod & KMOD_CAPS) != 0);
        return upper ? (int)vk : (int)(vk - 'A' + 'a');
    }
    if (ctrl) return 0;
    if (vk >= '0' && vk <= '9') return shift ? 0 : (int)vk;  // shifted digits depend on the layout
    switch (vk) {
    case VK_SPACE:
        return ' ';
    case VK_RETURN:
        return '\r';
    case VK_BACK:
        return '\b';
    case VK_TAB:
        return '\t';
    case VK_ESCAPE:
        return 0x1B;
    default:
        return 0;
    }
}

}  // namespace

void SdlPostVoid(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) { Post(hwnd, message, wParam, lParam, false); }

void SdlTranslateEvents() { PumpSdlEvents(); }

void SdlPurgeMessages(HWND hwnd) {
    for (int i = 0; i < g_ringCount;)
        if (RingAt(i).hwnd == hwnd)
            RemoveAt(i);
        else
            ++i;
}

BOOL WINAPI PeekMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeMsg) {
    if (!msg) return FALSE;
    PumpSdlEvents();
    for (int i = 0; i < g_ringCount; ++i) {
        if (!Matches(RingAt(i), hwnd, filterMin, filterMax)) continue;
        *msg = RingAt(i);
        if (removeMsg & PM_REMOVE) RemoveAt(i);
        return TRUE;
    }
    // WM_QUIT is a flag, not a queued message: it comes once the queue is empty.
    bool quitInRange = (filterMin == 0 && filterMax == 0) || (WM_QUIT >= filterMin && WM_QUIT <= filterMax);
    if (g_quitPending && !hwnd && quitInRange) {
        msg->hwnd = nullptr;
        msg->message = WM_QUIT;
        msg->wParam = (WPARAM)(intptr_t)g_quitCode;
        msg->lParam = 0;
        msg->time = timeGetTime();
        msg->pt = SdlLastCursor();
        if (removeMsg & PM_REMOVE) g_quitPending = false;
        return TRUE;
    }
    return FALSE;
}

void WINAPI PostQuitMessage(int exitCode) {
    g_quitPending = true;
    g_quitCode = exitCode;
}

BOOL WINAPI TranslateMessage(const MSG* msg) {
    if (!msg) return FALSE;
    switch (msg->message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        int ch = CharForKey(msg->wParam);
        // Posted ahead of the waiting input, as Windows does with WM_CHAR.
        if (ch) Post(msg->hwnd, msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR, (WPARAM)ch, msg->lParam, true);
        return TRUE;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP:
        return TRUE;
    default:
        return FALSE;
    }
}

LRESULT WINAPI DispatchMessageA(const MSG* msg) {
    if (!msg || !msg->hwnd) return 0;
    return SdlSend(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LRESULT WINAPI DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_SYSKEYDOWN:
        if (wParam == VK_F4 && ((DWORD)lParam & KF_ALTDOWN_BIT)) SdlSend(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits belong to the system; the command is in the rest.
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            SdlSend(hwnd, WM_CLOSE, 0, 0);
            break;
        case SC_MINIMIZE:
            ShowWindow(hwnd, SW_MINIMIZE);
            break;
        default:
            // SC_SCREENSAVE, SC_MONITORPOWER: SDL keeps the screen saver off
            // while video runs; SC_KEYMENU: there is no menu to enter.
            break;
        }
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE && HIWORD(wParam) == 0) SetFocus(hwnd);
        return 0;
    default:
        return 0;
    }
}
