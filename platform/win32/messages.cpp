// The message queue: a fixed ring of posted messages, PeekMessageA (which
// lets the driver report its events first and gives it its turn where the
// queue is empty), WM_QUIT as a flag, TranslateMessage, DispatchMessageA and
// DefWindowProcA's default handling. Nothing here allocates.
#include "platform/win32/win32_private.h"

namespace {

// A driver stops taking events while fewer than kRoomPerEvent slots are
// free, so one event's messages always fit; the rest wait in its system.
enum { kRingCapacity = 256, kRoomPerEvent = 4 };

MSG g_ring[kRingCapacity];
int g_ringHead = 0;
int g_ringCount = 0;

bool g_quitPending = false;
int g_quitCode = 0;
POINT g_lastCursor = {0, 0};

MSG& RingAt(int i) { return g_ring[(g_ringHead + i) % kRingCapacity]; }

void RemoveAt(int index) {
    for (int i = index; i + 1 < g_ringCount; ++i) RingAt(i) = RingAt(i + 1);
    --g_ringCount;
}

bool Matches(const MSG& msg, HWND hwnd, UINT filterMin, UINT filterMax) {
    if (hwnd && msg.hwnd != hwnd) return false;
    if (filterMin == 0 && filterMax == 0) return true;
    return msg.message >= filterMin && msg.message <= filterMax;
}

// The first waiting message that matches, else WM_QUIT where it is pending:
// a flag, not a queued message, it comes once the queue is empty.
bool TakeMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeMsg) {
    for (int i = 0; i < g_ringCount; ++i) {
        if (!Matches(RingAt(i), hwnd, filterMin, filterMax)) continue;
        *msg = RingAt(i);
        if (removeMsg & PM_REMOVE) RemoveAt(i);
        return true;
    }
    bool quitInRange = (filterMin == 0 && filterMax == 0) || (WM_QUIT >= filterMin && WM_QUIT <= filterMax);
    if (!g_quitPending || hwnd || !quitInRange) return false;
    msg->hwnd = nullptr;
    msg->message = WM_QUIT;
    msg->wParam = (WPARAM)(intptr_t)g_quitCode;
    msg->lParam = 0;
    msg->time = timeGetTime();
    msg->pt = g_lastCursor;
    if (removeMsg & PM_REMOVE) g_quitPending = false;
    return true;
}

}  // namespace

bool Win32Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool front) {
    if (g_ringCount == kRingCapacity) {
        TraceUnhandled(WIN32_TRACE, "message dropped, queue full", message);
        return false;
    }
    MSG msg;
    msg.hwnd = hwnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = timeGetTime();
    msg.pt = g_lastCursor;
    if (front) {
        g_ringHead = (g_ringHead + kRingCapacity - 1) % kRingCapacity;
        g_ring[g_ringHead] = msg;
    } else {
        g_ring[(g_ringHead + g_ringCount) % kRingCapacity] = msg;
    }
    ++g_ringCount;
    return true;
}

void Win32PostVoid(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Win32Post(hwnd, message, wParam, lParam, false);
}

MSG* Win32LastPosted() { return g_ringCount > 0 ? &RingAt(g_ringCount - 1) : nullptr; }

bool Win32QueueHasRoom() { return g_ringCount <= kRingCapacity - kRoomPerEvent; }

void Win32PurgeMessages(HWND hwnd) {
    for (int i = 0; i < g_ringCount;)
        if (RingAt(i).hwnd == hwnd)
            RemoveAt(i);
        else
            ++i;
}

void Win32NoteCursor(POINT point) { g_lastCursor = point; }

POINT Win32LastCursor() { return g_lastCursor; }

BOOL WINAPI PeekMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeMsg) {
    if (!msg) return FALSE;
    g_win32Driver.pollEvents();
    if (TakeMessage(msg, hwnd, filterMin, filterMax, removeMsg)) return TRUE;
    // Nothing waiting: the driver's turn, then what it reported meanwhile.
    if (!g_win32Driver.waitForTurn()) return FALSE;
    g_win32Driver.pollEvents();
    return TakeMessage(msg, hwnd, filterMin, filterMax, removeMsg) ? TRUE : FALSE;
}

void WINAPI PostQuitMessage(int exitCode) {
    g_quitPending = true;
    g_quitCode = exitCode;
}

BOOL WINAPI TranslateMessage(const MSG* msg) {
    if (!msg) return FALSE;
    switch (msg->message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        int ch = Win32TypedChar(msg->wParam);
        // Posted ahead of the waiting input, as Windows does with WM_CHAR.
        if (ch) Win32Post(msg->hwnd, msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR, (WPARAM)ch, msg->lParam, true);
        return TRUE;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP:
        return TRUE;
    default:
        return FALSE;
    }
}

LRESULT WINAPI DispatchMessageA(const MSG* msg) {
    if (!msg || !msg->hwnd) return 0;
    return Win32Send(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LRESULT WINAPI DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_SYSKEYDOWN:
        // Alt+F4 is the system menu's Close (a browser with windows of its own keeps the key).
        if (wParam == VK_F4 && ((DWORD)lParam & KF_ALTDOWN_BIT)) Win32Send(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits belong to the system; the command is in the rest.
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            Win32Send(hwnd, WM_CLOSE, 0, 0);
            break;
        case SC_MINIMIZE:
            ShowWindow(hwnd, SW_MINIMIZE);
            break;
        default:
            // SC_SCREENSAVE, SC_MONITORPOWER: the drivers keep the screen
            // saver off while they run, or have no say; SC_KEYMENU: no menu.
            break;
        }
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE && HIWORD(wParam) == 0) SetFocus(hwnd);
        return 0;
    default:
        return 0;
    }
}
