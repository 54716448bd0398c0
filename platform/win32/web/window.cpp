// Window classes and the one window over the page's canvas: creation with
// WM_CREATE and WM_SIZE, styles, placement, showing, activation and focus with
// the messages Windows gives for them. Frame metrics are our own, so that
// AdjustWindowRect and CreateWindowExA agree on the client size.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstring>
#include <strings.h>

#include "platform/trace.h"
#include "platform/win32/web/web_private.h"

WebWindowClass g_webClasses[kWebMaxClasses];
WebWindowRecord g_webWindow;
HWND g_webActive = nullptr;
HWND g_webFocus = nullptr;

namespace {

const char kCanvas[] = "#canvas";
const int kCaptionHeight = 23;
const int kSizingBorder = 4;
const int kThinBorder = 1;
// Client size given for CW_USEDEFAULT.
const int kDefaultClientWidth = 640;
const int kDefaultClientHeight = 480;

unsigned g_nextAtom = 0;
uintptr_t g_windowSerial = 0;

bool StyleDecorated(DWORD style) {
    // An overlapped window always has a caption; a pop-up one only when asked.
    return !(style & WS_POPUP) || (style & WS_CAPTION) == WS_CAPTION;
}

struct Frame {
    int left, top, right, bottom;
};

Frame FrameMetrics(DWORD style) {
    if (!StyleDecorated(style)) return Frame{0, 0, 0, 0};
    const int border = (style & WS_THICKFRAME) ? kSizingBorder : kThinBorder;
    return Frame{border, border + kCaptionHeight, border, border};
}

bool AtomInUse(ATOM atom) {
    for (const WebWindowClass& c : g_webClasses)
        if (c.used && c.atom == atom) return true;
    return false;
}

HINSTANCE NormalizeInstance(HINSTANCE instance) { return instance ? instance : WebProgramInstance(); }

WPARAM ActivateParam(int state, HWND hwnd) {
    const WebWindowRecord* rec = WebFindWindow(hwnd);
    return (WPARAM)(DWORD)(state | (rec && rec->minimized ? 0x10000 : 0));
}

void ApplyCanvasSize(WebWindowRecord* rec) {
    emscripten_set_canvas_element_size(kCanvas, rec->clientWidth, rec->clientHeight);
    emscripten_set_element_css_size(kCanvas, rec->clientWidth, rec->clientHeight);
}

void ShowCanvas(WebWindowRecord* rec, bool show) {
    rec->visible = show;
    if (show)
        rec->style |= WS_VISIBLE;
    else
        rec->style &= ~WS_VISIBLE;
    // clang-format off
    EM_ASM({ Module['canvas'].style.visibility = $0 ? 'visible' : 'hidden'; }, show ? 1 : 0);
    // clang-format on
}

void SendSizeIfChanged(HWND hwnd) {
    WebWindowRecord* rec = WebFindWindow(hwnd);
    if (!rec || rec->minimized) return;
    if (rec->clientWidth == rec->sizeWidth && rec->clientHeight == rec->sizeHeight) return;
    rec->sizeWidth = rec->clientWidth;
    rec->sizeHeight = rec->clientHeight;
    WebSend(hwnd, WM_SIZE, SIZE_RESTORED, WebMakeLParam(rec->clientWidth, rec->clientHeight));
}

}  // namespace

// ---------------------------------------------------------------------------
// Records and delivery

WebWindowRecord* WebFindWindow(HWND hwnd) { return hwnd && g_webWindow.hwnd == hwnd ? &g_webWindow : nullptr; }

const char* WebCanvasOfWindow(HWND hwnd) { return WebFindWindow(hwnd) ? kCanvas : nullptr; }

bool WebClientSize(HWND hwnd, int* width, int* height) {
    const WebWindowRecord* rec = WebFindWindow(hwnd);
    if (!rec) return false;
    *width = rec->clientWidth;
    *height = rec->clientHeight;
    return true;
}

LPARAM WebMakeLParam(int low, int high) { return (LPARAM)(DWORD)(((DWORD)(WORD)low) | ((DWORD)(WORD)high << 16)); }

LRESULT WebSend(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Looked up on every call: a procedure may destroy the window while it runs.
    const WebWindowRecord* rec = WebFindWindow(hwnd);
    if (!rec || !rec->proc) return 0;
    WNDPROC proc = rec->proc;
    return proc(hwnd, message, wParam, lParam);
}

void WebSendVoid(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) { WebSend(hwnd, message, wParam, lParam); }

void WebSetActive(HWND hwnd, WebDeliver deliver) {
    HWND old = g_webActive;
    if (old == hwnd) return;
    g_webActive = hwnd;
    if (old && WebFindWindow(old)) {
        deliver(old, WM_ACTIVATE, ActivateParam(WA_INACTIVE, old), (LPARAM)hwnd);
        if (g_webFocus == old) WebSetFocusWindow(nullptr, deliver);
    }
    if (hwnd && g_webActive == hwnd) deliver(hwnd, WM_ACTIVATE, ActivateParam(WA_ACTIVE, hwnd), (LPARAM)old);
}

void WebSetFocusWindow(HWND hwnd, WebDeliver deliver) {
    HWND old = g_webFocus;
    if (old == hwnd) return;
    g_webFocus = hwnd;
    if (old && WebFindWindow(old)) deliver(old, WM_KILLFOCUS, (WPARAM)hwnd, 0);
    if (hwnd && g_webFocus == hwnd) deliver(hwnd, WM_SETFOCUS, (WPARAM)old, 0);
}

void WebSetMinimized(HWND hwnd, bool minimized, WebDeliver deliver) {
    WebWindowRecord* rec = WebFindWindow(hwnd);
    if (!rec || rec->minimized == minimized) return;
    rec->minimized = minimized;
    if (minimized) {
        rec->sizeWidth = 0;
        rec->sizeHeight = 0;
        deliver(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
        if (g_webActive == hwnd)
            WebSetActive(nullptr, deliver);
        else if (WebFindWindow(hwnd))
            deliver(hwnd, WM_ACTIVATE, ActivateParam(WA_INACTIVE, hwnd), 0);
        return;
    }
    if (g_webActive == hwnd)
        deliver(hwnd, WM_ACTIVATE, ActivateParam(WA_ACTIVE, hwnd), 0);
    else
        WebSetActive(hwnd, deliver);
    rec = WebFindWindow(hwnd);
    if (!rec || rec->minimized) return;
    rec->sizeWidth = rec->clientWidth;
    rec->sizeHeight = rec->clientHeight;
    deliver(hwnd, WM_SIZE, SIZE_RESTORED, WebMakeLParam(rec->clientWidth, rec->clientHeight));
}

// ---------------------------------------------------------------------------
// Window classes

int WebFindClass(LPCSTR className, HINSTANCE instance) {
    if (!className) return -1;
    instance = NormalizeInstance(instance);
    for (int i = 0; i < kWebMaxClasses; ++i) {
        const WebWindowClass& c = g_webClasses[i];
        if (!c.used || c.instance != instance) continue;
        if (IS_INTRESOURCE(className)) {
            if (c.atom == (ATOM)(ULONG_PTR)className) return i;
        } else if (strcasecmp(c.name, className) == 0) {
            return i;
        }
    }
    return -1;
}

ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* wc) {
    if (!wc || wc->cbSize != sizeof(WNDCLASSEXA) || !wc->lpfnWndProc || !wc->lpszClassName ||
        IS_INTRESOURCE(wc->lpszClassName))
        return 0;
    const size_t length = std::strlen(wc->lpszClassName);
    if (length == 0 || length >= sizeof g_webClasses[0].name) return 0;
    if (WebFindClass(wc->lpszClassName, wc->hInstance) >= 0) {
        Trace(kTraceWeb, "RegisterClassExA: class \"%s\" already exists", wc->lpszClassName);
        return 0;
    }
    for (WebWindowClass& c : g_webClasses) {
        if (c.used) continue;
        ATOM atom;
        do {
            atom = (ATOM)(0xC000 + (g_nextAtom++ % 0x4000));
        } while (AtomInUse(atom));
        c = WebWindowClass{};
        c.used = true;
        c.atom = atom;
        std::memcpy(c.name, wc->lpszClassName, length + 1);
        c.instance = NormalizeInstance(wc->hInstance);
        c.proc = wc->lpfnWndProc;
        return atom;
    }
    Trace(kTraceWeb, "RegisterClassExA: class table full");
    return 0;
}

BOOL WINAPI UnregisterClassA(LPCSTR className, HINSTANCE instance) {
    const int index = WebFindClass(className, instance);
    if (index < 0) return FALSE;
    if (g_webWindow.hwnd && g_webWindow.classIndex == index) {
        Trace(kTraceWeb, "UnregisterClassA: class \"%s\" still has a window", g_webClasses[index].name);
        return FALSE;
    }
    g_webClasses[index] = WebWindowClass{};
    return TRUE;
}

// ---------------------------------------------------------------------------
// Windows

BOOL WINAPI SetRect(RECT* rect, int left, int top, int right, int bottom) {
    if (!rect) return FALSE;
    rect->left = left;
    rect->top = top;
    rect->right = right;
    rect->bottom = bottom;
    return TRUE;
}

BOOL WINAPI AdjustWindowRect(RECT* rect, DWORD style, BOOL menu) {
    if (!rect) return FALSE;
    const Frame f = FrameMetrics(style);
    rect->left -= f.left;
    rect->top -= f.top + (menu ? 20 : 0);
    rect->right += f.right;
    rect->bottom += f.bottom;
    return TRUE;
}

HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                            int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    (void)exStyle;
    (void)menu;
    (void)param;
    const int classIndex = WebFindClass(className, instance);
    if (classIndex < 0) {
        Trace(kTraceWeb, "CreateWindowExA: class not registered");
        return nullptr;
    }
    if (parent && !WebFindWindow(parent)) return nullptr;
    if (g_webWindow.hwnd) {
        Trace(kTraceWeb, "CreateWindowExA: the page's canvas already belongs to a window");
        return nullptr;
    }
    const Frame f = FrameMetrics(style);
    int clientWidth = kDefaultClientWidth, clientHeight = kDefaultClientHeight;
    if (width != CW_USEDEFAULT) {
        clientWidth = width - f.left - f.right > 1 ? width - f.left - f.right : 1;
        clientHeight = height - f.top - f.bottom > 1 ? height - f.top - f.bottom : 1;
    }
    WebWindowRecord& rec = g_webWindow;
    rec = WebWindowRecord{};
    // Unique per creation and never reused, so a stale handle finds nothing.
    rec.hwnd = reinterpret_cast<HWND>((uintptr_t)0x10000 + (++g_windowSerial << 4));
    rec.classIndex = classIndex;
    rec.proc = g_webClasses[classIndex].proc;
    rec.style = (LONG)(style & ~(DWORD)WS_VISIBLE);
    rec.clientWidth = clientWidth;
    rec.clientHeight = clientHeight;
    rec.sizeWidth = clientWidth;
    rec.sizeHeight = clientHeight;
    rec.clientX = x != CW_USEDEFAULT ? x + f.left : 0;
    rec.clientY = x != CW_USEDEFAULT ? y + f.top : 0;
    ApplyCanvasSize(&rec);
    ShowCanvas(&rec, false);
    // The caption is the page's title.
    emscripten_set_window_title(windowName ? windowName : "");
    WebInstallInput();
    HWND hwnd = rec.hwnd;

    if (WebSend(hwnd, WM_CREATE, 0, 0) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    if (!WebFindWindow(hwnd)) return nullptr;
    WebSend(hwnd, WM_SIZE, SIZE_RESTORED, WebMakeLParam(clientWidth, clientHeight));
    if ((style & WS_VISIBLE) && WebFindWindow(hwnd)) ShowWindow(hwnd, SW_SHOW);
    return WebFindWindow(hwnd) ? hwnd : nullptr;
}

BOOL WINAPI DestroyWindow(HWND hwnd) {
    WebWindowRecord* rec = WebFindWindow(hwnd);
    if (!rec) return FALSE;
    // As on Windows, the window is hidden and deactivated before WM_DESTROY.
    if (rec->visible) ShowCanvas(rec, false);
    if (g_webActive == hwnd) WebSetActive(nullptr, WebSendVoid);
    if (g_webFocus == hwnd) WebSetFocusWindow(nullptr, WebSendVoid);
    WebSend(hwnd, WM_DESTROY, 0, 0);
    if (!WebFindWindow(hwnd)) return TRUE;  // destroyed from inside its own WM_DESTROY
    g_webWindow = WebWindowRecord{};
    if (g_webActive == hwnd) g_webActive = nullptr;
    if (g_webFocus == hwnd) g_webFocus = nullptr;
    WebPurgeMessages(hwnd);
    return TRUE;
}

LONG WINAPI GetWindowLongA(HWND hwnd, int index) {
    const WebWindowRecord* rec = WebFindWindow(hwnd);
    if (!rec) return 0;
    if (index != GWL_STYLE) {
        Trace(kTraceWeb, "GetWindowLongA: index %d not supported", index);
        return 0;
    }
    return rec->style;
}

LONG WINAPI SetWindowLongA(HWND hwnd, int index, LONG value) {
    WebWindowRecord* rec = WebFindWindow(hwnd);
    if (!rec) return 0;
    if (index != GWL_STYLE) {
        Trace(kTraceWeb, "SetWindowLongA: index %d not supported", index);
        return 0;
    }
    const LONG previous = rec->style;
    const bool visible = ((DWORD)value & WS_VISIBLE) != 0;
    rec->style = value;
    // WS_VISIBLE is the visibility itself; no messages come with it.
    if (visible != rec->visible) ShowCanvas(rec, visible);
    return previous;
}

BOOL WINAPI SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    (void)insertAfter;  // one window: nothing to stack it against
    WebWindowRecord* rec = WebFindWindow(hwnd);
    if (!rec) return FALSE;
    const Frame f = FrameMetrics((DWORD)rec->style);
    if (!(flags & SWP_NOMOVE)) {
        // The canvas stays where the page puts it; the position is kept for
        // the screen coordinates of the pointer.
        rec->clientX = x + f.left;
        rec->clientY = y + f.top;
    }
    if (!(flags & SWP_NOSIZE)) {
        rec->clientWidth = cx - f.left - f.right > 1 ? cx - f.left - f.right : 1;
        rec->clientHeight = cy - f.top - f.bottom > 1 ? cy - f.top - f.bottom : 1;
        ApplyCanvasSize(rec);
    }
    if ((flags & SWP_HIDEWINDOW) && rec->visible) {
        ShowCanvas(rec, false);
        if (g_webActive == hwnd) WebSetActive(nullptr, WebSendVoid);
    }
    if ((flags & SWP_SHOWWINDOW) && !rec->visible) ShowCanvas(rec, true);
    SendSizeIfChanged(hwnd);
    rec = WebFindWindow(hwnd);
    if (rec && rec->visible && !(flags & SWP_NOACTIVATE) && g_webActive != hwnd) WebSetActive(hwnd, WebSendVoid);
    return TRUE;
}

BOOL WINAPI ShowWindow(HWND hwnd, int cmdShow) {
    WebWindowRecord* rec = WebFindWindow(hwnd);
    if (!rec) return FALSE;
    const BOOL wasVisible = rec->visible ? TRUE : FALSE;
    switch (cmdShow) {
    case SW_HIDE:
        if (rec->visible) {
            WebSend(hwnd, WM_SHOWWINDOW, FALSE, 0);
            if ((rec = WebFindWindow(hwnd)) != nullptr) ShowCanvas(rec, false);
            if (g_webActive == hwnd) WebSetActive(nullptr, WebSendVoid);
        }
        return wasVisible;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
        // A page cannot be minimised: the canvas is hidden instead.
        if (!rec->visible) {
            WebSend(hwnd, WM_SHOWWINDOW, TRUE, 0);
            if (!WebFindWindow(hwnd)) return wasVisible;
        }
        ShowCanvas(rec, false);
        WebSetMinimized(hwnd, true, WebSendVoid);
        return wasVisible;
    case SW_SHOW:
    case SW_SHOWNORMAL:
    case SW_RESTORE:
        break;
    default:
        Trace(kTraceWeb, "ShowWindow: command %d not supported", cmdShow);
        break;
    }
    if (!rec->visible) {
        WebSend(hwnd, WM_SHOWWINDOW, TRUE, 0);
        if ((rec = WebFindWindow(hwnd)) == nullptr) return wasVisible;
        ShowCanvas(rec, true);
    }
    if (rec->minimized && cmdShow != SW_SHOW) WebSetMinimized(hwnd, false, WebSendVoid);
    if ((rec = WebFindWindow(hwnd)) != nullptr && g_webActive != hwnd && !rec->minimized)
        WebSetActive(hwnd, WebSendVoid);
    return wasVisible;
}

BOOL WINAPI SetForegroundWindow(HWND hwnd) {
    if (!WebFindWindow(hwnd)) return FALSE;
    WebSetActive(hwnd, WebSendVoid);
    return TRUE;
}

HWND WINAPI SetFocus(HWND hwnd) {
    HWND previous = g_webFocus;
    if (!hwnd) {
        WebSetFocusWindow(nullptr, WebSendVoid);
        return previous;
    }
    WebWindowRecord* rec = WebFindWindow(hwnd);
    if (!rec) return nullptr;
    if (g_webFocus == hwnd) return hwnd;
    if (g_webActive != hwnd) WebSetActive(hwnd, WebSendVoid);
    if ((rec = WebFindWindow(hwnd)) == nullptr) return nullptr;
    // clang-format off
    if (rec->visible && !rec->minimized) EM_ASM({ Module['canvas'].focus(); });
    // clang-format on
    WebSetFocusWindow(hwnd, WebSendVoid);
    return previous;
}

BOOL WINAPI GetClientRect(HWND hwnd, RECT* rect) {
    const WebWindowRecord* rec = WebFindWindow(hwnd);
    if (!rec || !rect) return FALSE;
    if (rec->minimized) return SetRect(rect, 0, 0, 0, 0);
    return SetRect(rect, 0, 0, rec->clientWidth, rec->clientHeight);
}
