// Windows: the window table, creation and destruction, styles, placement
// with our own frame metrics and the saturating size arithmetic, showing,
// activation, focus and minimising, with the messages Windows sends
// synchronously from these calls. The native windows are the driver's.
#include <algorithm>

#include "platform/win32/win32_private.h"

Win32Window g_win32Windows[kWin32MaxWindows];
HWND g_win32Active = nullptr;
HWND g_win32Focus = nullptr;

namespace {

// Our frame metrics for a decorated window: a 23-pixel caption and a border
// of 8 pixels with a sizing frame, 3 without. The real window manager's frame
// is whatever it is: the driver places and sizes the client area, and these
// metrics only turn outer rectangles into client rectangles and back.
const int kCaptionHeight = 23;
const int kSizingBorder = 8;
const int kThinBorder = 3;
const int kMenuHeight = 20;
// Client size given for CW_USEDEFAULT.
const int kDefaultClientWidth = 640;
const int kDefaultClientHeight = 480;
const long long kIntMin = -2147483647LL - 1, kIntMax = 2147483647LL;

uint64_t g_windowSerial = 0;

struct Frame {
    int left, top, right, bottom;
};

Frame FrameMetrics(DWORD style) {
    if (!Win32StyleDecorated(style)) return Frame{0, 0, 0, 0};
    int border = (style & WS_THICKFRAME) ? kSizingBorder : kThinBorder;
    return Frame{border, border + kCaptionHeight, border, border};
}

long long Clamp(long long value, long long low, long long high) {
    return value < low ? low : value > high ? high : value;
}

// Size and position arithmetic saturates at the ends of int, as Windows' does,
// instead of overflowing on settings near INT_MAX.
int Saturate(long long value) { return (int)Clamp(value, kIntMin, kIntMax); }

// The client extent of an outer extent, within what the window can take.
int ClientExtent(int outer, int frame, int largest) { return (int)Clamp((long long)outer - frame, 1, largest); }

// Windows holds an overlapped window, or one with a sizing frame, to its
// largest tracking size: the desktop over all monitors with the frame's
// borders standing out on each side (as a maximised window's do). A pop-up
// is held to the largest drawable only.
void LargestClient(DWORD style, int* width, int* height) {
    *width = *height = kWin32LargestClient;
    int desktopWidth = 0, desktopHeight = 0;
    bool held = (style & WS_THICKFRAME) || !(style & WS_POPUP);
    if (!held || !g_win32Driver.desktopSize(&desktopWidth, &desktopHeight) || desktopWidth <= 0 || desktopHeight <= 0)
        return;
    Frame f = FrameMetrics(style);
    *width = (int)Clamp((long long)desktopWidth + 2 * f.left - f.left - f.right, 1, kIntMax);
    *height = (int)Clamp((long long)desktopHeight + 2 * f.bottom - f.top - f.bottom, 1, kIntMax);
}

HWND HandleFor(uint64_t serial) {
    // Unique per creation and never reused, so a stale handle finds nothing.
    return reinterpret_cast<HWND>((uintptr_t)0x10000 + (uintptr_t)(serial << 4));
}

void ShowNative(Win32Window* rec, bool show) {
    rec->visible = show;
    if (show)
        rec->style |= WS_VISIBLE;
    else
        rec->style &= ~WS_VISIBLE;
    g_win32Driver.showWindow(rec, show);
}

WPARAM ActivateParam(int state, HWND hwnd) {
    const Win32Window* rec = Win32FindWindow(hwnd);
    bool minimized = rec && rec->minimized;
    return (WPARAM)(DWORD)(state | (minimized ? 0x10000 : 0));
}

// Takes the native client size as the last told one; false when it was already.
bool NoteClientSize(Win32Window* rec) {
    int w = 0, h = 0;
    g_win32Driver.clientSize(rec, &w, &h);
    bool changed = w != rec->sizeWidth || h != rec->sizeHeight;
    rec->sizeWidth = w;
    rec->sizeHeight = h;
    return changed;
}

WPARAM SizeKind(const Win32Window* rec) { return rec->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED; }

// Sends the WM_SIZE Windows gives when the client size has changed.
void SendSizeIfChanged(HWND hwnd) {
    Win32Window* rec = Win32FindWindow(hwnd);
    if (!rec || rec->minimized || !NoteClientSize(rec)) return;
    Win32Send(hwnd, WM_SIZE, SizeKind(rec), Win32MakeLParam(rec->sizeWidth, rec->sizeHeight));
}

// The window's native client size against the one asked for, in the trace.
void TraceClientSize(const Win32Window* rec, const char* call, int width, int height) {
    int w = 0, h = 0;
    g_win32Driver.clientSize(rec, &w, &h);
    if (w != width || h != height)
        Trace(WIN32_TRACE, "%s client size: requested %dx%d, got %dx%d", call, width, height, w, h);
}

// Shows a hidden window with the WM_SHOWWINDOW Windows sends first; the
// record again, or null when the procedure destroyed the window.
Win32Window* ShowWithMessage(HWND hwnd) {
    Win32Send(hwnd, WM_SHOWWINDOW, TRUE, 0);
    Win32Window* rec = Win32FindWindow(hwnd);
    if (rec) ShowNative(rec, true);
    return rec;
}

void HideAndDeactivate(Win32Window* rec) {
    HWND hwnd = rec->hwnd;
    ShowNative(rec, false);
    if (g_win32Active == hwnd) Win32SetActive(nullptr, Win32SendVoid);
}

// Brings a visible window to the top and activates it, unless it already is.
void RaiseAndActivate(HWND hwnd) {
    Win32Window* rec = Win32FindWindow(hwnd);
    if (!rec || g_win32Active == hwnd) return;
    g_win32Driver.raiseWindow(rec);
    Win32SetActive(hwnd, Win32SendVoid);
}

}  // namespace

LPARAM Win32MakeLParam(int low, int high) { return (LPARAM)(DWORD)(((DWORD)(WORD)low) | ((DWORD)(WORD)high << 16)); }

bool Win32StyleDecorated(DWORD style) { return !(style & WS_POPUP) || (style & WS_CAPTION) == WS_CAPTION; }

void Win32LargestClientSize(const Win32Window* window, int* width, int* height) {
    LargestClient((DWORD)window->style, width, height);
}

Win32Window* Win32FindWindow(HWND hwnd) {
    if (!hwnd) return nullptr;
    for (Win32Window& w : g_win32Windows)
        if (w.hwnd == hwnd) return &w;
    return nullptr;
}

Win32Window* Win32WindowOfNative(const Win32NativeWindow* native) {
    if (!native) return nullptr;
    for (Win32Window& w : g_win32Windows)
        if (w.hwnd && w.native == native) return &w;
    return nullptr;
}

HWND Win32MainWindow() {
    const Win32Window* newest = nullptr;
    for (const Win32Window& w : g_win32Windows)
        if (w.hwnd && (!newest || w.serial > newest->serial)) newest = &w;
    return newest ? newest->hwnd : nullptr;
}

HWND Win32ActiveWindow() { return g_win32Active; }

void Win32ClassIcons(const Win32Window* window, HICON* iconSmall, HICON* icon) {
    const Win32WindowClass& wc = g_win32Classes[window->classIndex];
    *iconSmall = wc.iconSmall;
    *icon = wc.icon;
}

LRESULT Win32Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Looked up on every call: a procedure may destroy windows while it runs.
    const Win32Window* rec = Win32FindWindow(hwnd);
    if (!rec || !rec->proc) return 0;
    WNDPROC proc = rec->proc;
    return proc(hwnd, message, wParam, lParam);
}

void Win32SendVoid(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) { Win32Send(hwnd, message, wParam, lParam); }

void Win32SetActive(HWND hwnd, Win32Deliver deliver) {
    HWND old = g_win32Active;
    if (old == hwnd) return;
    g_win32Active = hwnd;
    if (old && Win32FindWindow(old)) {
        deliver(old, WM_ACTIVATE, ActivateParam(WA_INACTIVE, old), (LPARAM)hwnd);
        // The focus leaves with the activation; the new window takes it itself.
        if (g_win32Focus == old) Win32SetFocusWindow(nullptr, deliver);
    }
    if (hwnd && g_win32Active == hwnd) deliver(hwnd, WM_ACTIVATE, ActivateParam(WA_ACTIVE, hwnd), (LPARAM)old);
}

void Win32SetFocusWindow(HWND hwnd, Win32Deliver deliver) {
    HWND old = g_win32Focus;
    if (old == hwnd) return;
    g_win32Focus = hwnd;
    if (old && Win32FindWindow(old)) deliver(old, WM_KILLFOCUS, (WPARAM)hwnd, 0);
    if (hwnd && g_win32Focus == hwnd) deliver(hwnd, WM_SETFOCUS, (WPARAM)old, 0);
}

void Win32SetMinimized(HWND hwnd, bool minimized, Win32Deliver deliver) {
    Win32Window* rec = Win32FindWindow(hwnd);
    if (!rec || rec->minimized == minimized) return;
    rec->minimized = minimized;
    if (minimized) {
        rec->sizeWidth = 0;
        rec->sizeHeight = 0;
        deliver(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
        if (g_win32Active == hwnd) {
            Win32SetActive(nullptr, deliver);
        } else if (Win32FindWindow(hwnd)) {
            deliver(hwnd, WM_ACTIVATE, ActivateParam(WA_INACTIVE, hwnd), 0);
        }
        return;
    }
    // The window learns it is no longer minimised even when it stayed active.
    if (g_win32Active == hwnd)
        deliver(hwnd, WM_ACTIVATE, ActivateParam(WA_ACTIVE, hwnd), 0);
    else
        Win32SetActive(hwnd, deliver);
    rec = Win32FindWindow(hwnd);
    if (!rec || rec->minimized) return;
    NoteClientSize(rec);
    deliver(hwnd, WM_SIZE, SizeKind(rec), Win32MakeLParam(rec->sizeWidth, rec->sizeHeight));
}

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
    Frame f = FrameMetrics(style);
    // The width and height stay within int too, so that right - left can be taken.
    rect->left = Saturate((long long)rect->left - f.left);
    rect->top = Saturate((long long)rect->top - f.top - (menu ? kMenuHeight : 0));
    rect->right = Saturate(Clamp((long long)rect->right + f.right, kIntMin, (long long)rect->left + kIntMax));
    rect->bottom = Saturate(Clamp((long long)rect->bottom + f.bottom, kIntMin, (long long)rect->top + kIntMax));
    return TRUE;
}

HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                            int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    (void)exStyle;
    (void)menu;
    (void)param;
    int classIndex = Win32FindClass(className, instance);
    if (classIndex < 0) {
        Trace(WIN32_TRACE, "CreateWindowExA: class not registered");
        return nullptr;
    }
    if (parent && !Win32FindWindow(parent)) return nullptr;
    Win32Window* rec = nullptr;
    for (Win32Window& w : g_win32Windows)
        if (!w.hwnd) {
            rec = &w;
            break;
        }
    if (!rec) {
        Trace(WIN32_TRACE, "CreateWindowExA: window table full");
        return nullptr;
    }

    Frame f = FrameMetrics(style);
    int largestWidth = 0, largestHeight = 0;
    LargestClient(style, &largestWidth, &largestHeight);
    int clientWidth = std::min(kDefaultClientWidth, largestWidth);
    int clientHeight = std::min(kDefaultClientHeight, largestHeight);
    if (width != CW_USEDEFAULT) {
        clientWidth = ClientExtent(width, f.left + f.right, largestWidth);
        clientHeight = ClientExtent(height, f.top + f.bottom, largestHeight);
    }
    const Win32WindowClass& wc = g_win32Classes[classIndex];
    *rec = Win32Window{};
    rec->classIndex = classIndex;
    rec->proc = wc.proc;
    rec->style = (LONG)(style & ~(DWORD)WS_VISIBLE);
    rec->placed = x != CW_USEDEFAULT;
    if (rec->placed) {
        rec->clientX = Saturate((long long)x + f.left);
        rec->clientY = Saturate((long long)y + f.top);
    }
    if (!g_win32Driver.createWindow(rec, windowName ? windowName : "", clientWidth, clientHeight)) {
        *rec = Win32Window{};
        return nullptr;
    }
    g_win32Driver.setIcon(rec, wc.iconSmall, wc.icon);
    if (wc.cursor && !Win32IsArrowCursor(wc.cursor))
        Trace(WIN32_TRACE, "CreateWindowExA: class cursor is not ours, the arrow is shown");
    TraceClientSize(rec, "CreateWindowExA", clientWidth, clientHeight);
    NoteClientSize(rec);
    rec->serial = ++g_windowSerial;
    rec->hwnd = HandleFor(rec->serial);
    HWND hwnd = rec->hwnd;

    // Windows hands WM_CREATE a CREATESTRUCT; the program never reads it.
    if (Win32Send(hwnd, WM_CREATE, 0, 0) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    if ((rec = Win32FindWindow(hwnd)) == nullptr) return nullptr;
    Win32Send(hwnd, WM_SIZE, SIZE_RESTORED, Win32MakeLParam(rec->sizeWidth, rec->sizeHeight));
    if ((style & WS_VISIBLE) && Win32FindWindow(hwnd)) ShowWindow(hwnd, SW_SHOW);
    return Win32FindWindow(hwnd) ? hwnd : nullptr;
}

BOOL WINAPI DestroyWindow(HWND hwnd) {
    Win32Window* rec = Win32FindWindow(hwnd);
    if (!rec) return FALSE;
    // As on Windows, the window is hidden and deactivated before WM_DESTROY.
    if (rec->visible) ShowNative(rec, false);
    if (g_win32Active == hwnd) Win32SetActive(nullptr, Win32SendVoid);
    if (g_win32Focus == hwnd) Win32SetFocusWindow(nullptr, Win32SendVoid);
    Win32Send(hwnd, WM_DESTROY, 0, 0);
    rec = Win32FindWindow(hwnd);
    if (!rec) return TRUE;  // destroyed from inside its own WM_DESTROY
    g_win32Driver.destroyWindow(rec);
    *rec = Win32Window{};
    if (g_win32Active == hwnd) g_win32Active = nullptr;
    if (g_win32Focus == hwnd) g_win32Focus = nullptr;
    Win32PurgeMessages(hwnd);
    return TRUE;
}

LONG WINAPI GetWindowLongA(HWND hwnd, int index) {
    const Win32Window* rec = Win32FindWindow(hwnd);
    if (!rec) return 0;
    if (index != GWL_STYLE) {
        TraceUnhandled(WIN32_TRACE, "GetWindowLongA index", index);
        return 0;
    }
    return rec->style;
}

LONG WINAPI SetWindowLongA(HWND hwnd, int index, LONG value) {
    Win32Window* rec = Win32FindWindow(hwnd);
    if (!rec) return 0;
    if (index != GWL_STYLE) {
        TraceUnhandled(WIN32_TRACE, "SetWindowLongA index", index);
        return 0;
    }
    LONG previous = rec->style;
    DWORD style = (DWORD)value;
    bool decorated = Win32StyleDecorated(style);
    // The driver sees the new style in the record (its largest client size).
    rec->style = value;
    g_win32Driver.setStyle(rec, decorated, decorated && (style & WS_THICKFRAME));
    // WS_VISIBLE is the visibility itself; no messages come with it.
    bool visible = (style & WS_VISIBLE) != 0;
    if (visible != rec->visible) ShowNative(rec, visible);
    return previous;
}

BOOL WINAPI SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    Win32Window* rec = Win32FindWindow(hwnd);
    if (!rec) return FALSE;
    Frame f = FrameMetrics((DWORD)rec->style);
    if (!(flags & SWP_NOMOVE)) {
        rec->placed = true;
        rec->clientX = Saturate((long long)x + f.left);
        rec->clientY = Saturate((long long)y + f.top);
        g_win32Driver.moveWindow(rec, rec->clientX, rec->clientY);
    }
    if (!(flags & SWP_NOSIZE)) {
        int largestWidth = 0, largestHeight = 0;
        Win32LargestClientSize(rec, &largestWidth, &largestHeight);
        int w = ClientExtent(cx, f.left + f.right, largestWidth);
        int h = ClientExtent(cy, f.top + f.bottom, largestHeight);
        g_win32Driver.resizeWindow(rec, w, h);
        TraceClientSize(rec, "SetWindowPos", w, h);
    }
    if (!(flags & SWP_NOZORDER) && (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST))
        g_win32Driver.setTopmost(rec, insertAfter == HWND_TOPMOST);
    if ((flags & SWP_HIDEWINDOW) && rec->visible) HideAndDeactivate(rec);
    if ((flags & SWP_SHOWWINDOW) && !rec->visible) ShowNative(rec, true);
    SendSizeIfChanged(hwnd);
    rec = Win32FindWindow(hwnd);
    // Without SWP_NOACTIVATE a visible window is also activated.
    if (rec && rec->visible && !(flags & SWP_NOACTIVATE)) RaiseAndActivate(hwnd);
    return TRUE;
}

BOOL WINAPI ShowWindow(HWND hwnd, int cmdShow) {
    Win32Window* rec = Win32FindWindow(hwnd);
    if (!rec) return FALSE;
    BOOL wasVisible = rec->visible ? TRUE : FALSE;
    switch (cmdShow) {
    case SW_HIDE:
        if (rec->visible) {
            Win32Send(hwnd, WM_SHOWWINDOW, FALSE, 0);
            if ((rec = Win32FindWindow(hwnd)) != nullptr) HideAndDeactivate(rec);
        }
        return wasVisible;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
        if (!rec->visible && (rec = ShowWithMessage(hwnd)) == nullptr) return wasVisible;
        g_win32Driver.minimizeWindow(rec);
        Win32SetMinimized(hwnd, true, Win32SendVoid);
        return wasVisible;
    case SW_SHOW:
    case SW_SHOWNORMAL:
    case SW_RESTORE:
        break;
    default:
        TraceUnhandled(WIN32_TRACE, "ShowWindow command", cmdShow);
        break;
    }
    if (!rec->visible && (rec = ShowWithMessage(hwnd)) == nullptr) return wasVisible;
    // SW_SHOW shows a minimised window as it is; the others restore it.
    if (rec->minimized && cmdShow != SW_SHOW) {
        g_win32Driver.restoreWindow(rec);
        Win32SetMinimized(hwnd, false, Win32SendVoid);
    }
    if ((rec = Win32FindWindow(hwnd)) != nullptr && !rec->minimized) RaiseAndActivate(hwnd);
    return wasVisible;
}

BOOL WINAPI SetForegroundWindow(HWND hwnd) {
    Win32Window* rec = Win32FindWindow(hwnd);
    if (!rec) return FALSE;
    if (rec->visible) g_win32Driver.raiseWindow(rec);
    Win32SetActive(hwnd, Win32SendVoid);
    return TRUE;
}

HWND WINAPI SetFocus(HWND hwnd) {
    HWND previous = g_win32Focus;
    if (!hwnd) {
        Win32SetFocusWindow(nullptr, Win32SendVoid);
        return previous;
    }
    Win32Window* rec = Win32FindWindow(hwnd);
    if (!rec) return nullptr;
    if (g_win32Focus == hwnd) return hwnd;
    // Focusing a window of an inactive top-level window activates it first.
    if (g_win32Active != hwnd) Win32SetActive(hwnd, Win32SendVoid);
    if ((rec = Win32FindWindow(hwnd)) == nullptr) return nullptr;
    if (rec->visible && !rec->minimized) g_win32Driver.focusWindow(rec);
    Win32SetFocusWindow(hwnd, Win32SendVoid);
    return previous;
}

BOOL WINAPI GetClientRect(HWND hwnd, RECT* rect) {
    const Win32Window* rec = Win32FindWindow(hwnd);
    if (!rec || !rect) return FALSE;
    int w = 0, h = 0;
    if (!rec->minimized) g_win32Driver.clientSize(rec, &w, &h);
    return SetRect(rect, 0, 0, w, h);
}
