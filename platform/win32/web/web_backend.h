// What the browser window layer hands to the WebGL device; never included by
// application code.
#pragma once

#include "platform/win32.h"

// The CSS selector of the canvas behind a window handle of ours; null for an
// unknown handle. The page has one canvas: one window can exist at a time.
const char* WebCanvasOfWindow(HWND hwnd);
// The client size of a window (the canvas's drawing-buffer size).
bool WebClientSize(HWND hwnd, int* width, int* height);
// The keys pressed so far (their first press, not auto-repeats), for the
// WebGL device, which keeps the frame shown when a key goes down: a capture
// of the screen in answer to the key asks for it.
unsigned WebKeyPresses();
// Called by Present: the next empty PeekMessageA gives the browser its turn,
// at the next animation frame when waitForRetrace, else at once.
void WebFramePresented(bool waitForRetrace);
// Asks the browser to show the canvas full screen (Fullscreen API) or to leave
// full screen. The browser may refuse (no user gesture, a headless browser);
// the canvas then stays in the page at its size.
void WebSetFullscreen(bool on);
// Called by the WebGL device when the browser takes its context away (a GPU
// reset) and when it gives it back: the window stops its frames meanwhile,
// as a minimised one, and the page tells the user it waits.
void WebGraphicsLost(bool lost);
