// The pointer for the core: SDL's cursor switch, and the position in screen
// coordinates from SDL's mouse state or X's pointer, moved by warping. No
// cursor shapes beyond SDL's default arrow.
#include "platform/win32/sdl/sdl_private.h"

namespace {

// Set once a driver refuses to warp (offscreen has no pointer at all): from
// then on the pointer is ours alone, held where SetCursorPos put it.
bool g_virtualPointer = false;

// While the pointer is inside one of our windows, SDL's position from the
// motion events (our warps included) is exact and costs no X round trip.
// SDL clamps it to the window's edge when the pointer is outside (a held
// button keeps sending motion), so a point on the edge is asked of X.
bool PointerInsideOurWindow(POINT* point) {
    SDL_Window* focus = SDL_GetMouseFocus();
    const Win32Window* rec = focus ? SdlRecordOf(focus) : nullptr;
    if (!rec || rec->minimized) return false;
    int x = 0, y = 0, width = 0, height = 0, left = 0, top = 0;
    SDL_GetMouseState(&x, &y);
    SDL_GetWindowSize(focus, &width, &height);
    if (x <= 0 || y <= 0 || x >= width - 1 || y >= height - 1) return false;
    SDL_GetWindowPosition(focus, &left, &top);
    point->x = left + x;
    point->y = top + y;
    return true;
}

}  // namespace

void SdlShowCursor(bool shown) {
    if (SdlVideoInit()) SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}

bool SdlGetCursorPos(POINT* point) {
    if (!SdlVideoInit()) return false;
    if (g_virtualPointer) {
        *point = Win32LastCursor();
        return true;
    }
    // SDL learns of motion and of our warps from the events: pump first.
    SDL_PumpEvents();
    // Elsewhere SDL's global position is a cache refreshed by XInput2 events,
    // which may not have come yet; X itself knows where the pointer is now.
    if (!PointerInsideOurWindow(point) && !SdlQueryXPointer(point)) {
        int x = 0, y = 0;
        SDL_GetGlobalMouseState(&x, &y);
        point->x = x;
        point->y = y;
    }
    return true;
}

bool SdlSetCursorPos(int x, int y) {
    if (!SdlVideoInit()) return false;
    if (g_virtualPointer) return true;
    // Already there (the pointer is still where the last warp put it): no
    // warp, and no X round trip. Motion not yet pumped is kept, not undone.
    POINT now;
    if (PointerInsideOurWindow(&now) && now.x == x && now.y == y) return true;
    if (SDL_WarpMouseGlobal(x, y) != 0) {
        TraceUnhandled(kTraceSdl, "SDL_WarpMouseGlobal unsupported by the video driver: virtual pointer", 0);
        g_virtualPointer = true;
    }
    return true;
}
