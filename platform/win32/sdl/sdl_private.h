// The SDL2 driver's own declarations: the operations its table is made of,
// and what its files share. Private to platform/win32/sdl; the core sees the
// table only, the OpenGL device sdl_backend.h.
#pragma once

#include <SDL.h>

#include "platform/win32/driver.h"
#include "platform/win32/sdl/sdl_backend.h"

// The SDL window of a record of the core, and the record of an SDL window.
SDL_Window* SdlWindowOf(const Win32Window* window);
Win32Window* SdlRecordOf(SDL_Window* window);
// The window handle of an event's window ID; null for none of ours.
HWND SdlHwndOfId(Uint32 windowId);

// Native windows (window.cpp).
bool SdlCreateWindow(Win32Window* window, const char* title, int clientWidth, int clientHeight);
void SdlDestroyWindow(Win32Window* window);
void SdlShowWindow(Win32Window* window, bool show);
void SdlMoveWindow(Win32Window* window, int clientX, int clientY);
void SdlResizeWindow(Win32Window* window, int clientWidth, int clientHeight);
void SdlClientSize(const Win32Window* window, int* width, int* height);
void SdlScreenPosition(const Win32Window* window, int* clientX, int* clientY);
void SdlSetStyle(Win32Window* window, bool bordered, bool resizable);
void SdlSetTopmost(Win32Window* window, bool topmost);
void SdlRaiseWindow(Win32Window* window);
void SdlFocusWindow(Win32Window* window);
void SdlMinimizeWindow(Win32Window* window);
void SdlRestoreWindow(Win32Window* window);
bool SdlDesktopSize(int* width, int* height);
// Tells the window manager the record's largest client size (the core's), so
// that it sizes the window no larger.
void SdlKeepToLargestClient(SDL_Window* window, const Win32Window* record);
// Puts a decorated window's client area at this screen position once the
// window manager's frame is known, after the window was first shown.
void SdlPlaceClientAfterShow(SDL_Window* window, int clientX, int clientY);

// The class icon on an SDL window (icon.cpp).
void SdlSetIcon(Win32Window* window, HICON iconSmall, HICON icon);
void SdlApplyIcon(SDL_Window* window, HICON iconSmall, HICON icon);

// Events (events.cpp): the SDL events waiting now, reported to the core as
// the next PeekMessageA would; nothing is sent to a window procedure.
void SdlPollEvents();
bool SdlWaitForTurn();

// Translation of one SDL key to a Windows virtual-key code; 0 for keys without one.
int SdlVirtualKey(SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod);
bool SdlIsExtendedKey(SDL_Keycode sym, SDL_Scancode scancode);
// The character the key gives on a US layout, without Control; 0 where that
// depends on the layout (shifted digits, punctuation) or there is none.
int SdlTypedChar(int virtualKey, Uint16 mod);
// The core's modifier flags of SDL's modifier state.
unsigned SdlModifiers(Uint16 mod);

// The cursor (cursor.cpp).
void SdlShowCursor(bool shown);
bool SdlGetCursorPos(POINT* point);
bool SdlSetCursorPos(int x, int y);

// The pointer as X has it now, over our own connection (x11.cpp); false
// without X11 or where the pointer is on another screen.
bool SdlQueryXPointer(POINT* point);

// The message box (message_box.cpp).
int SdlMessageBox(HWND owner, const Win32Box& box);

// The clocks (clock.cpp).
LONGLONG SdlCounterFrequency();
LONGLONG SdlCounter();
uint64_t SdlMilliseconds();

// An end asked for by a signal since the last call (taken once).
bool SdlTakeEndRequest();
// Around a message box: a signal during it ends the box and the process.
void SdlBeginBox();
void SdlEndBox();
// Ends the process as a close does: the display torn down, exit code 0.
[[noreturn]] void SdlEndForSignal();
