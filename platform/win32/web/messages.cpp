// The posted-message queue and the browser's input: key, mouse, wheel, focus
// and visibility events become the WM_* messages Windows posts. PeekMessageA
// gives the browser its turn when the queue is empty (Asyncify suspends the
// loop there), so events arrive and the presented frame reaches the screen.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstring>

#include "platform/win32/web/web_keymap.h"
#include "platform/trace.h"
#include "platform/win32/web/web_private.h"

bool g_webModal = false;

namespace {

const int kRingCapacity = 256;
MSG g_ring[kRingCapacity];
int g_ringStart = 0;
int g_ringCount = 0;
bool g_quitPending = false;
int g_quitCode = 0;
DWORD g_mouseButtons = 0;  // MK_ flags of the buttons held
bool g_shiftHeld = false;
bool g_controlHeld = false;
char g_charForKey[256];  // what the last press of each key typed, for WM_CHAR
bool g_framePresented = false;
bool g_waitForRetrace = false;

MSG& RingAt(int i) { return g_ring[(g_ringStart + i) % kRingCapacity]; }

bool Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool front) {
    if (g_ringCount == kRingCapacity) {
        Trace(kTraceWeb, "message queue full: message 0x%04x dropped", message);
        return false;
    }
    MSG m = {};
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = timeGetTime();
    m.pt = WebCursor();
    if (front) {
        g_ringStart = (g_ringStart + kRingCapacity - 1) % kRingCapacity;
        g_ring[g_ringStart] = m;
    } else {
        RingAt(g_ringCount) = m;
    }
    ++g_ringCount;
    return true;
}

void RemoveAt(int index) {
    for (int i = index; i < g_ringCount - 1; ++i) RingAt(i) = RingAt(i + 1);
    --g_ringCount;
}

bool Matches(const MSG& msg, HWND hwnd, UINT filterMin, UINT filterMax) {
    if (hwnd && msg.hwnd != hwnd) return false;
    if (filterMin == 0 && filterMax == 0) return true;
    return msg.message >= filterMin && msg.message <= filterMax;
}

WPARAM MouseKeyFlags() {
    return (WPARAM)(g_mouseButtons | (g_shiftHeld ? MK_SHIFT : 0) | (g_controlHeld ? MK_CONTROL : 0));
}

// Input goes to the window with the focus, else to the active one.
HWND InputWindow() {
    if (WebFindWindow(g_webFocus)) return g_webFocus;
    return WebFindWindow(g_webActive) ? g_webActive : nullptr;
}

char TypedChar(const EmscriptenKeyboardEvent& e, int vk) {
    if (e.ctrlKey && vk >= 'A' && vk <= 'Z') return (char)(vk - 'A' + 1);
    if (e.ctrlKey) return 0;
    if (e.key[0] && !e.key[1] && (unsigned char)e.key[0] < 0x80) return e.key[0];
    if (std::strcmp(e.key, "Enter") == 0) return '\r';
    if (std::strcmp(e.key, "Backspace") == 0) return '\b';
    if (std::strcmp(e.key, "Tab") == 0) return '\t';
    if (std::strcmp(e.key, "Escape") == 0) return 0x1B;
    return 0;
}

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void*) {
    if (g_webModal) return EM_FALSE;  // the message box's own keys
    const bool down = type == EMSCRIPTEN_EVENT_KEYDOWN;
    g_shiftHeld = e->shiftKey;
    g_controlHeld = e->ctrlKey;
    // With Num Lock on, the keypad's digits type digits.
    const bool numLock = (e->key[0] >= '0' && e->key[0] <= '9' && !e->key[1]) || std::strcmp(e->key, ".") == 0 ||
                         std::strcmp(e->key, ",") == 0;
    const int vk = WebVirtualKey(e->code, e->key, numLock);
    HWND hwnd = InputWindow();
    if (vk == 0 || !hwnd) return EM_FALSE;
    if (down) g_charForKey[vk] = TypedChar(*e, vk);
    // Alt (alone or with a key) and F10 are system keys; Ctrl+Alt is not, as on Windows.
    const bool alt = e->altKey;
    const bool system = vk == VK_F10 || ((alt || vk == VK_MENU) && !e->ctrlKey);
    DWORD lParam = 1;  // repeat count; the scan-code field stays 0
    if (WebIsExtendedKey(e->code)) lParam |= KF_EXTENDED_BIT;
    if (alt) lParam |= KF_ALTDOWN_BIT;
    if (!down || e->repeat) lParam |= KF_REPEAT_BIT;
    if (!down) lParam |= KF_UP_BIT;
    const UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    Post(hwnd, message, (WPARAM)vk, (LPARAM)lParam, false);
    // The page's own meaning of the key (scrolling, find, the address bar) is kept from it.
    return EM_TRUE;
}

DWORD ButtonFlag(unsigned short button) {
    switch (button) {
    case 0:
        return MK_LBUTTON;
    case 1:
        return MK_MBUTTON;
    case 2:
        return MK_RBUTTON;
    default:
        return 0;
    }
}

UINT ButtonMessage(unsigned short button, bool down) {
    switch (button) {
    case 0:
        return down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    case 1:
        return down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    case 2:
        return down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    default:
        return 0;  // the back and forward buttons: messages the program never handles
    }
}

// The client point of a mouse event: the virtual pointer's while it is locked.
POINT ClientPoint(const WebWindowRecord& rec, const EmscriptenMouseEvent& e, bool locked) {
    POINT p;
    if (locked) {
        const POINT screen = WebCursor();
        p.x = screen.x - rec.clientX;
        p.y = screen.y - rec.clientY;
    } else {
        p.x = e.targetX;
        p.y = e.targetY;
    }
    return p;
}

bool PointerLocked() {
    EmscriptenPointerlockChangeEvent state;
    return emscripten_get_pointerlock_status(&state) == EMSCRIPTEN_RESULT_SUCCESS && state.isActive;
}

EM_BOOL OnMouseMove(int, const EmscriptenMouseEvent* e, void*) {
    if (g_webModal) return EM_FALSE;
    const WebWindowRecord* rec = WebFindWindow(g_webWindow.hwnd);
    if (!rec) return EM_FALSE;
    const bool locked = PointerLocked();
    WebMoveCursor(e->movementX, e->movementY, rec->clientX + e->targetX, rec->clientY + e->targetY, !locked);
    const POINT p = ClientPoint(*rec, *e, locked);
    const LPARAM lParam = WebMakeLParam(p.x, p.y);
    // Windows keeps one pending WM_MOUSEMOVE, with the latest position.
    if (g_ringCount > 0) {
        MSG& last = RingAt(g_ringCount - 1);
        if (last.message == WM_MOUSEMOVE && last.hwnd == rec->hwnd) {
            last.lParam = lParam;
            last.wParam = MouseKeyFlags();
            last.pt = WebCursor();
            return EM_FALSE;
        }
    }
    Post(rec->hwnd, WM_MOUSEMOVE, MouseKeyFlags(), lParam, false);
    return EM_FALSE;
}

EM_BOOL OnMouseButton(int type, const EmscriptenMouseEvent* e, void*) {
    if (g_webModal) return EM_FALSE;
    const WebWindowRecord* rec = WebFindWindow(g_webWindow.hwnd);
    if (!rec || !rec->visible) return EM_FALSE;
    const bool down = type == EMSCRIPTEN_EVENT_MOUSEDOWN;
    const UINT message = ButtonMessage(e->button, down);
    if (!message) return EM_FALSE;
    if (down)
        g_mouseButtons |= ButtonFlag(e->button);
    else
        g_mouseButtons &= ~ButtonFlag(e->button);
    g_shiftHeld = e->shiftKey;
    g_controlHeld = e->ctrlKey;
    // A hidden cursor asks for Pointer Lock; the browser grants it in a click.
    if (down && WebCursorHidden() && !PointerLocked()) emscripten_request_pointerlock("#canvas", EM_FALSE);
    const POINT p = ClientPoint(*rec, *e, PointerLocked());
    Post(rec->hwnd, message, MouseKeyFlags(), WebMakeLParam(p.x, p.y), false);
    return EM_TRUE;
}

EM_BOOL OnWheel(int, const EmscriptenWheelEvent* e, void*) {
    if (g_webModal) return EM_FALSE;
    HWND hwnd = InputWindow();
    if (!hwnd || e->deltaY == 0) return EM_FALSE;
    // The browser's wheel points down for positive deltas; Windows' forward is positive.
    const int delta = e->deltaY < 0 ? WHEEL_DELTA : -WHEEL_DELTA;
    const POINT pt = WebCursor();
    Post(hwnd, WM_MOUSEWHEEL, (WPARAM)(DWORD)(MouseKeyFlags() | ((DWORD)(WORD)(short)delta << 16)),
         WebMakeLParam(pt.x, pt.y), false);
    return EM_TRUE;
}

EM_BOOL OnFocus(int type, const EmscriptenFocusEvent*, void*) {
    HWND hwnd = g_webWindow.hwnd;
    if (!hwnd || !g_webWindow.visible) return EM_FALSE;
    if (type == EMSCRIPTEN_EVENT_FOCUS) {
        WebSetActive(hwnd, WebPostVoid);
        WebSetFocusWindow(hwnd, WebPostVoid);
    } else if (g_webActive == hwnd) {
        WebSetActive(nullptr, WebPostVoid);
    }
    return EM_FALSE;
}

// A hidden tab is the page's minimised window.
EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    if (g_webWindow.hwnd) WebSetMinimized(g_webWindow.hwnd, e->hidden != 0, WebPostVoid);
    return EM_FALSE;
}

// Yields to the browser until its next animation frame, or, where the device
// presents without waiting for the retrace, for one task of its own (no timer
// clamping). The animation frame is also when the browser composites the
// canvas: a frame drawn before it would never be seen.
// clang-format off
EM_ASYNC_JS(void, WebYield, (int toNextFrame), {
    if (toNextFrame) {
        await new Promise(function(resolve) { requestAnimationFrame(function() { resolve(); }); });
    } else {
        await new Promise(function(resolve) {
            var channel = new MessageChannel();
            channel.port1.onmessage = function() { resolve(); };
            channel.port2.postMessage(0);
        });
    }
});
// clang-format on

int CharOf(WPARAM vk) { return vk < sizeof g_charForKey ? (unsigned char)g_charForKey[vk] : 0; }

}  // namespace

void WebInstallInput() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    const char* window = EMSCRIPTEN_EVENT_TARGET_WINDOW;
    emscripten_set_keydown_callback(window, nullptr, EM_FALSE, OnKey);
    emscripten_set_keyup_callback(window, nullptr, EM_FALSE, OnKey);
    emscripten_set_mousedown_callback("#canvas", nullptr, EM_FALSE, OnMouseButton);
    // Releases count wherever the pointer is by then, as with Windows' capture.
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_FALSE, OnMouseButton);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_FALSE, OnMouseMove);
    emscripten_set_wheel_callback("#canvas", nullptr, EM_FALSE, OnWheel);
    emscripten_set_focus_callback(window, nullptr, EM_FALSE, OnFocus);
    emscripten_set_blur_callback(window, nullptr, EM_FALSE, OnFocus);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibility);
}

void WebPostVoid(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) { Post(hwnd, message, wParam, lParam, false); }

void WebPurgeMessages(HWND hwnd) {
    for (int i = 0; i < g_ringCount;)
        if (RingAt(i).hwnd == hwnd)
            RemoveAt(i);
        else
            ++i;
}

void WebFramePresented(bool waitForRetrace) {
    // The page can count frames (the tests wait for them, the benchmark times them).
    // clang-format off
    EM_ASM({ Module['korvalenFrames'] = (Module['korvalenFrames'] || 0) + 1; });
    // clang-format on
    g_framePresented = true;
    g_waitForRetrace = waitForRetrace;
}

void WebSetFullscreen(bool on) {
    if (on) {
        EmscriptenFullscreenStrategy strategy = {};
        strategy.scaleMode = EMSCRIPTEN_FULLSCREEN_SCALE_ASPECT;
        strategy.canvasResolutionScaleMode = EMSCRIPTEN_FULLSCREEN_CANVAS_SCALE_NONE;
        strategy.filteringMode = EMSCRIPTEN_FULLSCREEN_FILTERING_DEFAULT;
        const EMSCRIPTEN_RESULT result = emscripten_request_fullscreen_strategy("#canvas", EM_TRUE, &strategy);
        Trace(kTraceWeb, "full screen requested: result %d", (int)result);
    } else {
        EmscriptenFullscreenChangeEvent state;
        if (emscripten_get_fullscreen_status(&state) == EMSCRIPTEN_RESULT_SUCCESS && state.isFullscreen)
            emscripten_exit_fullscreen();
    }
}

BOOL WINAPI PeekMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeMsg) {
    if (!msg) return FALSE;
    for (int attempt = 0; attempt < 2; ++attempt) {
        for (int i = 0; i < g_ringCount; ++i) {
            if (!Matches(RingAt(i), hwnd, filterMin, filterMax)) continue;
            *msg = RingAt(i);
            if (removeMsg & PM_REMOVE) RemoveAt(i);
            return TRUE;
        }
        // WM_QUIT is a flag, not a queued message: it comes once the queue is empty.
        const bool quitInRange = (filterMin == 0 && filterMax == 0) || (WM_QUIT >= filterMin && WM_QUIT <= filterMax);
        if (g_quitPending && !hwnd && quitInRange) {
            msg->hwnd = nullptr;
            msg->message = WM_QUIT;
            msg->wParam = (WPARAM)(intptr_t)g_quitCode;
            msg->lParam = 0;
            msg->time = timeGetTime();
            msg->pt = WebCursor();
            if (removeMsg & PM_REMOVE) g_quitPending = false;
            return TRUE;
        }
        if (attempt == 1) break;
        // Nothing queued: the browser's turn, then what it delivered meanwhile.
        // Without a frame drawn since the last turn the loop would spin, so it
        // waits for the next animation frame then too.
        const bool drawn = g_framePresented;
        g_framePresented = false;
        WebYield(!drawn || g_waitForRetrace ? 1 : 0);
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
        const int ch = CharOf(msg->wParam);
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
    return WebSend(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LRESULT WINAPI DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_SYSKEYDOWN:
        // The browser keeps Alt+F4 for itself where it has windows; the key
        // reaches the page only in a frameless browser.
        if (wParam == VK_F4 && ((DWORD)lParam & KF_ALTDOWN_BIT)) WebSend(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_SYSCOMMAND:
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            WebSend(hwnd, WM_CLOSE, 0, 0);
            break;
        case SC_MINIMIZE:
            ShowWindow(hwnd, SW_MINIMIZE);
            break;
        default:
            // SC_SCREENSAVE, SC_MONITORPOWER: a page has no say; SC_KEYMENU: no menu.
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
