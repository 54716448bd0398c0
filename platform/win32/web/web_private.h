// The browser driver's own declarations: the operations its table is made
// of, and what its files share. Private to platform/win32/web; the core sees
// the table only, the WebGL device web_backend.h.
#pragma once

#include "platform/win32/driver.h"
#include "platform/win32/web/web_backend.h"

// The CSS selector of the page's one canvas.
extern const char kWebCanvas[];
// The record of the window the canvas is, or null while there is none.
Win32Window* WebCanvasWindow();

// The canvas as a native window (window.cpp); what a page cannot do (move,
// decorate, stack or raise the canvas, show an icon) is driver.cpp's.
bool WebCreateWindow(Win32Window* window, const char* title, int clientWidth, int clientHeight);
void WebDestroyWindow(Win32Window* window);
void WebShowWindow(Win32Window* window, bool show);
void WebMinimizeWindow(Win32Window* window);
void WebRestoreWindow(Win32Window* window);
void WebFocusWindow(Win32Window* window);
void WebResizeWindow(Win32Window* window, int clientWidth, int clientHeight);
void WebClientSizeOf(const Win32Window* window, int* width, int* height);

// The browser's input (events.cpp): registered once the first window exists.
void WebInstallInput();
void WebPollEvents();
bool WebWaitForTurn();
// True while a message box is open: the page's input then belongs to it.
extern bool g_webModal;

// The cursor (cursor.cpp).
void WebShowCursor(bool shown);
bool WebGetCursorPos(POINT* point);
bool WebSetCursorPos(int x, int y);
bool WebPointerLocked();
void WebRequestPointerLock();

// The message box (message_box.cpp).
int WebMessageBox(HWND owner, const Win32Box& box);

// The clocks (clock.cpp).
LONGLONG WebCounterFrequency();
LONGLONG WebCounter();
uint64_t WebMilliseconds();
