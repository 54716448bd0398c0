// What drivers report, turned into the messages Windows posts for it: keys
// with their lParam and system-key rules and the character TranslateMessage
// will give, mouse buttons and motion (coalesced) and the wheel, the close
// box, size, minimise and focus changes, the request to end, and a display
// lost for good.
#include <algorithm>

#include "platform/win32/win32_private.h"

namespace {

DWORD g_mouseButtons = 0;  // MK_LBUTTON | MK_RBUTTON | MK_MBUTTON as the events left them
char g_charForKey[256];    // what the last press of each key typed, for WM_CHAR

// Input goes to the window named, else to the one with the focus, else to the active one.
HWND InputWindow(HWND named) {
    if (Win32FindWindow(named)) return named;
    if (Win32FindWindow(g_win32Focus)) return g_win32Focus;
    return Win32FindWindow(g_win32Active) ? g_win32Active : nullptr;
}

WPARAM MouseKeyFlags(unsigned modifiers) {
    return (WPARAM)(g_mouseButtons | ((modifiers & kWin32Shift) ? MK_SHIFT : 0) |
                    ((modifiers & kWin32Control) ? MK_CONTROL : 0));
}

// The pointer at a window's client point, in screen coordinates.
void NoteClientPoint(const Win32Window* rec, int x, int y) {
    int left = 0, top = 0;
    g_win32Driver.screenPosition(rec, &left, &top);
    Win32NoteCursor(POINT{left + x, top + y});
}

// Control turns a letter into its control character and types nothing with
// other keys; these keys type their control characters on every layout.
int CharForKey(int vk, int typed, bool control) {
    if (control) return vk >= 'A' && vk <= 'Z' ? vk - 'A' + 1 : 0;
    switch (vk) {
    case VK_RETURN:
        return '\r';
    case VK_BACK:
        return '\b';
    case VK_TAB:
        return '\t';
    case VK_ESCAPE:
        return 0x1B;
    default:
        return typed > 0 && typed < 0x80 ? typed : 0;
    }
}

struct ButtonMessages {
    UINT down, up;
    DWORD flag;
};
const ButtonMessages kButtons[] = {
    {WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON},  // kWin32ButtonLeft
    {WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON},  // kWin32ButtonRight
    {WM_MBUTTONDOWN, WM_MBUTTONUP, MK_MBUTTON},  // kWin32ButtonMiddle
};
static_assert(sizeof kButtons / sizeof kButtons[0] == kWin32ButtonMiddle + 1, "messages for every Win32Button");

}  // namespace

int Win32TypedChar(WPARAM virtualKey) {
    return virtualKey < sizeof g_charForKey ? (unsigned char)g_charForKey[virtualKey] : 0;
}

bool Win32KeyEvent(HWND window, int virtualKey, bool down, unsigned flags, int typed) {
    HWND hwnd = InputWindow(window);
    if (!hwnd || virtualKey <= 0 || virtualKey > 0xFF) return false;
    bool alt = (flags & kWin32Alt) != 0;
    bool control = (flags & kWin32Control) != 0;
    if (down) g_charForKey[virtualKey] = (char)CharForKey(virtualKey, typed, control);
    // Alt (alone or with a key) and F10 are system keys; Ctrl+Alt is not, as on Windows.
    bool system = virtualKey == VK_F10 || ((alt || virtualKey == VK_MENU) && !control);
    DWORD lParam = 1;  // repeat count; the scan-code field stays 0
    if (flags & kWin32Extended) lParam |= KF_EXTENDED_BIT;
    if (alt) lParam |= KF_ALTDOWN_BIT;
    if (!down || (flags & kWin32Repeat)) lParam |= KF_REPEAT_BIT;
    if (!down) lParam |= KF_UP_BIT;
    UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    Win32Post(hwnd, message, (WPARAM)virtualKey, (LPARAM)lParam, false);
    return true;
}

void Win32MouseMoveEvent(HWND window, int x, int y, unsigned modifiers) {
    const Win32Window* rec = Win32FindWindow(window);
    if (!rec) return;
    NoteClientPoint(rec, x, y);
    LPARAM lParam = Win32MakeLParam(x, y);
    // Windows keeps one pending WM_MOUSEMOVE, with the latest position.
    MSG* last = Win32LastPosted();
    if (last && last->message == WM_MOUSEMOVE && last->hwnd == window) {
        last->lParam = lParam;
        last->wParam = MouseKeyFlags(modifiers);
        last->pt = Win32LastCursor();
        return;
    }
    Win32Post(window, WM_MOUSEMOVE, MouseKeyFlags(modifiers), lParam, false);
}

void Win32MouseButtonEvent(HWND window, Win32Button button, bool down, int x, int y, unsigned modifiers) {
    const Win32Window* rec = Win32FindWindow(window);
    if (!rec) return;
    const ButtonMessages& b = kButtons[button];
    if (down)
        g_mouseButtons |= b.flag;
    else
        g_mouseButtons &= ~b.flag;
    NoteClientPoint(rec, x, y);
    Win32Post(window, down ? b.down : b.up, MouseKeyFlags(modifiers), Win32MakeLParam(x, y), false);
}

bool Win32MouseWheelEvent(HWND window, int delta, unsigned modifiers) {
    HWND hwnd = InputWindow(window);
    if (!hwnd || delta == 0) return false;
    // WM_MOUSEWHEEL carries screen coordinates, unlike the other mouse messages.
    POINT pt = Win32LastCursor();
    Win32Post(hwnd, WM_MOUSEWHEEL, (WPARAM)(DWORD)(MouseKeyFlags(modifiers) | ((DWORD)(WORD)(short)delta << 16)),
              Win32MakeLParam(pt.x, pt.y), false);
    return true;
}

void Win32CloseEvent(HWND window) {
    if (Win32FindWindow(window)) Win32Post(window, WM_CLOSE, 0, 0, false);
}

void Win32ResizedEvent(HWND window, int width, int height) {
    Win32Window* rec = Win32FindWindow(window);
    if (!rec || rec->minimized) return;
    // Windows never lets a window grow past its largest size: one that a
    // window manager made larger despite the size hints is sized back.
    int largestWidth = 0, largestHeight = 0;
    Win32LargestClientSize(rec, &largestWidth, &largestHeight);
    if (width > largestWidth || height > largestHeight) {
        width = std::min(width, largestWidth);
        height = std::min(height, largestHeight);
        g_win32Driver.resizeWindow(rec, width, height);
    }
    // Our own SetWindowPos has already sent WM_SIZE for the size it set.
    if (width == rec->sizeWidth && height == rec->sizeHeight) return;
    rec->sizeWidth = width;
    rec->sizeHeight = height;
    Win32Post(window, WM_SIZE, rec->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED, Win32MakeLParam(width, height), false);
}

void Win32MinimizedEvent(HWND window) { Win32SetMinimized(window, true, Win32PostVoid); }

void Win32MaximizedEvent(HWND window) {
    Win32Window* rec = Win32FindWindow(window);
    if (!rec) return;
    rec->maximized = true;
    Win32SetMinimized(window, false, Win32PostVoid);
}

void Win32RestoredEvent(HWND window) {
    Win32Window* rec = Win32FindWindow(window);
    if (!rec) return;
    if (rec->minimized)
        Win32SetMinimized(window, false, Win32PostVoid);
    else
        rec->maximized = false;
}

void Win32FocusEvent(HWND window, bool gained) {
    if (!Win32FindWindow(window)) return;
    if (gained) {
        Win32SetActive(window, Win32PostVoid);
        Win32SetFocusWindow(window, Win32PostVoid);
    } else if (g_win32Active == window) {
        Win32SetActive(nullptr, Win32PostVoid);
    } else if (g_win32Focus == window) {
        Win32SetFocusWindow(nullptr, Win32PostVoid);
    }
}

void Win32EndRequestEvent() {
    if (HWND main = Win32MainWindow())
        Win32Post(main, WM_CLOSE, 0, 0, false);
    else
        PostQuitMessage(0);
}

void Win32DisplayLostEvent(HWND window) {
    if (!Win32FindWindow(window)) return;
    // A key the program already rebuilds its display with; the press and the
    // release, as a tap of it.
    Win32KeyEvent(window, VK_F4, true, 0, 0);
    Win32KeyEvent(window, VK_F4, false, 0, 0);
}
