// The page's canvas as the browser driver's one native window: its drawing
// size, its visibility, the page's title as the caption, the keyboard focus,
// and the Fullscreen API for the WebGL device.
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
    if (on) {
        EmscriptenFullscreenStrategy strategy = {};
        strategy.scaleMode = EMSCRIPTEN_FULLSCREEN_SCALE_ASPECT;
        strategy.canvasResolutionScaleMode = EMSCRIPTEN_FULLSCREEN_CANVAS_SCALE_NONE;
        strategy.filteringMode = EMSCRIPTEN_FULLSCREEN_FILTERING_DEFAULT;
        const EMSCRIPTEN_RESULT result = emscripten_request_fullscreen_strategy(kWebCanvas, EM_TRUE, &strategy);
        Trace(kTraceWeb, "full screen requested: result %d", (int)result);
    } else {
        EmscriptenFullscreenChangeEvent state;
        if (emscripten_get_fullscreen_status(&state) == EMSCRIPTEN_RESULT_SUCCESS && state.isFullscreen)
            emscripten_exit_fullscreen();
    }
}
