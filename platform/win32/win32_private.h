// State shared by the files of the Win32 core: the class registry, the window
// table, the posted-message ring, activation and focus, and the frame
// metrics. Private to platform/win32; drivers see driver.h only.
#pragma once

#include "platform/win32/driver.h"

// Windows' values for what the program never names, so win32.h leaves them out.
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010
#define MB_TYPEMASK 0x0000000FL
#define MB_ICONMASK 0x000000F0L

// Key-message lParam bits.
#define KF_EXTENDED_BIT (1u << 24)
#define KF_ALTDOWN_BIT (1u << 29)
#define KF_REPEAT_BIT (1u << 30)
#define KF_UP_BIT (1u << 31)

struct Win32WindowClass {
    bool used;
    ATOM atom;
    char name[256];
    HINSTANCE instance;
    WNDPROC proc;
    UINT style;
    HICON icon;
    HICON iconSmall;
    HCURSOR cursor;
};

enum { kWin32MaxClasses = 16, kWin32MaxWindows = 16 };

extern Win32WindowClass g_win32Classes[kWin32MaxClasses];
extern Win32Window g_win32Windows[kWin32MaxWindows];
extern HWND g_win32Active;  // the window told it is active (WM_ACTIVATE WA_ACTIVE)
extern HWND g_win32Focus;   // the window told it has the focus (WM_SETFOCUS)

int Win32FindClass(LPCSTR className, HINSTANCE instance);
HINSTANCE Win32ProgramInstance();
bool Win32IsArrowCursor(HCURSOR cursor);

// The driver's trace source, for the core's own lines.
#define WIN32_TRACE g_win32Driver.trace

// How a sequence reaches the window: sent (procedure called now) or posted.
typedef void (*Win32Deliver)(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT Win32Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void Win32SendVoid(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void Win32PostVoid(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Posts at the back of the queue, or at the front (WM_CHAR); false when full.
bool Win32Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool front);
// The newest message waiting, or null: where a WM_MOUSEMOVE is coalesced.
MSG* Win32LastPosted();
// Removes every queued message of a window (it is being destroyed).
void Win32PurgeMessages(HWND hwnd);

// Activation, focus and minimising, with the messages Windows gives for them.
void Win32SetActive(HWND hwnd, Win32Deliver deliver);
void Win32SetFocusWindow(HWND hwnd, Win32Deliver deliver);
void Win32SetMinimized(HWND hwnd, bool minimized, Win32Deliver deliver);

LPARAM Win32MakeLParam(int low, int high);
// What the last press of a key typed, for TranslateMessage's WM_CHAR; 0 for none.
int Win32TypedChar(WPARAM virtualKey);
// The pointer as now seen, for MSG.pt.
void Win32NoteCursor(POINT point);
