// State shared by the files of the SDL window layer: the class registry, the
// window table, the posted-message ring, activation and focus.
// Private to platform/sdl; the OpenGL device sees only sdl_backend.h.
#pragma once

#include <SDL.h>

#include "platform/win32/sdl/sdl_backend.h"
#include "platform/trace.h"

// Windows' values for what the program never names, so win32.h leaves them out.
#define WM_MOVE 0x0003
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010
#define WHEEL_DELTA 120
#define MB_TYPEMASK 0x0000000FL
#define MB_ICONMASK 0x000000F0L
#define VK_SNAPSHOT 0x2C
#define VK_LWIN 0x5B
#define VK_RWIN 0x5C
#define VK_APPS 0x5D
#define VK_NUMPAD0 0x60
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
#define VK_F13 0x7C
#define VK_NUMLOCK 0x90
#define VK_SCROLL 0x91
#define VK_OEM_1 0xBA
#define VK_OEM_PLUS 0xBB
#define VK_OEM_COMMA 0xBC
#define VK_OEM_MINUS 0xBD
#define VK_OEM_PERIOD 0xBE
#define VK_OEM_2 0xBF
#define VK_OEM_3 0xC0
#define VK_OEM_4 0xDB
#define VK_OEM_5 0xDC
#define VK_OEM_6 0xDD
#define VK_OEM_7 0xDE
#define VK_OEM_102 0xE2

// Key-message lParam bits.
#define KF_EXTENDED_BIT (1u << 24)
#define KF_ALTDOWN_BIT (1u << 29)
#define KF_REPEAT_BIT (1u << 30)
#define KF_UP_BIT (1u << 31)

struct SdlWindowClass {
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

struct SdlWindowRecord {
    HWND hwnd;  // null: free slot
    SDL_Window* window;
    Uint32 windowId;
    int classIndex;
    WNDPROC proc;
    LONG style;
    bool visible;
    bool minimized;
    bool maximized;
    int sizeWidth;  // client size last told by WM_SIZE, to drop repeats of it
    int sizeHeight;
    bool placed;  // a client position was asked for (not CW_USEDEFAULT)
    int clientX;  // that position, in screen coordinates
    int clientY;
    Uint64 serial;  // creation order: the newest live window is the main window
};

enum { kSdlMaxClasses = 16, kSdlMaxWindows = 16 };

extern SdlWindowClass g_sdlClasses[kSdlMaxClasses];
extern SdlWindowRecord g_sdlWindows[kSdlMaxWindows];
extern HWND g_sdlActive;  // the window told it is active (WM_ACTIVATE WA_ACTIVE)
extern HWND g_sdlFocus;   // the window told it has the focus (WM_SETFOCUS)

// Frame metrics of our own for a window style: what lies around the client area.
struct SdlFrame {
    int left, top, right, bottom;
};
SdlFrame SdlFrameMetrics(DWORD style);
bool SdlStyleDecorated(DWORD style);
// Puts a decorated window's client area at this screen position once the
// window manager's frame is known, after the window was first shown.
void SdlPlaceClientAfterShow(SDL_Window* window, int clientX, int clientY);

SdlWindowRecord* SdlFindWindow(HWND hwnd);
SdlWindowRecord* SdlFindWindowById(Uint32 windowId);
int SdlFindClass(LPCSTR className, HINSTANCE instance);
HINSTANCE SdlProgramInstance();
// The most recently created window that still exists, or null.
HWND SdlMainWindow();

// How a sequence reaches the window: sent (procedure called now) or posted.
typedef void (*SdlDeliver)(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SdlSend(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void SdlSendVoid(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void SdlPostVoid(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Removes every queued message of a window (it is being destroyed).
void SdlPurgeMessages(HWND hwnd);
// Translates the SDL events waiting now into posted messages, as the next
// PeekMessageA would; nothing is sent to a window procedure.
void SdlTranslateEvents();

// Activation and focus changes with the messages Windows gives for them.
void SdlSetActive(HWND hwnd, SdlDeliver deliver);
void SdlSetFocusWindow(HWND hwnd, SdlDeliver deliver);
void SdlSetMinimized(HWND hwnd, bool minimized, SdlDeliver deliver);

LPARAM SdlMakeLParam(int low, int high);

// Translation of one SDL key to a Windows virtual-key code; 0 for keys without one.
int SdlVirtualKey(SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod);
bool SdlIsExtendedKey(SDL_Keycode sym, SDL_Scancode scancode);

// Icons and cursors of ours.
void SdlApplyClassIcon(SDL_Window* window, HICON iconSmall, HICON icon);
bool SdlIsArrowCursor(HCURSOR cursor);

// Cursor position in screen coordinates as last seen (for MSG.pt); no round trip.
void SdlNoteCursor(int x, int y);
POINT SdlLastCursor();

// An end asked for by a signal since the last call (taken once).
bool SdlTakeEndRequest();
// Around a message box: a signal during it ends the box and the process.
void SdlBeginBox();
void SdlEndBox();
// Ends the process as a close does: the display torn down, exit code 0.
[[noreturn]] void SdlEndForSignal();
