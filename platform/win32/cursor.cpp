// The mouse cursor: ShowCursor's display count, and the position in screen
// coordinates, asked of the driver and kept as the last seen for MSG.pt.
#include "platform/win32/win32_private.h"

namespace {

int g_cursorCount = 0;  // Windows' display count: shown while >= 0

}  // namespace

bool Win32CursorHidden() { return g_cursorCount < 0; }

int WINAPI ShowCursor(BOOL show) {
    g_cursorCount += show ? 1 : -1;
    // A system's switch is not a counter: set it from ours on every call.
    g_win32Driver.showCursor(g_cursorCount >= 0);
    return g_cursorCount;
}

BOOL WINAPI GetCursorPos(POINT* point) {
    if (!point || !g_win32Driver.getCursorPos(point)) return FALSE;
    Win32NoteCursor(*point);
    return TRUE;
}

BOOL WINAPI SetCursorPos(int x, int y) {
    if (!g_win32Driver.setCursorPos(x, y)) return FALSE;
    Win32NoteCursor(POINT{x, y});
    return TRUE;
}
