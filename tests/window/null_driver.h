// A driver of the tests for the Win32 core: its windows are records here,
// not real windows, and the events a test queues are reported through the
// core's event functions at the next PeekMessageA, while the core's queue
// has room, as a real driver reports its system's. Both real drivers inherit
// what the core tests show.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/win32/driver.h"

// What the core has made of a native window.
struct NullWindow {
    bool used;
    bool shown;
    bool bordered, resizable, topmost;
    int x, y;  // client area, screen coordinates
    int width, height;
    int raised, focused, minimized, restored;  // how often the core asked
    HICON iconSmall, icon;
    std::string title;
};

// The window behind a handle; null for none.
NullWindow* NullWindowOf(HWND hwnd);

// Reported by the next PeekMessageA's poll, in order, while the core has room.
void NullQueueEvent(std::function<void()> event);
// Reported while the core waits for the driver's turn; a driver with such a
// turn (the browser's) waits, one without (SDL's) does not.
void NullQueueDuringTurn(std::function<void()> event);
void NullWaitsForTurns(bool waits);
int NullPolls();
int NullTurns();
// The next createWindow refuses.
void NullRefuseNextWindow();

// The last box shown, and the answer the next ones give: a button's id,
// kWin32BoxClosed or kWin32BoxNotShown.
struct NullBox {
    HWND owner;
    std::string caption, text;
    Win32BoxIcon icon;
    std::vector<Win32BoxButton> buttons;
};
void NullAnswerBoxes(int answer);
const NullBox& NullLastBox();
int NullBoxesShown();

// The system's pointer and cursor switch; SetCursorPos moves the pointer.
void NullMovePointer(int x, int y);
bool NullCursorShown();

// The desktop the driver reports; a width of 0 reports none.
const int kNullDesktopWidth = 1920, kNullDesktopHeight = 1200;
void NullSetDesktop(int width, int height);

// The clocks the core reads.
void NullSetClocks(LONGLONG counter, uint64_t milliseconds);

// Back to a driver with nothing queued, no turns, boxes not shown, the first desktop.
void NullReset();
