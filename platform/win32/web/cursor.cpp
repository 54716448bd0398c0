// The pointer for the core. A page cannot move the pointer, so SetCursorPos
// moves a virtual one, the core's last cursor position; the browser's motion
// deltas move it on from there (events.cpp), which turns the camera by 0.1
// degree per pixel as re-centring does on Windows. While the cursor is hidden
// the canvas takes Pointer Lock, so the motion never ends at the edge of the screen.
#include <emscripten.h>
#include <emscripten/html5.h>

#include "platform/win32/web/web_private.h"

// A refusal (no user gesture, a lock just given up) leaves the pointer as it is.
// clang-format off
EM_JS(void, RequestCanvasPointerLock, (), {
    var request = Module['canvas'].requestPointerLock();
    if (request && request.catch) request.catch(function(error) { err('pointer lock refused: ' + error.message); });
});
// clang-format on

void WebRequestPointerLock() { RequestCanvasPointerLock(); }

bool WebPointerLocked() {
    EmscriptenPointerlockChangeEvent state;
    return emscripten_get_pointerlock_status(&state) == EMSCRIPTEN_RESULT_SUCCESS && state.isActive;
}

void WebShowCursor(bool shown) {
    // Pointer Lock comes with the next click on the canvas (the browser grants
    // it only in a user gesture); showing the cursor gives it back.
    // clang-format off
    EM_ASM({ Module['canvas'].style.cursor = $0 ? 'default' : 'none'; }, shown ? 1 : 0);
    // clang-format on
    if (shown && WebPointerLocked()) emscripten_exit_pointerlock();
}

bool WebGetCursorPos(POINT* point) {
    *point = Win32LastCursor();
    return true;
}

bool WebSetCursorPos(int, int) { return true; }
