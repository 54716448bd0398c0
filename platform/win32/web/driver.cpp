// The browser driver of the Win32 core (platform/win32/driver.h): its table.
// The page's canvas, input, dialogs and clocks through emscripten; the WebGL
// device beside it reaches the canvas through web_backend.h.
#include <emscripten.h>

#include "platform/win32/web/web_private.h"

namespace {

// The canvas stays where the page puts it: the core's record of the position
// serves for the screen coordinates of the pointer.
void MoveCanvas(Win32Window*, int, int) {}
void CanvasPosition(const Win32Window* window, int* clientX, int* clientY) {
    *clientX = window->clientX;
    *clientY = window->clientY;
}
// A page has no frame to decorate, no stacking order and no icon to show.
void StyleCanvas(Win32Window*, bool, bool) {}
void StackCanvas(Win32Window*, bool) {}
void RaiseCanvas(Win32Window*) {}
void IconOfCanvas(Win32Window*, HICON, HICON) {}

// The page's desktop is the screen it is on, or the viewport where the
// browser reports that larger (a headless one's screen is 800 x 600), in the
// CSS pixels the canvas is sized in.
bool PageDesktopSize(int* width, int* height) {
    // clang-format off
    *width = EM_ASM_INT({ return Math.max(screen.width, window.innerWidth); });
    *height = EM_ASM_INT({ return Math.max(screen.height, window.innerHeight); });
    // clang-format on
    return *width > 0 && *height > 0;
}

}  // namespace

// One entry a line, in driver.h's order.
// clang-format off
const Win32Driver g_win32Driver = {
    kTraceWeb,
    WebCreateWindow,
    WebDestroyWindow,
    WebShowWindow,
    MoveCanvas,
    WebResizeWindow,
    WebClientSizeOf,
    CanvasPosition,
    StyleCanvas,
    StackCanvas,
    RaiseCanvas,
    WebFocusWindow,
    WebMinimizeWindow,
    WebRestoreWindow,
    IconOfCanvas,
    PageDesktopSize,
    WebPollEvents,
    WebWaitForTurn,
    WebShowCursor,
    WebGetCursorPos,
    WebSetCursorPos,
    WebMessageBox,
    WebCounterFrequency,
    WebCounter,
    WebMilliseconds,
};
// clang-format on
