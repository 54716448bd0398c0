// What the SDL driver asks of X11 itself, beside SDL: a connection of its own
// (the pointer anywhere, the screen's depth), and X errors caught around
// calls that Xlib's default handler would end the process in. Nothing without
// X11.
#include "platform/win32/sdl/sdl_private.h"

#ifdef KORVALEN_HAVE_X11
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

#else
void SdlBeginXErrorTrap(Display*) {}
bool SdlEndXErrorTrap(Display*) { return false; }
bool SdlQueryXPointer(POINT*) { return false; }
int SdlDesktopDepth() { return 0; }
#endif
