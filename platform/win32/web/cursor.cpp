// The mouse cursor: ShowCursor's display count, and the position in screen
// coordinates. A page cannot move the pointer, so SetCursorPos moves a
// virtual one; the browser's motion deltas move it on from there, which turns
// the camera by 0.1 degree per pixel as re-centring does on Windows. While the
// cursor is hidden the canvas takes Pointer Lock, so the motion never ends at
// the edge of the screen.
#include <emscripten/html5.h>

#include "platform/win32/web/web_private.h"

namespace {

int g_cursorCount = 0;  // Windows' display count: shown while >= 0
POINT g_cursor = {0, 0};

}  // namespace

POINT WebCursor() { return g_cursor; }

bool WebCursorHidden() { return g_cursorCount < 0; }

void WebMoveCursor(int movementX, int movementY, int clientX, int clientY, bool absolute) {
    // A visible, unlocked pointer is where the browser shows it; a hidden one
    // is ours alone and only moves by the motion.
    if (absolute && !WebCursorHidden()) {
        g_cursor.x = clientX;
        g_cursor.y = clientY;
        return;
    }
    g_cursor.x += movementX;
    g_cursor.y += movementY;
}

int WINAPI ShowCursor(BOOL show) {
    g_cursorCount += show ? 1 : -1;
    // The page's cursor is switched from our count on every call. Pointer Lock
    // comes with the next click on the canvas (the browser grants it only in
    // a user gesture); showing the cursor gives it back.
    const bool hidden = g_cursorCount < 0;
    // clang-format off
    EM_ASM({ Module['canvas'].style.cursor = $0 ? 'none' : 'default'; }, hidden ? 1 : 0);
    // clang-format on
    if (!hidden) {
        EmscriptenPointerlockChangeEvent state;
        if (emscripten_get_pointerlock_status(&state) == EMSCRIPTEN_RESULT_SUCCESS && state.isActive)
            emscripten_exit_pointerlock();
    }
    return g_cursorCount;
}

BOOL WINAPI GetCursorPos(POINT* point) {
    if (!point) return FALSE;
    *point = g_cursor;
    return TRUE;
}

BOOL WINAPI SetCursorPos(int x, int y) {
    g_cursor.x = x;
    g_cursor.y = y;
    return TRUE;
}
