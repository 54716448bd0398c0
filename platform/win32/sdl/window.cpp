// Windows over SDL2: the window table, creation and destruction, styles,
// placement with our own frame metrics, showing, activation and focus, and
// the messages Windows sends synchronously from these calls. No input here.
#include "platform/win32/sdl/sdl_private.h"

SdlWindowRecord g_sdlWindows[kSdlMaxWindows];
HWND g_sdlActive = nullptr;
HWND g_sdlFocus = nullptr;

namespace {

// Our frame metrics for a decorated window: a 23-pixel caption and a border
// of 8 pixels with a sizing frame, 3 without. The real window manager's frame
// is whatever it is: SDL places and sizes the client area, and these metrics
// only turn outer rectangles into client rectangles and back.
const int kCaptionHeight = 23;
const int kSizingBorder = 8;
const int kThinBorder = 3;
const int kMenuHeight = 20;
// Client size given for CW_USEDEFAULT.
const int kDefaultClientWidth = 640;
const int kDefaultClientHeight = 480;

Uint64 g_windowSerial = 0;

// Size and position arithmetic saturates at the ends of int, as Windows' does,
// instead of overflowing on settings near INT_MAX.
int Saturate(long long value) { return (int)SDL_clamp(value, (long long)SDL_MIN_SINT32, (long long)SDL_MAX_SINT32); }

// The client extent of an outer extent, within what a window of ours can take.
int ClientExtent(int outer, int frame) {
    return (int)SDL_clamp((long long)outer - frame, 1LL, (long long)kSdlLargestClient);
}

HWND HandleFor(Uint64 serial) {
    // Unique per creation and never reused, so a stale handle finds nothing.
    return reinterpret_cast<HWND>((uintptr_t)0x10000 + (uintptr_t)(serial << 4));
}

Uint32 SdlFlagsForStyle(DWORD style) {
    Uint32 flags = 0;
    if (!SdlStyleDecorated(style))
        flags |= SDL_WINDOW_BORDERLESS;
    else if (style & WS_THICKFRAME)
        flags |= SDL_WINDOW_RESIZABLE;
    return flags;
}

void ShowSdlWindow(SdlWindowRecord* rec, bool show) {
    rec->visible = show;
    if (show) {
        rec->style |= WS_VISIBLE;
        SDL_ShowWindow(rec->window);
        if (rec->placed && SdlStyleDecorated((DWORD)rec->style))
            SdlPlaceClientAfterShow(rec->window, rec->clientX, rec->clientY);
    } else {
        rec->style &= ~WS_VISIBLE;
        SDL_HideWindow(rec->window);
    }
}

WPARAM ActivateParam(int state, HWND hwnd) {
    const SdlWindowRecord* rec = SdlFindWindow(hwnd);
    bool minimized = rec && rec->minimized;
    return (WPARAM)(DWORD)(state | (minimized ? 0x10000 : 0));
}

// Sends the WM_SIZE Windows gives when the client size has changed.
void SendSizeIfChanged(HWND hwnd) {
    SdlWindowRecord* rec = SdlFindWindow(hwnd);
    if (!rec || rec->minimized) return;
    int w = 0, h = 0;
    SDL_GetWindowSize(rec->window, &w, &h);
    if (w == rec->sizeWidth && h == rec->sizeHeight) return;
    rec->sizeWidth = w;
    rec->sizeHeight = h;
    SdlSend(hwnd, WM_SIZE, rec->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED, SdlMakeLParam(w, h));
}

}  // namespace

// SDL keeps the client area where asked only once it knows the window
// manager's frame (_NET_FRAME_EXTENTS, which comes after mapping); a position
// set before that places the frame there instead. So after the first showing
// wait briefly for the frame and set the position again.
void SdlPlaceClientAfterShow(SDL_Window* window, int clientX, int clientY) {
    Uint64 deadline = SDL_GetTicks64() + 200;
    int top = 0, left = 0, bottom = 0, right = 0;
    for (;;) {
        SDL_PumpEvents();
        if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0)
            return;  // the driver has no frames (offscreen): the position stands
        if (top || left || bottom || right || SDL_GetTicks64() >= deadline) break;
        SDL_Delay(1);
    }
    Trace(kTraceSdl, "frame of the window manager: left %d top %d right %d bottom %d", left, top, right, bottom);
    SDL_SetWindowPosition(window, clientX, clientY);
}

LPARAM SdlMakeLParam(int low, int high) { return (LPARAM)(DWORD)(((DWORD)(WORD)low) | ((DWORD)(WORD)high << 16)); }

bool SdlStyleDecorated(DWORD style) {
    // An overlapped window always has a caption; a pop-up one only when asked.
    return !(style & WS_POPUP) || (style & WS_CAPTION) == WS_CAPTION;
}

SdlFrame SdlFrameMetrics(DWORD style) {
    if (!SdlStyleDecorated(style)) return SdlFrame{0, 0, 0, 0};
    int border = (style & WS_THICKFRAME) ? kSizingBorder : kThinBorder;
    return SdlFrame{border, border + kCaptionHeight, border, border};
}

SdlWindowRecord* SdlFindWindow(HWND hwnd) {
    if (!hwnd) return nullptr;
    for (SdlWindowRecord& w : g_sdlWindows)
        if (w.hwnd == hwnd) return &w;
    return nullptr;
}

SdlWindowRecord* SdlFindWindowById(Uint32 windowId) {
    if (windowId == 0) return nullptr;
    for (SdlWindowRecord& w : g_sdlWindows)
        if (w.hwnd && w.windowId == windowId) return &w;
    return nullptr;
}

HWND SdlMainWindow() {
    const SdlWindowRecord* newest = nullptr;
    for (const SdlWindowRecord& w : g_sdlWindows)
        if (w.hwnd && (!newest || w.serial > newest->serial)) newest = &w;
    return newest ? newest->hwnd : nullptr;
}

SDL_Window* SdlWindowFromHwnd(HWND hwnd) {
    const SdlWindowRecord* rec = SdlFindWindow(hwnd);
    return rec ? rec->window : nullptr;
}

LRESULT SdlSend(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Looked up on every call: a procedure may destroy windows while it runs.
    const SdlWindowRecord* rec = SdlFindWindow(hwnd);
    if (!rec || !rec->proc) return 0;
    WNDPROC proc = rec->proc;
    return proc(hwnd, message, wParam, lParam);
}

void SdlSendVoid(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) { SdlSend(hwnd, message, wParam, lParam); }

void SdlSetActive(HWND hwnd, SdlDeliver deliver) {
    HWND old = g_sdlActive;
    if (old == hwnd) return;
    g_sdlActive = hwnd;
    if (old && SdlFindWindow(old)) {
        deliver(old, WM_ACTIVATE, ActivateParam(WA_INACTIVE, old), (LPARAM)hwnd);
        // The focus leaves with the activation; the new window takes it itself.
        if (g_sdlFocus == old) SdlSetFocusWindow(nullptr, deliver);
    }
    if (hwnd && g_sdlActive == hwnd) deliver(hwnd, WM_ACTIVATE, ActivateParam(WA_ACTIVE, hwnd), (LPARAM)old);
}

void SdlSetFocusWindow(HWND hwnd, SdlDeliver deliver) {
    HWND old = g_sdlFocus;
    if (old == hwnd) return;
    g_sdlFocus = hwnd;
    if (old && SdlFindWindow(old)) deliver(old, WM_KILLFOCUS, (WPARAM)hwnd, 0);
    if (hwnd && g_sdlFocus == hwnd) deliver(hwnd, WM_SETFOCUS, (WPARAM)old, 0);
}

void SdlSetMinimized(HWND hwnd, bool minimized, SdlDeliver deliver) {
    SdlWindowRecord* rec = SdlFindWindow(hwnd);
    if (!rec || rec->minimized == minimized) return;
    rec->minimized = minimized;
    if (minimized) {
        rec->sizeWidth = 0;
        rec->sizeHeight = 0;
        deliver(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
        if (g_sdlActive == hwnd) {
            SdlSetActive(nullptr, deliver);
        } else if (SdlFindWindow(hwnd)) {
            deliver(hwnd, WM_ACTIVATE, ActivateParam(WA_INACTIVE, hwnd), 0);
        }
        return;
    }
    // The window learns it is no longer minimised even when it stayed active.
    if (g_sdlActive == hwnd)
        deliver(hwnd, WM_ACTIVATE, ActivateParam(WA_ACTIVE, hwnd), 0);
    else
        SdlSetActive(hwnd, deliver);
    rec = SdlFindWindow(hwnd);
    if (!rec || rec->minimized) return;
    int w = 0, h = 0;
    SDL_GetWindowSize(rec->window, &w, &h);
    rec->sizeWidth = w;
    rec->sizeHeight = h;
    deliver(hwnd, WM_SIZE, rec->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED, SdlMakeLParam(w, h));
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
    SdlFrame f = SdlFrameMetrics(style);
    // The width and height stay within int too, so that right - left can be taken.
    rect->left = Saturate((long long)rect->left - f.left);
    rect->top = Saturate((long long)rect->top - f.top - (menu ? kMenuHeight : 0));
    rect->right = Saturate(SDL_min((long long)rect->right + f.right, (long long)rect->left + SDL_MAX_SINT32));
    rect->bottom = Saturate(SDL_min((long long)rect->bottom + f.bottom, (long long)rect->top + SDL_MAX_SINT32));
    return TRUE;
}

HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                            int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    (void)exStyle;
    (void)menu;
    (void)param;
    int classIndex = SdlFindClass(className, instance);
    if (classIndex < 0) {
        Trace(kTraceSdl, "CreateWindowExA: class not registered");
        return nullptr;
    }
    if (parent && !SdlFindWindow(parent)) return nullptr;
    SdlWindowRecord* rec = nullptr;
    for (SdlWindowRecord& w : g_sdlWindows)
        if (!w.hwnd) {
            rec = &w;
            break;
        }
    if (!rec) {
        Trace(kTraceSdl, "CreateWindowExA: window table full");
        return nullptr;
    }
    if (!SdlVideoInit()) return nullptr;

    SdlFrame f = SdlFrameMetrics(style);
    int clientWidth = kDefaultClientWidth, clientHeight = kDefaultClientHeight;
    if (width != CW_USEDEFAULT) {
        clientWidth = ClientExtent(width, f.left + f.right);
        clientHeight = ClientExtent(height, f.top + f.bottom);
    }
    int clientX = SDL_WINDOWPOS_UNDEFINED, clientY = SDL_WINDOWPOS_UNDEFINED;
    if (x != CW_USEDEFAULT) {
        clientX = Saturate((long long)x + f.left);
        clientY = Saturate((long long)y + f.top);
    }
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SdlFlagsForStyle(style);
    SDL_Window* window =
        SDL_CreateWindow(windowName ? windowName : "", clientX, clientY, clientWidth, clientHeight, flags);
    if (!window) {
        Trace(kTraceSdl, "SDL_CreateWindow failed: %s", SDL_GetError());
        return nullptr;
    }
    // The window manager keeps to the same largest size when it resizes the window.
    SDL_SetWindowMaximumSize(window, kSdlLargestClient, kSdlLargestClient);
    const SdlWindowClass& wc = g_sdlClasses[classIndex];
    SdlApplyClassIcon(window, wc.iconSmall, wc.icon);
    if (wc.cursor && !SdlIsArrowCursor(wc.cursor))
        Trace(kTraceSdl, "CreateWindowExA: class cursor is not ours, the arrow is shown");
    int gotWidth = 0, gotHeight = 0;
    SDL_GetWindowSize(window, &gotWidth, &gotHeight);
    if (gotWidth != clientWidth || gotHeight != clientHeight)
        Trace(kTraceSdl, "window client size: requested %dx%d, got %dx%d", clientWidth, clientHeight, gotWidth,
              gotHeight);

    *rec = SdlWindowRecord{};
    rec->serial = ++g_windowSerial;
    rec->hwnd = HandleFor(rec->serial);
    rec->window = window;
    rec->windowId = SDL_GetWindowID(window);
    rec->classIndex = classIndex;
    rec->proc = wc.proc;
    rec->style = (LONG)(style & ~(DWORD)WS_VISIBLE);
    rec->sizeWidth = gotWidth;
    rec->sizeHeight = gotHeight;
    rec->placed = x != CW_USEDEFAULT;
    rec->clientX = clientX;
    rec->clientY = clientY;
    HWND hwnd = rec->hwnd;

    // Windows hands WM_CREATE a CREATESTRUCT; the program never reads it.
    if (SdlSend(hwnd, WM_CREATE, 0, 0) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    if (!SdlFindWindow(hwnd)) return nullptr;
    SdlSend(hwnd, WM_SIZE, SIZE_RESTORED, SdlMakeLParam(gotWidth, gotHeight));
    if ((style & WS_VISIBLE) && SdlFindWindow(hwnd)) ShowWindow(hwnd, SW_SHOW);
    return SdlFindWindow(hwnd) ? hwnd : nullptr;
}

BOOL WINAPI DestroyWindow(HWND hwnd) {
    SdlWindowRecord* rec = SdlFindWindow(hwnd);
    if (!rec || !rec->window) return FALSE;
    // As on Windows, the window is hidden and deactivated before WM_DESTROY.
    if (rec->visible) ShowSdlWindow(rec, false);
    if (g_sdlActive == hwnd) SdlSetActive(nullptr, SdlSendVoid);
    if (g_sdlFocus == hwnd) SdlSetFocusWindow(nullptr, SdlSendVoid);
    SdlSend(hwnd, WM_DESTROY, 0, 0);
    rec = SdlFindWindow(hwnd);
    if (!rec || !rec->window) return TRUE;  // destroyed from inside its own WM_DESTROY
    SDL_Window* window = rec->window;
    rec->window = nullptr;
    *rec = SdlWindowRecord{};
    if (g_sdlActive == hwnd) g_sdlActive = nullptr;
    if (g_sdlFocus == hwnd) g_sdlFocus = nullptr;
    SdlPurgeMessages(hwnd);
    SDL_DestroyWindow(window);
    return TRUE;
}

LONG WINAPI GetWindowLongA(HWND hwnd, int index) {
    const SdlWindowRecord* rec = SdlFindWindow(hwnd);
    if (!rec) return 0;
    if (index != GWL_STYLE) {
        TraceUnhandled(kTraceSdl, "GetWindowLongA index", index);
        return 0;
    }
    return rec->style;
}

LONG WINAPI SetWindowLongA(HWND hwnd, int index, LONG value) {
    SdlWindowRecord* rec = SdlFindWindow(hwnd);
    if (!rec) return 0;
    if (index != GWL_STYLE) {
        TraceUnhandled(kTraceSdl, "SetWindowLongA index", index);
        return 0;
    }
    LONG previous = rec->style;
    DWORD style = (DWORD)value;
    bool decorated = SdlStyleDecorated(style);
    SDL_SetWindowBordered(rec->window, decorated ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowResizable(rec->window, decorated && (style & WS_THICKFRAME) ? SDL_TRUE : SDL_FALSE);
    // WS_VISIBLE is the visibility itself; no messages come with it.
    bool visible = (style & WS_VISIBLE) != 0;
    rec->style = value;
    if (visible != rec->visible) ShowSdlWindow(rec, visible);
    return previous;
}

BOOL WINAPI SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    SdlWindowRecord* rec = SdlFindWindow(hwnd);
    if (!rec) return FALSE;
    SdlFrame f = SdlFrameMetrics((DWORD)rec->style);
    if (!(flags & SWP_NOMOVE)) {
        rec->placed = true;
        rec->clientX = Saturate((long long)x + f.left);
        rec->clientY = Saturate((long long)y + f.top);
        SDL_SetWindowPosition(rec->window, rec->clientX, rec->clientY);
    }
    if (!(flags & SWP_NOSIZE)) {
        int w = ClientExtent(cx, f.left + f.right);
        int h = ClientExtent(cy, f.top + f.bottom);
        SDL_SetWindowSize(rec->window, w, h);
        int gotW = 0, gotH = 0;
        SDL_GetWindowSize(rec->window, &gotW, &gotH);
        if (gotW != w || gotH != h)
            Trace(kTraceSdl, "SetWindowPos client size: requested %dx%d, got %dx%d", w, h, gotW, gotH);
    }
    if (!(flags & SWP_NOZORDER)) {
        if (insertAfter == HWND_TOPMOST)
            SDL_SetWindowAlwaysOnTop(rec->window, SDL_TRUE);
        else if (insertAfter == HWND_NOTOPMOST)
            SDL_SetWindowAlwaysOnTop(rec->window, SDL_FALSE);
    }
    if ((flags & SWP_HIDEWINDOW) && rec->visible) {
        ShowSdlWindow(rec, false);
        if (g_sdlActive == hwnd) SdlSetActive(nullptr, SdlSendVoid);
    }
    if ((flags & SWP_SHOWWINDOW) && !rec->visible) ShowSdlWindow(rec, true);
    SendSizeIfChanged(hwnd);
    rec = SdlFindWindow(hwnd);
    // Without SWP_NOACTIVATE a visible window is also activated.
    if (rec && rec->visible && !(flags & SWP_NOACTIVATE) && g_sdlActive != hwnd) {
        SDL_RaiseWindow(rec->window);
        SdlSetActive(hwnd, SdlSendVoid);
    }
    return TRUE;
}

BOOL WINAPI ShowWindow(HWND hwnd, int cmdShow) {
    SdlWindowRecord* rec = SdlFindWindow(hwnd);
    if (!rec) return FALSE;
    BOOL wasVisible = rec->visible ? TRUE : FALSE;
    switch (cmdShow) {
    case SW_HIDE:
        if (rec->visible) {
            SdlSend(hwnd, WM_SHOWWINDOW, FALSE, 0);
            if ((rec = SdlFindWindow(hwnd)) != nullptr) ShowSdlWindow(rec, false);
            if (g_sdlActive == hwnd) SdlSetActive(nullptr, SdlSendVoid);
        }
        return wasVisible;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
        if (!rec->visible) {
            SdlSend(hwnd, WM_SHOWWINDOW, TRUE, 0);
            if ((rec = SdlFindWindow(hwnd)) == nullptr) return wasVisible;
            ShowSdlWindow(rec, true);
        }
        SDL_MinimizeWindow(rec->window);
        SdlSetMinimized(hwnd, true, SdlSendVoid);
        return wasVisible;
    case SW_SHOW:
    case SW_SHOWNORMAL:
    case SW_RESTORE:
        break;
    default:
        TraceUnhandled(kTraceSdl, "ShowWindow command", cmdShow);
        break;
    }
    if (!rec->visible) {
        SdlSend(hwnd, WM_SHOWWINDOW, TRUE, 0);
        if ((rec = SdlFindWindow(hwnd)) == nullptr) return wasVisible;
        ShowSdlWindow(rec, true);
    }
    if (rec->minimized && cmdShow != SW_SHOW) {
        SDL_RestoreWindow(rec->window);
        SdlSetMinimized(hwnd, false, SdlSendVoid);
    }
    if ((rec = SdlFindWindow(hwnd)) != nullptr && g_sdlActive != hwnd && !rec->minimized) {
        SDL_RaiseWindow(rec->window);
        SdlSetActive(hwnd, SdlSendVoid);
    }
    return wasVisible;
}

BOOL WINAPI SetForegroundWindow(HWND hwnd) {
    SdlWindowRecord* rec = SdlFindWindow(hwnd);
    if (!rec) return FALSE;
    if (rec->visible) SDL_RaiseWindow(rec->window);
    SdlSetActive(hwnd, SdlSendVoid);
    return TRUE;
}

HWND WINAPI SetFocus(HWND hwnd) {
    HWND previous = g_sdlFocus;
    if (!hwnd) {
        SdlSetFocusWindow(nullptr, SdlSendVoid);
        return previous;
    }
    SdlWindowRecord* rec = SdlFindWindow(hwnd);
    if (!rec) return nullptr;
    if (g_sdlFocus == hwnd) return hwnd;
    // Focusing a window of an inactive top-level window activates it first.
    if (g_sdlActive != hwnd) SdlSetActive(hwnd, SdlSendVoid);
    if ((rec = SdlFindWindow(hwnd)) == nullptr) return nullptr;
    if (rec->visible && !rec->minimized) SDL_SetWindowInputFocus(rec->window);
    SdlSetFocusWindow(hwnd, SdlSendVoid);
    return previous;
}

BOOL WINAPI GetClientRect(HWND hwnd, RECT* rect) {
    const SdlWindowRecord* rec = SdlFindWindow(hwnd);
    if (!rec || !rect) return FALSE;
    int w = 0, h = 0;
    if (!rec->minimized) SDL_GetWindowSize(rec->window, &w, &h);
    return SetRect(rect, 0, 0, w, h);
}
