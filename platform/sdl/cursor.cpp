// The mouse cursor: ShowCursor's display count, and the position in screen
// coordinates through SDL's global mouse state and warping. No cursor shapes
// beyond SDL's default arrow.
#include "platform/sdl/sdl_private.h"

namespace {

int g_cursorCount = 0;  // Windows' display count: shown while >= 0
POINT g_lastCursor = {0, 0};

}  // namespace

void SdlNoteCursor(int x, int y)
{
    g_lastCursor.x = x;
    g_lastCursor.y = y;
}

POINT SdlLastCursor()
{
    return g_lastCursor;
}

int WINAPI ShowCursor(BOOL show)
{
    g_cursorCount += show ? 1 : -1;
    // SDL's switch is not a counter: set it from ours on every call.
    if (SdlVideoInit())
        SDL_ShowCursor(g_cursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return g_cursorCount;
}

BOOL WINAPI GetCursorPos(POINT* point)
{
    if (!point || !SdlVideoInit())
        return FALSE;
    // SDL caches the global position and refreshes it from the events.
    SDL_PumpEvents();
    int x = 0, y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    point->x = x;
    point->y = y;
    g_lastCursor = *point;
    return TRUE;
}

BOOL WINAPI SetCursorPos(int x, int y)
{
    if (!SdlVideoInit())
        return FALSE;
    if (SDL_WarpMouseGlobal(x, y) != 0) {
        SdlTraceUnhandled("SDL_WarpMouseGlobal unsupported by the video driver", 0);
        return FALSE;
    }
    g_lastCursor.x = x;
    g_lastCursor.y = y;
    return TRUE;
}
