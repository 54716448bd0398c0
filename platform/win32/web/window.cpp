// The page's canvas as the browser driver's one native window: its drawing
// size, its visibility, the page's title as the caption, the keyboard focus,
// and for the WebGL device full screen (the Fullscreen API on the page's
// screen element, which holds the canvas and what is shown over it), with the
// screen kept awake there (the Screen Wake Lock API where offered).
#include <emscripten.h>
#include <emscripten/html5.h>

#include "platform/win32/web/web_private.h"

const char kWebCanvas[] = "#canvas";

namespace {

struct WebCanvas {
    bool taken;  // the page has one canvas: one window can exist at a time
    int width;
    int height;
};
WebCanvas g_canvas;

Win32NativeWindow* NativeOf(WebCanvas* canvas) { return reinterpret_cast<Win32NativeWindow*>(canvas); }

void ApplyCanvasSize() {
    emscripten_set_canvas_element_size(kWebCanvas, g_canvas.width, g_canvas.height);
    emscripten_set_element_css_size(kWebCanvas, g_canvas.width, g_canvas.height);
}

// The screen element full screen, scaled by the page's style with its aspect
// kept; a refusal (no user gesture, a headless browser) leaves it in the page.
// While it is full screen and the tab is seen, a wake lock keeps the screen on.
// clang-format off
EM_JS(void, RequestScreenFullscreen, (int on), {
    var screen = document.getElementById('screen') || Module['canvas'];
    if (!Module['korvalenWakeLock']) {
        var keeper = Module['korvalenWakeLock'] = {lock: null, asking: false};
        var keep = function() {
            var wanted = document.fullscreenElement === screen && document.visibilityState === 'visible';
            if (wanted && !keeper.lock && !keeper.asking && navigator.wakeLock) {
                keeper.asking = true;
                navigator.wakeLock.request('screen').then(function(lock) {
                    keeper.asking = false;
                    keeper.lock = lock;
                    lock.addEventListener('release', function() { if (keeper.lock === lock) keeper.lock = null; });
                    keep();
                }, function() { keeper.asking = false; });
            } else if (!wanted && keeper.lock) {
                var lock = keeper.lock;
                keeper.lock = null;
                lock.release().catch(function() {});
            }
        };
        document.addEventListener('fullscreenchange', keep);
        document.addEventListener('visibilitychange', keep);
    }
    if (on && document.fullscreenElement !== screen && screen.requestFullscreen) {
        screen.requestFullscreen().catch(function(error) { err('full screen refused: ' + error.message); });
    } else if (!on && document.fullscreenElement) {
        document.exitFullscreen().catch(function() {});
    }
});
// clang-format on

void SetCanvasVisible(bool visible) {
    // clang-format off
    EM_ASM({ Module['canvas'].style.visibility = $0 ? 'visible' : 'hidden'; }, visible ? 1 : 0);
    // clang-format on
}

}  // namespace

Win32Window* WebCanvasWindow() { return Win32WindowOfNative(NativeOf(&g_canvas)); }

bool WebCreateWindow(Win32Window* window, const char* title, int clientWidth, int clientHeight) {
    if (g_canvas.taken) {
        Trace(kTraceWeb, "CreateWindowExA: the page's canvas already belongs to a window");
        return false;
    }
    g_canvas = WebCanvas{true, clientWidth, clientHeight};
    ApplyCanvasSize();
    SetCanvasVisible(false);
    emscripten_set_window_title(title);
    WebInstallInput();
    window->native = NativeOf(&g_canvas);
    return true;
}

void WebDestroyWindow(Win32Window*) { g_canvas.taken = false; }

// A minimised window's canvas stays hidden until it is restored.
void WebShowWindow(Win32Window* window, bool show) { SetCanvasVisible(show && !window->minimized); }

void WebResizeWindow(Win32Window*, int clientWidth, int clientHeight) {
    g_canvas.width = clientWidth;
    g_canvas.height = clientHeight;
    ApplyCanvasSize();
}

void WebClientSizeOf(const Win32Window*, int* width, int* height) {
    *width = g_canvas.width;
    *height = g_canvas.height;
}

void WebFocusWindow(Win32Window*) {
    // clang-format off
    EM_ASM({ Module['canvas'].focus(); });
    // clang-format on
}

// A page cannot be minimised: the canvas is hidden instead.
void WebMinimizeWindow(Win32Window*) { SetCanvasVisible(false); }

void WebRestoreWindow(Win32Window* window) { SetCanvasVisible(window->visible); }

const char* WebCanvasOfWindow(HWND hwnd) { return Win32FindWindow(hwnd) ? kWebCanvas : nullptr; }

bool WebClientSize(HWND hwnd, int* width, int* height) {
    const Win32Window* rec = Win32FindWindow(hwnd);
    if (!rec) return false;
    WebClientSizeOf(rec, width, height);
    return true;
}

void WebSetFullscreen(bool on) {
    Trace(kTraceWeb, "full screen %s", on ? "requested" : "left");
    RequestScreenFullscreen(on ? 1 : 0);
}
