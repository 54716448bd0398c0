// What the browser window layer hands to the WebGL device; never included by
// application code.
#pragma once

#include "platform/win32.h"

// The CSS selector of the canvas behind a window handle of ours; null for an
// unknown handle. The page has one canvas: one window can exist at a time.
const char* WebCanvasOfWindow(HWND hwnd);
// The client size of a window (the canvas's drawing-buffer size).
bool WebClientSize(HWND hwnd, int* width, int* height);
// Called by Present: the next empty PeekMessageA gives the browser its turn,
// at the next animation frame when waitForRetrace, else at once.
void WebFramePresented(bool waitForRetrace);
// Asks the browser to show the canvas full screen (Fullscreen API) or to leave
// full screen. The browser may refuse (no user gesture, a headless browser);
// the canvas then stays in the page at its size.
void WebSetFullscreen(bool on);
