// The browser's input reported to the Win32 core: key, mouse, wheel, touch,
// focus and visibility events, as they come (while the program is suspended
// in the browser's turn), and the touch screen's controls: a finger dragged
// on the canvas moves the pointer as the mouse does, and a row of buttons
// (shown where the page sees a touch screen) presses keys and the mouse
// buttons. A tab hidden or graphics lost make the canvas a minimised window.
// The turn itself: where the core's queue is empty the program yields
// (Asyncify) to the next animation frame or one task, so events arrive and the
// presented frame reaches the screen.
#include <emscripten.h>
#include <emscripten/html5.h>

#include "platform/win32/web/web_private.h"
#include "platform/win32/web/web_translate.h"

bool g_webModal = false;

namespace {

bool g_framePresented = false;
bool g_waitForRetrace = false;
unsigned g_keyPresses = 0;

unsigned ModifiersOf(const EmscriptenMouseEvent& e) { return WebModifiers(e.shiftKey, e.ctrlKey, e.altKey); }

// The pointer moved on by a motion of the mouse or a finger, as a client point.
POINT MovedPointer(const Win32Window& rec, int movementX, int movementY) {
    const POINT screen = Win32LastCursor();
    return POINT{screen.x + movementX - rec.clientX, screen.y + movementY - rec.clientY};
}

// The client point of a mouse event. A hidden or locked pointer is ours
// alone (the virtual one SetCursorPos moves), moved on by the motion; a
// visible, unlocked one is where the browser shows it.
POINT ClientPoint(const Win32Window& rec, const EmscriptenMouseEvent& e, int movementX, int movementY) {
    if (!WebPointerLocked() && !Win32CursorHidden()) return POINT{e.targetX, e.targetY};
    return MovedPointer(rec, movementX, movementY);
}

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void*) {
    if (g_webModal) return EM_FALSE;  // the message box's own keys
    WebKey key;
    if (!WebTranslateKey(e->code, e->key, e->shiftKey, e->ctrlKey, e->altKey, e->repeat, &key)) return EM_FALSE;
    if (type == EMSCRIPTEN_EVENT_KEYDOWN && !e->repeat) ++g_keyPresses;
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
    if (down && Win32CursorHidden() && !WebPointerLocked()) WebRequestPointerLock();
    const POINT p = ClientPoint(*rec, *e, 0, 0);
    Win32MouseButtonEvent(rec->hwnd, button, down, p.x, p.y, ModifiersOf(*e));
    return EM_TRUE;
}

// The finger that steers: the first one put on the canvas, followed until it
// is lifted; its motion in CSS pixels turns the camera as the mouse's does.
struct Steering {
    int touch;  // its identifier, -1 for none
    int x, y;   // where it was last seen
};
Steering g_steering = {-1, 0, 0};

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void*) {
    const Win32Window* rec = WebCanvasWindow();
    if (g_webModal || !rec) return EM_FALSE;
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART && g_steering.touch < 0) {
            g_steering = Steering{t.identifier, t.clientX, t.clientY};
        } else if (t.identifier == g_steering.touch) {
            const POINT p = MovedPointer(*rec, t.clientX - g_steering.x, t.clientY - g_steering.y);
            g_steering.x = t.clientX;
            g_steering.y = t.clientY;
            Win32MouseMoveEvent(rec->hwnd, p.x, p.y, 0);
            if (type == EMSCRIPTEN_EVENT_TOUCHEND || type == EMSCRIPTEN_EVENT_TOUCHCANCEL) g_steering.touch = -1;
        }
    }
    return EM_TRUE;  // no scrolling or zooming, and no mouse events made of the touch
}

// The touch controls, left to right: flying forward and backward (the mouse
// buttons), then the keys. Shown once the page sees a touch screen.
// clang-format off
EM_JS(void, InstallTouchControls, (), {
    var row = document.getElementById('touch');
    if (!row) return;
    var controls = [['\u25B2', -1, 'fly'], ['\u25BC', -2, 'fly'], ['H', 0x48], ['F', 0x46], ['T', 0x54], ['L', 0x4C],
                    ['P', 0x50], ['1', 0x31], ['2', 0x32], ['3', 0x33], ['F4', 0x73], ['F12', 0x7B]];
    controls.forEach(function(control) {
        var button = document.createElement('button');
        button.type = 'button';
        button.textContent = control[0];
        if (control[2]) button.className = control[2];
        var held = false;
        var press = function(down) {
            if (down === held) return;
            held = down;
            button.classList.toggle('held', down);
            _WebTouchControl(control[1], down ? 1 : 0);
        };
        // Cancelling the press keeps the browser from making mouse events and focus changes of it.
        button.addEventListener('pointerdown', function(e) {
            e.preventDefault();
            button.setPointerCapture(e.pointerId);
            press(true);
        });
        button.addEventListener('pointerup', function() { press(false); });
        button.addEventListener('pointercancel', function() { press(false); });
        button.addEventListener('lostpointercapture', function() { press(false); });
        button.addEventListener('contextmenu', function(e) { e.preventDefault(); });
        row.appendChild(button);
    });
    var show = function() { row.hidden = false; };
    if (navigator.maxTouchPoints > 0) show();
    else window.addEventListener('touchstart', show, {once: true, passive: true});
});
// clang-format on

EM_BOOL OnWheel(int, const EmscriptenWheelEvent* e, void*) {
    if (g_webModal) return EM_FALSE;
    return Win32MouseWheelEvent(nullptr, WebWheelDelta(e->deltaY), ModifiersOf(e->mouse)) ? EM_TRUE : EM_FALSE;
}

EM_BOOL OnFocus(int type, const EmscriptenFocusEvent*, void*) {
    const Win32Window* rec = WebCanvasWindow();
    if (rec && rec->visible) Win32FocusEvent(rec->hwnd, type == EMSCRIPTEN_EVENT_FOCUS);
    return EM_FALSE;
}

// The canvas counts as a minimised window while the tab is hidden or the
// graphics are lost: the program draws no frames then.
bool g_tabHidden = false;
bool g_graphicsLost = false;
double g_graphicsLostAt = 0;  // ms, emscripten_get_now()
// How long the page waits for lost graphics before it gives up on them.
const double kGraphicsWaitMs = 10000;

void ReportMinimized() {
    const Win32Window* rec = WebCanvasWindow();
    if (!rec) return;
    if (g_tabHidden || g_graphicsLost)
        Win32MinimizedEvent(rec->hwnd);
    else
        Win32RestoredEvent(rec->hwnd);
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    g_tabHidden = e->hidden;
    ReportMinimized();
    return EM_FALSE;
}

// clang-format off
EM_JS(void, ShowNotice, (const char* text), {
    var notice = document.getElementById('notice');
    if (!notice) return;
    notice.textContent = text ? UTF8ToString(text) : "";
    notice.hidden = !text;
});
// clang-format on

// Yields to the browser until its next animation frame, or, where the device
// presents without waiting for the retrace, for one task of its own (no timer
// clamping). The animation frame is also when the browser composites the
// canvas: a frame drawn before it would never be seen.
// One message channel serves every unpaced turn.
// clang-format off
EM_ASYNC_JS(void, WebYield, (int toNextFrame), {
    await new Promise(function(resolve) {
        if (toNextFrame) {
            requestAnimationFrame(function() { resolve(); });
            return;
        }
        var turn = Module['korvalenTurn'];
        if (!turn) {
            turn = Module['korvalenTurn'] = {channel: new MessageChannel(), resolve: null};
            turn.channel.port1.onmessage = function() { turn.resolve(); };
        }
        turn.resolve = resolve;
        turn.channel.port2.postMessage(0);
    });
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
    emscripten_set_touchstart_callback(kWebCanvas, nullptr, EM_FALSE, OnTouch);
    emscripten_set_touchmove_callback(kWebCanvas, nullptr, EM_FALSE, OnTouch);
    emscripten_set_touchend_callback(kWebCanvas, nullptr, EM_FALSE, OnTouch);
    emscripten_set_touchcancel_callback(kWebCanvas, nullptr, EM_FALSE, OnTouch);
    InstallTouchControls();
}

// A touch control pressed or let go: a key's virtual-key code, or -1 and -2
// for the left and right mouse button at the pointer.
extern "C" EMSCRIPTEN_KEEPALIVE void WebTouchControl(int control, int down) {
    const Win32Window* rec = WebCanvasWindow();
    if (g_webModal || !rec) return;
    if (control >= 0) {
        // A letter types its lower case, as the key does without Shift.
        const int typed = control >= 'A' && control <= 'Z'   ? control - 'A' + 'a'
                          : control >= '0' && control <= '9' ? control
                                                             : 0;
        if (down) ++g_keyPresses;
        Win32KeyEvent(nullptr, control, down != 0, 0, typed);
        return;
    }
    const POINT p = MovedPointer(*rec, 0, 0);
    Win32MouseButtonEvent(rec->hwnd, control == -1 ? kWin32ButtonLeft : kWin32ButtonRight, down != 0, p.x, p.y, 0);
}

// The browser's events come as they happen: nothing waits to be fetched.
void WebPollEvents() {}

bool WebWaitForTurn() {
    // Without a frame drawn since the last turn the loop would spin, so it
    // waits for the next animation frame then too.
    const bool drawn = g_framePresented;
    g_framePresented = false;
    WebYield(!drawn || g_waitForRetrace ? 1 : 0);
    // Graphics that did not come back: the program learns its display is
    // gone and tells the user so.
    const Win32Window* rec = WebCanvasWindow();
    if (g_graphicsLost && rec && emscripten_get_now() - g_graphicsLostAt > kGraphicsWaitMs) {
        g_graphicsLost = false;
        ShowNotice(nullptr);
        Win32DisplayLostEvent(rec->hwnd);
    }
    return true;
}

void WebGraphicsLost(bool lost) {
    g_graphicsLost = lost;
    g_graphicsLostAt = emscripten_get_now();
    ShowNotice(lost ? "The graphics were lost. Waiting for them to come back..." : nullptr);
    ReportMinimized();
}

unsigned WebKeyPresses() { return g_keyPresses; }

void WebFramePresented(bool waitForRetrace) {
    // The page can count frames (the tests wait for them, the benchmark times them).
    // clang-format off
    EM_ASM({ Module['korvalenFrames'] = (Module['korvalenFrames'] || 0) + 1; });
    // clang-format on
    g_framePresented = true;
    g_waitForRetrace = waitForRetrace;
}
