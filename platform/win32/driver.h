// The contract between the Win32 core (platform/win32) and a driver below it
// (sdl/, web/, or a test's): the table of native operations a driver fills in,
// the core's record of a window, and the event functions through which a
// driver reports what its system saw. A driver never builds messages itself.
// Standard C++ only, so the drivers' pure parts and the tests build anywhere.
#pragma once

#include <cstdint>

#include "platform/trace.h"
#include "platform/win32.h"

// Windows' values for keys the program never names, so win32.h leaves them out.
#define VK_CLEAR 0x0C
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
// One notch of the mouse wheel.
#define WHEEL_DELTA 120

// The keypad's digits and point as Windows gives them: VK_NUMPAD0 to
// VK_NUMPAD9 and VK_DECIMAL with Num Lock on, the navigation keys printed on
// them without. digit: 0 to 9, or -1 for the point.
inline int Win32KeypadKey(int digit, bool numLock) {
    static const int kNavigation[10] = {VK_INSERT, VK_END,   VK_DOWN, VK_NEXT, VK_LEFT,
                                        VK_CLEAR,  VK_RIGHT, VK_HOME, VK_UP,   VK_PRIOR};
    if (digit < 0) return numLock ? VK_DECIMAL : VK_DELETE;
    return numLock ? VK_NUMPAD0 + digit : kNavigation[digit];
}

// The largest client width and height of a window that Windows does not hold
// to the desktop (a pop-up: full screen), and of any window where the driver
// knows no desktop: a drawable the renderers take in a few hundred MiB
// (32767 x 32767 aborted inside Xlib at Present). See Win32LargestClientSize.
const int kWin32LargestClient = 8192;

// What a driver's window is; each driver casts its own type to it.
struct Win32NativeWindow;

// The core's record of a window. Drivers read it; only the core writes it,
// but for native, which the driver's createWindow sets (and the SDL driver's
// re-creation on another visual replaces).
struct Win32Window {
    HWND hwnd;  // null: free slot
    Win32NativeWindow* native;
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
    uint64_t serial;  // creation order: the newest live window is the main window
};

// A message box as the core has decided it from MessageBoxA's type: texts with
// line feeds only, the icon, and the buttons left to right. buttons[0] is the
// default (Return); Escape and closing the box answer with the last one.
enum Win32BoxIcon { kWin32BoxNoIcon, kWin32BoxError, kWin32BoxWarning, kWin32BoxInformation, kWin32BoxQuestion };
struct Win32BoxButton {
    int id;  // IDOK, IDCANCEL, IDYES, IDNO
    const char* label;
    char mnemonic;  // the letter that answers with it, 0 for none (as Windows underlines)
};
struct Win32Box {
    const char* caption;
    const char* text;
    Win32BoxIcon icon;
    const Win32BoxButton* buttons;
    int count;
};
// What a driver's messageBox gives besides a button's id.
enum { kWin32BoxClosed = 0, kWin32BoxNotShown = -1 };

// The operations a driver fills in; the core calls nothing else of it. A
// driver without a notion (a page has no stacking order) does nothing there.
struct Win32Driver {
    TraceSource trace;  // the source the core's own trace lines go out under

    // Native windows. createWindow makes a hidden one for the record (placed,
    // clientX, clientY and style are set) and sets window->native; false,
    // traced, where none can be made. Sizes and positions are of the client area.
    bool (*createWindow)(Win32Window* window, const char* title, int clientWidth, int clientHeight);
    void (*destroyWindow)(Win32Window* window);
    void (*showWindow)(Win32Window* window, bool show);
    void (*moveWindow)(Win32Window* window, int clientX, int clientY);
    void (*resizeWindow)(Win32Window* window, int clientWidth, int clientHeight);
    void (*clientSize)(const Win32Window* window, int* width, int* height);
    void (*screenPosition)(const Win32Window* window, int* clientX, int* clientY);
    void (*setStyle)(Win32Window* window, bool bordered, bool resizable);
    void (*setTopmost)(Win32Window* window, bool topmost);
    void (*raiseWindow)(Win32Window* window);
    void (*focusWindow)(Win32Window* window);
    void (*minimizeWindow)(Win32Window* window);
    void (*restoreWindow)(Win32Window* window);
    void (*setIcon)(Win32Window* window, HICON iconSmall, HICON icon);
    // The desktop over all monitors: the width and height of the rectangle
    // that holds every display; false where there is none to ask.
    bool (*desktopSize)(int* width, int* height);

    // Reports what the system has seen since the last call, through the event
    // functions below; called by every PeekMessageA.
    void (*pollEvents)();
    // Called where PeekMessageA finds the queue empty: the system's turn (the
    // browser's animation frame). True when it waited, so events may have
    // come; false where there is nothing to wait for.
    bool (*waitForTurn)();

    // The pointer in screen coordinates; false where there is none to ask.
    void (*showCursor)(bool shown);
    bool (*getCursorPos)(POINT* point);
    bool (*setCursorPos)(int x, int y);

    // Shows the box modally: the chosen button's id, kWin32BoxClosed, or
    // kWin32BoxNotShown where no box can be shown.
    int (*messageBox)(HWND owner, const Win32Box& box);

    // The high-resolution counter, its ticks per second, and milliseconds.
    LONGLONG (*counterFrequency)();
    LONGLONG (*counter)();
    uint64_t (*milliseconds)();
};

// Defined by the driver linked in (a link seam: no virtual calls).
extern const Win32Driver g_win32Driver;

// ---------------------------------------------------------------------------
// Events a driver reports. A null window where one is taken means the window
// with the focus, else the active one; a window that is gone gets nothing.

// Key and mouse modifier and state flags.
enum {
    kWin32Shift = 1,
    kWin32Control = 2,
    kWin32Alt = 4,
    kWin32Repeat = 8,     // a key's auto-repeat
    kWin32Extended = 16,  // a key Windows marks with the extended-key bit
};
enum Win32Button { kWin32ButtonLeft, kWin32ButtonRight, kWin32ButtonMiddle };

// A key went down or up. typed: the character the key gives on its layout
// without Control (0 for none), which TranslateMessage turns into WM_CHAR.
// This and the wheel give false when no window took the event.
bool Win32KeyEvent(HWND window, int virtualKey, bool down, unsigned flags, int typed);
// The pointer at a client point of a window; button presses and releases there.
void Win32MouseMoveEvent(HWND window, int x, int y, unsigned modifiers);
void Win32MouseButtonEvent(HWND window, Win32Button button, bool down, int x, int y, unsigned modifiers);
// The wheel turned: delta in Windows' units (WHEEL_DELTA a notch, forward positive).
bool Win32MouseWheelEvent(HWND window, int delta, unsigned modifiers);
// The close box of a window.
void Win32CloseEvent(HWND window);
// The system changed a window's client size.
void Win32ResizedEvent(HWND window, int width, int height);
void Win32MinimizedEvent(HWND window);
void Win32MaximizedEvent(HWND window);
void Win32RestoredEvent(HWND window);
void Win32FocusEvent(HWND window, bool gained);
// A request to end from outside (a signal): as the main window's close box.
void Win32EndRequestEvent();
// The system took the window's display away for good (the page's graphics
// never came back): the program is asked to build its display again as with
// F4, which it knows, and then tells the user it cannot.
void Win32DisplayLostEvent(HWND window);

// ---------------------------------------------------------------------------
// What the core tells a driver.

Win32Window* Win32FindWindow(HWND hwnd);
Win32Window* Win32WindowOfNative(const Win32NativeWindow* native);
// The most recently created window that still exists, or null.
HWND Win32MainWindow();
// The window told it is active, or null.
HWND Win32ActiveWindow();
// The icons of a window's class.
void Win32ClassIcons(const Win32Window* window, HICON* iconSmall, HICON* icon);
// An overlapped window always has a caption; a pop-up one only when asked.
bool Win32StyleDecorated(DWORD style);
// The largest client area the window takes, as Windows' largest tracking
// size: for an overlapped window or one with a sizing frame the desktop with
// the frame's borders standing out on each side, less the frame (the client
// area is the desktop's width and its height less the caption); for others
// kWin32LargestClient. The core clamps every size to it; a driver tells its
// system (a window manager's size hints).
void Win32LargestClientSize(const Win32Window* window, int* width, int* height);
// Room in the queue for one more event's messages; a driver that can leave
// events in its system's queue stops taking them while there is none.
bool Win32QueueHasRoom();
// The pointer as last seen (MSG.pt): set, read or moved to.
POINT Win32LastCursor();
// ShowCursor's display count is below zero.
bool Win32CursorHidden();
// The resource number behind an icon handle of ours, 0 for others.
int Win32IconId(HICON icon);
