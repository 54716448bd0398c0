// State shared by the files of the browser window layer: the class registry,
// the window table, the posted-message ring, activation and focus, the
// virtual pointer. Private to platform/web.
#pragma once

#include <cstdint>

#include "platform/win32/web/web_backend.h"

// Windows' values for what the program never names, so win32.h leaves them out.
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010
#define WHEEL_DELTA 120
#define MB_TYPEMASK 0x0000000FL
#define MB_ICONMASK 0x000000F0L

// Key-message lParam bits.
#define KF_EXTENDED_BIT (1u << 24)
#define KF_ALTDOWN_BIT (1u << 29)
#define KF_REPEAT_BIT (1u << 30)
#define KF_UP_BIT (1u << 31)

struct WebWindowClass {
    bool used;
    ATOM atom;
    char name[256];
    HINSTANCE instance;
    WNDPROC proc;
};

struct WebWindowRecord {
    HWND hwnd;  // null: free slot
    int classIndex;
    WNDPROC proc;
    LONG style;
    bool visible;
    bool minimized;
    int clientWidth;  // the canvas's size
    int clientHeight;
    int sizeWidth;  // client size last told by WM_SIZE, to drop repeats of it
    int sizeHeight;
    int clientX;  // the client area's top-left corner in screen coordinates
    int clientY;
};

enum { kWebMaxClasses = 16 };

extern WebWindowClass g_webClasses[kWebMaxClasses];
extern WebWindowRecord g_webWindow;  // the one window the canvas can be
extern HWND g_webActive;
extern HWND g_webFocus;

WebWindowRecord* WebFindWindow(HWND hwnd);
int WebFindClass(LPCSTR className, HINSTANCE instance);
HINSTANCE WebProgramInstance();
LPARAM WebMakeLParam(int low, int high);

typedef void (*WebDeliver)(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT WebSend(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void WebSendVoid(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void WebPostVoid(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void WebPurgeMessages(HWND hwnd);

void WebSetActive(HWND hwnd, WebDeliver deliver);
void WebSetFocusWindow(HWND hwnd, WebDeliver deliver);
void WebSetMinimized(HWND hwnd, bool minimized, WebDeliver deliver);

// The browser's input events, registered once the first window exists.
void WebInstallInput();
// True while a message box is open: the page's input then belongs to it.
extern bool g_webModal;

// The pointer in screen coordinates (for MSG.pt and GetCursorPos).
POINT WebCursor();
// Pointer motion from the browser: deltas while the pointer is locked or the
// cursor is hidden, the client point otherwise.
void WebMoveCursor(int movementX, int movementY, int clientX, int clientY, bool absolute);
// Pointer Lock follows ShowCursor's count: hidden asks for the lock.
bool WebCursorHidden();
