// What the SDL driver asks of X11 itself, beside SDL: a connection of its own
// (the pointer anywhere, the screen's depth), full screen where no window
// manager carries out SDL's request, and X errors caught around calls that
// Xlib's default handler would end the process in. Nothing without X11.
#include "platform/win32/sdl/sdl_private.h"

#ifdef KORVALEN_HAVE_X11
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// Our own connection, opened on first use and kept for the run; null where
// the video driver is not X11 or the display cannot be opened.
Display* OwnDisplay() {
    static Display* display = nullptr;
    static bool tried = false;
    if (!tried) {
        tried = true;
        const char* driver = SDL_GetCurrentVideoDriver();
        if (driver && SDL_strcmp(driver, "x11") == 0) display = XOpenDisplay(nullptr);
    }
    return display;
}

bool g_xErrorSeen = false;
XErrorHandler g_xPreviousHandler = nullptr;

int NoteXError(Display*, XErrorEvent* error) {
    g_xErrorSeen = true;
    Trace(kTraceSdl, "X error %d of request %d.%d caught", error->error_code, error->request_code, error->minor_code);
    return 0;
}

// The window an EWMH window manager names on the root window, as it names
// itself on that window; 0 where none runs (a bare X session).
Window WindowManagerCheck(Display* display) {
    Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    auto named = [&](Window on) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        Window window = 0;
        if (XGetWindowProperty(display, on, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) ==
                Success &&
            type == XA_WINDOW && format == 32 && count == 1)
            window = *reinterpret_cast<Window*>(data);
        if (data) XFree(data);
        return window;
    };
    // The window may be left over from a window manager that has ended.
    SdlBeginXErrorTrap(display);
    Window manager = named(DefaultRootWindow(display));
    Window self = manager ? named(manager) : 0;
    bool gone = SdlEndXErrorTrap(display);
    return !gone && self == manager ? manager : 0;
}

}  // namespace

void SdlBeginXErrorTrap(Display* display) {
    if (display) XSync(display, False);
    g_xErrorSeen = false;
    g_xPreviousHandler = XSetErrorHandler(NoteXError);
}

bool SdlEndXErrorTrap(Display* display) {
    if (display) XSync(display, False);
    XSetErrorHandler(g_xPreviousHandler);
    g_xPreviousHandler = nullptr;
    return g_xErrorSeen;
}

bool SdlQueryXPointer(POINT* point) {
    Display* display = OwnDisplay();
    if (!display) return false;
    Window root, child;
    int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
    unsigned int mask = 0;
    if (!XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &windowX, &windowY, &mask))
        return false;  // on another screen
    point->x = rootX;
    point->y = rootY;
    return true;
}

int SdlDesktopDepth() {
    Display* display = OwnDisplay();
    return display ? DefaultDepth(display, DefaultScreen(display)) : 0;
}

void SdlCoverDisplay(SDL_Window* window) {
    if (!(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) || !(SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN))
        return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    Display* display = info.info.x11.display;
    if (WindowManagerCheck(display)) return;
    // SDL has switched the mode and takes the window to cover the display;
    // without a window manager the X window is still where it stood on the
    // old desktop, at its old size. Put it where SDL has it.
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(window, &x, &y);
    SDL_GetWindowSize(window, &w, &h);
    XMoveResizeWindow(display, info.info.x11.window, x, y, (unsigned)w, (unsigned)h);
    XRaiseWindow(display, info.info.x11.window);
    XSync(display, False);
    Trace(kTraceSdl, "full screen without a window manager: window put at %d, %d, %d x %d", x, y, w, h);
}
#else
void SdlBeginXErrorTrap(Display*) {}
bool SdlEndXErrorTrap(Display*) { return false; }
bool SdlQueryXPointer(POINT*) { return false; }
int SdlDesktopDepth() { return 0; }
void SdlCoverDisplay(SDL_Window*) {}
#endif
