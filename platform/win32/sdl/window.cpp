// The SDL driver's native windows: an SDL window (OpenGL, made hidden) for
// each record of the core, its placement, size, decorations, stacking and
// state. The Win32 rules (messages, frame metrics, clamps) are the core's.
#include "platform/win32/sdl/sdl_private.h"

SDL_Window* SdlWindowOf(const Win32Window* window) { return reinterpret_cast<SDL_Window*>(window->native); }

Win32Window* SdlRecordOf(SDL_Window* window) {
    return Win32WindowOfNative(reinterpret_cast<Win32NativeWindow*>(window));
}

HWND SdlHwndOfId(Uint32 windowId) {
    SDL_Window* window = windowId ? SDL_GetWindowFromID(windowId) : nullptr;
    const Win32Window* rec = window ? SdlRecordOf(window) : nullptr;
    return rec ? rec->hwnd : nullptr;
}

SDL_Window* SdlWindowFromHwnd(HWND hwnd) {
    const Win32Window* rec = Win32FindWindow(hwnd);
    return rec ? SdlWindowOf(rec) : nullptr;
}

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

bool SdlCreateWindow(Win32Window* window, const char* title, int clientWidth, int clientHeight) {
    if (!SdlVideoInit()) return false;
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if (!Win32StyleDecorated((DWORD)window->style))
        flags |= SDL_WINDOW_BORDERLESS;
    else if (window->style & WS_THICKFRAME)
        flags |= SDL_WINDOW_RESIZABLE;
    int x = window->placed ? window->clientX : SDL_WINDOWPOS_UNDEFINED;
    int y = window->placed ? window->clientY : SDL_WINDOWPOS_UNDEFINED;
    SDL_Window* sdlWindow = SDL_CreateWindow(title, x, y, clientWidth, clientHeight, flags);
    if (!sdlWindow) {
        Trace(kTraceSdl, "SDL_CreateWindow failed: %s", SDL_GetError());
        return false;
    }
    SdlKeepToLargestClient(sdlWindow, window);
    window->native = reinterpret_cast<Win32NativeWindow*>(sdlWindow);
    return true;
}

void SdlDestroyWindow(Win32Window* window) { SDL_DestroyWindow(SdlWindowOf(window)); }

void SdlShowWindow(Win32Window* window, bool show) {
    SDL_Window* sdlWindow = SdlWindowOf(window);
    if (!show) {
        SDL_HideWindow(sdlWindow);
        return;
    }
    SDL_ShowWindow(sdlWindow);
    // SDL enters a hidden window's full screen as it shows it.
    SdlCoverDisplay(sdlWindow);
    if (window->placed && Win32StyleDecorated((DWORD)window->style))
        SdlPlaceClientAfterShow(sdlWindow, window->clientX, window->clientY);
}

void SdlMoveWindow(Win32Window* window, int clientX, int clientY) {
    SDL_SetWindowPosition(SdlWindowOf(window), clientX, clientY);
}

void SdlResizeWindow(Win32Window* window, int clientWidth, int clientHeight) {
    SDL_SetWindowSize(SdlWindowOf(window), clientWidth, clientHeight);
}

void SdlClientSize(const Win32Window* window, int* width, int* height) {
    SDL_GetWindowSize(SdlWindowOf(window), width, height);
}

void SdlScreenPosition(const Win32Window* window, int* clientX, int* clientY) {
    SDL_GetWindowPosition(SdlWindowOf(window), clientX, clientY);
}

void SdlSetStyle(Win32Window* window, bool bordered, bool resizable) {
    SDL_SetWindowBordered(SdlWindowOf(window), bordered ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowResizable(SdlWindowOf(window), resizable ? SDL_TRUE : SDL_FALSE);
    SdlKeepToLargestClient(SdlWindowOf(window), window);
}

void SdlSetTopmost(Win32Window* window, bool topmost) {
    SDL_SetWindowAlwaysOnTop(SdlWindowOf(window), topmost ? SDL_TRUE : SDL_FALSE);
}

void SdlRaiseWindow(Win32Window* window) { SDL_RaiseWindow(SdlWindowOf(window)); }

void SdlFocusWindow(Win32Window* window) { SDL_SetWindowInputFocus(SdlWindowOf(window)); }

void SdlMinimizeWindow(Win32Window* window) { SDL_MinimizeWindow(SdlWindowOf(window)); }

void SdlRestoreWindow(Win32Window* window) { SDL_RestoreWindow(SdlWindowOf(window)); }

bool SdlDesktopSize(int* width, int* height) {
    if (!SdlVideoInit()) return false;
    // The rectangle that holds every display, as Windows' virtual screen.
    SDL_Rect all = {0, 0, 0, 0}, bounds;
    bool any = false;
    for (int i = 0, n = SDL_GetNumVideoDisplays(); i < n; ++i) {
        if (SDL_GetDisplayBounds(i, &bounds) != 0) continue;
        if (any)
            SDL_UnionRect(&all, &bounds, &all);
        else
            all = bounds;
        any = true;
    }
    *width = all.w;
    *height = all.h;
    return any;
}

void SdlKeepToLargestClient(SDL_Window* window, const Win32Window* record) {
    int width = 0, height = 0;
    Win32LargestClientSize(record, &width, &height);
    SDL_SetWindowMaximumSize(window, width, height);
}

bool SdlLargestClientSize(SDL_Window* window, int* width, int* height) {
    const Win32Window* rec = window ? SdlRecordOf(window) : nullptr;
    if (!rec) return false;
    Win32LargestClientSize(rec, width, height);
    return true;
}
