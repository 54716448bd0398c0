// The tests' null driver of the Win32 core: native windows as records, a
// queue of events run at the next poll, scripted message boxes, a pointer
// and clocks the test sets.
#include "tests/window/null_driver.h"

#include <deque>

namespace {

// Plays the native window system for the Win32 core, which calls it through the g_win32Driver
// table. Tests use the Null functions to script its answers and to read back what the core asked
// for. Both sides meet in the variables below. Queued events run when the core polls; events meant
// for a turn are held apart until Turn moves them into that queue.
NullWindow g_windows[16];
std::deque<std::function<void()>> g_events;
std::deque<std::function<void()>> g_turnEvents;
bool g_waitsForTurns = false;
int g_polls = 0;
int g_turns = 0;
bool g_refuseNext = false;
int g_boxAnswer = kWin32BoxNotShown;
NullBox g_lastBox;
int g_boxesShown = 0;
POINT g_pointer = {0, 0};
bool g_cursorShown = true;
LONGLONG g_counter = 0;
uint64_t g_milliseconds = 0;
int g_desktopWidth = kNullDesktopWidth, g_desktopHeight = kNullDesktopHeight;

// The native pointer is really the address of a g_windows entry, set by Create. The array never
// moves, so it stays valid for the window's life.
NullWindow* Of(const Win32Window* window) { return reinterpret_cast<NullWindow*>(window->native); }

bool Create(Win32Window* window, const char* title, int clientWidth, int clientHeight) {
    // The refusal works once: the flag is cleared here, so the next attempt can succeed.
    if (g_refuseNext) {
        g_refuseNext = false;
        return false;
    }
    for (NullWindow& w : g_windows) {
        if (w.used) continue;
        // Destroy only clears the used mark, so a closed window's record can still be read until
        // its slot is taken again. This line wipes what was left.
        w = NullWindow{};
        w.used = true;
        w.bordered = Win32StyleDecorated((DWORD)window->style);
        w.resizable = w.bordered && (window->style & WS_THICKFRAME);
        w.x = window->placed ? window->clientX : 100;  // where a window manager would put it
        w.y = window->placed ? window->clientY : 50;
        w.width = clientWidth;
        w.height = clientHeight;
        w.title = title;
        window->native = reinterpret_cast<Win32NativeWindow*>(&w);
        return true;
    }
    // With all 16 records in use, creation fails just as a refusal does.
    return false;
}

void Destroy(Win32Window* window) { Of(window)->used = false; }
void Show(Win32Window* window, bool show) { Of(window)->shown = show; }
void Move(Win32Window* window, int x, int y) {
    Of(window)->x = x;
    Of(window)->y = y;
}
void Resize(Win32Window* window, int width, int height) {
    Of(window)->width = width;
    Of(window)->height = height;
}
void Size(const Win32Window* window, int* width, int* height) {
    *width = Of(window)->width;
    *height = Of(window)->height;
}
void Position(const Win32Window* window, int* x, int* y) {
    *x = Of(window)->x;
    *y = Of(window)->y;
}
void Style(Win32Window* window, bool bordered, bool resizable) {
    Of(window)->bordered = bordered;
    Of(window)->resizable = resizable;
}
void Topmost(Win32Window* window, bool topmost) { Of(window)->topmost = topmost; }
// Raise, Focus, Minimize and Restore only count their calls. Size, position and the shown mark
// stay as they were, and no event is queued, so a test must queue any event that should follow.
void Raise(Win32Window* window) { ++Of(window)->raised; }
void Focus(Win32Window* window) { ++Of(window)->focused; }
void Minimize(Win32Window* window) { ++Of(window)->minimized; }
void Restore(Win32Window* window) { ++Of(window)->restored; }
void Icon(Win32Window* window, HICON iconSmall, HICON icon) {
    Of(window)->iconSmall = iconSmall;
    Of(window)->icon = icon;
}
bool Desktop(int* width, int* height) {
    *width = g_desktopWidth;
    *height = g_desktopHeight;
    // A width of 0 set by NullSetDesktop stands for a desktop whose size is not known; the outputs
    // are written all the same.
    return g_desktopWidth > 0;
}

void Poll() {
    ++g_polls;
    // When the core's queue is full, the remaining events keep their order and wait for a later
    // poll.
    while (!g_events.empty() && Win32QueueHasRoom()) {
        // The event is taken off the queue before it runs, because it may itself queue events or
        // reset the driver. Events it adds run in this same poll while there is room.
        std::function<void()> event = std::move(g_events.front());
        g_events.pop_front();
        event();
    }
}

bool Turn() {
    if (!g_waitsForTurns) return false;
    ++g_turns;
    // Turn events go behind those already waiting and do not run here; they need the next Poll.
    // When the driver does not wait for turns, they stay held and the function returns false.
    g_events.insert(g_events.end(), g_turnEvents.begin(), g_turnEvents.end());
    g_turnEvents.clear();
    return true;
}

void Cursor(bool shown) { g_cursorShown = shown; }
bool GetPointer(POINT* point) {
    *point = g_pointer;
    return true;
}
bool SetPointer(int x, int y) {
    g_pointer = POINT{x, y};
    return true;
}

int Box(HWND owner, const Win32Box& box) {
    // By default no box is shown, and then neither the count nor the last box changes.
    // NullAnswerBoxes has to be called first for a box to be recorded.
    if (g_boxAnswer == kWin32BoxNotShown) return kWin32BoxNotShown;
    ++g_boxesShown;
    g_lastBox = NullBox{owner, box.caption, box.text, box.icon, {box.buttons, box.buttons + box.count}};
    return g_boxAnswer;
}

// At this rate the counter runs in microseconds, so a counter of 1500000 means 1.5 s. The
// millisecond clock is set separately and does not follow it.
LONGLONG Frequency() { return 1000000; }
LONGLONG Counter() { return g_counter; }
uint64_t Milliseconds() { return g_milliseconds; }

}  // namespace

// clang-format off
const Win32Driver g_win32Driver = {
    kTraceSdl,
    Create, Destroy, Show, Move, Resize, Size, Position, Style, Topmost, Raise, Focus, Minimize, Restore, Icon, Desktop,
    Poll, Turn,
    Cursor, GetPointer, SetPointer,
    Box,
    Frequency, Counter, Milliseconds,
};
// clang-format on

NullWindow* NullWindowOf(HWND hwnd) {
    const Win32Window* rec = Win32FindWindow(hwnd);
    // A handle the core does not know gives null instead of a record.
    return rec ? Of(rec) : nullptr;
}

void NullQueueEvent(std::function<void()> event) { g_events.push_back(std::move(event)); }
void NullQueueDuringTurn(std::function<void()> event) { g_turnEvents.push_back(std::move(event)); }
void NullWaitsForTurns(bool waits) { g_waitsForTurns = waits; }
int NullPolls() { return g_polls; }
int NullTurns() { return g_turns; }
void NullRefuseNextWindow() { g_refuseNext = true; }
void NullAnswerBoxes(int answer) { g_boxAnswer = answer; }
const NullBox& NullLastBox() { return g_lastBox; }
int NullBoxesShown() { return g_boxesShown; }
void NullMovePointer(int x, int y) { g_pointer = POINT{x, y}; }
bool NullCursorShown() { return g_cursorShown; }

void NullSetDesktop(int width, int height) {
    g_desktopWidth = width;
    g_desktopHeight = height;
}

void NullSetClocks(LONGLONG counter, uint64_t milliseconds) {
    g_counter = counter;
    g_milliseconds = milliseconds;
}

// Clears the events, the counts, the box script and the desktop size. Windows, pointer, cursor and
// clocks keep their state, so a test that relies on them must set them itself. Wiping g_windows
// here would free records that the core's windows may still point to.
void NullReset() {
    g_events.clear();
    g_turnEvents.clear();
    g_waitsForTurns = false;
    g_polls = g_turns = 0;
    g_refuseNext = false;
    g_boxAnswer = kWin32BoxNotShown;
    g_lastBox = NullBox{};
    g_boxesShown = 0;
    g_desktopWidth = kNullDesktopWidth;
    g_desktopHeight = kNullDesktopHeight;
}
