// The browser's input reported to the Win32 core: key, mouse, wheel, focus
// and visibility events, as they come (while the program is suspended in the
// browser's turn). The turn itself: where the core's queue is empty the
// program yields (Asyncify) to the next animation frame or one task, so
// events arrive and the presented frame reaches the screen.
#include <emscripten.h>
#include <emscripten/html5.h>

#include "platform/win32/web/web_private.h"
#include "platform/win32/web/web_translate.h"

bool g_webModal = false;

namespace {

bool g_framePresented = false;
bool g_waitForRetrace = false;

unsigned ModifiersOf(const EmscriptenMouseEvent& e) { return WebModifiers(e.shiftKey, e.ctrlKey, e.altKey); }

// The client point of a mouse event. A hidden or locked pointer is ours
// alone (the virtual one SetCursorPos moves), moved on by the motion; a
// visible, unlocked one is where the browser shows it.
POINT ClientPoint(const Win32Window& rec, const EmscriptenMouseEvent& e, int movementX, int movementY) {
    if (!WebPointerLocked() && !Win32CursorHidden()) return POINT{e.targetX, e.targetY};
    const POINT screen = Win32LastCursor();
    return POINT{screen.x + movementX - rec.clientX, screen.y + movementY - rec.clientY};
}

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void*) {
    if (g_webModal) return EM_FALSE;  // the message box's own keys
    WebKey key;
    if (!WebTranslateKey(e->code, e->key, e->shiftKey, e->ctrlKey, e->altKey, e->repeat, &key)) return EM_FALSE;
    // The page's own meaning of a key the program takes (scrolling, find, the address bar) is kept from it.
    return Win32KeyEvent(nullptr, key.virtualKey, type == EMSCRIPTEN_EVENT_KEYDOWN, key.flags, key.typed) ? EM_TRUE
                                                                                                          : EM_FALSE;
}

EM_BOOL OnMouseMove(int, const EmscriptenMouseEvent* e, void*) {
    const Win32Window* rec = WebCanvasWindow();
    if (g_webModal || !rec) return EM_FALSE;
    const POINT p = ClientPoint(*rec, *e, e->movementX, e->movementY);
    Win32MouseMoveEvent(rec->hwnd, p.x, p.y, ModifiersOf(*e));
    return EM_FALSE;
}

EM_BOOL OnMouseButton(int type, const EmscriptenMouseEvent* e, void*) {
    const Win32Window* rec = WebCanvasWindow();
    Win32Button button;
    if (g_webModal || !rec || !rec->visible || !WebButton(e->button, &button)) return EM_FALSE;
    const bool down = type == EMSCRIPTEN_EVENT_MOUSEDOWN;
    // A hidden cursor asks for Pointer Lock; the browser grants it in a click.
    if (down && Win32CursorHidden() && !WebPointerLocked()) emscripten_request_pointerlock(kWebCanvas, EM_FALSE);
    const POINT p = ClientPoint(*rec, *e, 0, 0);
    Win32MouseButtonEvent(rec->hwnd, button, down, p.x, p.y, ModifiersOf(*e));
    return EM_TRUE;
}

EM_BOOL OnWheel(int, const EmscriptenWheelEvent* e, void*) {
    if (g_webModal) return EM_FALSE;
    return Win32MouseWheelEvent(nullptr, WebWheelDelta(e->deltaY), ModifiersOf(e->mouse)) ? EM_TRUE : EM_FALSE;
}

EM_BOOL OnFocus(int type, const EmscriptenFocusEvent*, void*) {
    const Win32Window* rec = WebCanvasWindow();
    if (rec && rec->visible) Win32FocusEvent(rec->hwnd, type == EMSCRIPTEN_EVENT_FOCUS);
    return EM_FALSE;
}

// A hidden tab is the page's minimised window.
EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    if (const Win32Window* rec = WebCanvasWindow()) {
        if (e->hidden)
            Win32MinimizedEvent(rec->hwnd);
        else
            Win32RestoredEvent(rec->hwnd);
    }
    return EM_FALSE;
}

// Yields to the browser until its next animation frame, or, where the device
// presents without waiting for the retrace, for one task of its own (no timer
// clamping). The animation frame is also when the browser composites the
// canvas: a frame drawn before it would never be seen.
// clang-format off
EM_ASYNC_JS(void, WebYield, (int toNextFrame), {
    if (toNextFrame) {
        await new Promise(function(resolve) { requestAnimationFrame(function() { resolve(); }); });
    } else {
        await new Promise(function(resolve) {
            var channel = new MessageChannel();
            channel.port1.onmessage = function() { resolve(); };
            channel.port2.postMessage(0);
        });
    }
});
// clang-format on

}  // namespace

void WebInstallInput() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    const char* window = EMSCRIPTEN_EVENT_TARGET_WINDOW;
    emscripten_set_keydown_callback(window, nullptr, EM_FALSE, OnKey);
    emscripten_set_keyup_callback(window, nullptr, EM_FALSE, OnKey);
    emscripten_set_mousedown_callback(kWebCanvas, nullptr, EM_FALSE, OnMouseButton);
    // Releases count wherever the pointer is by then, as with Windows' capture.
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_FALSE, OnMouseButton);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_FALSE, OnMouseMove);
    emscripten_set_wheel_callback(kWebCanvas, nullptr, EM_FALSE, OnWheel);
    emscripten_set_focus_callback(window, nullptr, EM_FALSE, OnFocus);
    emscripten_set_blur_callback(window, nullptr, EM_FALSE, OnFocus);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibility);
}

// The browser's events come as they happen: nothing waits to be fetched.
void WebPollEvents() {}

bool WebWaitForTurn() {
    // Without a frame drawn since the last turn the loop would spin, so it
    // waits for the next animation frame then too.
    const bool drawn = g_framePresented;
    g_framePresented = false;
    WebYield(!drawn || g_waitForRetrace ? 1 : 0);
    return true;
}

void WebFramePresented(bool waitForRetrace) {
    // The page can count frames (the tests wait for them, the benchmark times them).
    // clang-format off
    EM_ASM({ Module['korvalenFrames'] = (Module['korvalenFrames'] || 0) + 1; });
    // clang-format on
    g_framePresented = true;
    g_waitForRetrace = waitForRetrace;
}
