// The fake Win32 of fake_win32.h: every call is logged in g_fake.calls, the
// calls that send messages on Windows send them here too, synchronously, to
// the procedure of the registered class. One window at a time.
#include "tests/fakes/fake_win32.h"

#include <cstdio>

// Tests script and inspect this one instance directly. Part of the window state lives in the
// static variables below, so a fresh start has to go through ResetFakeWin32; assigning g_fake
// alone would leave visibility, activation and focus behind.
FakeWin32 g_fake;

namespace {

// GetModuleHandleA(null) hands this out and InstanceName logs it as "module", so logged lines do
// not depend on the number.
HINSTANCE const kModule = reinterpret_cast<HINSTANCE>(0x400000);
HCURSOR const kArrow = reinterpret_cast<HCURSOR>(0x10003);
ATOM const kClassAtom = 0xC001;
// Messages the program never names, sent or answered here as Windows does.
UINT const kNcCreate = 0x0081;   // WM_NCCREATE: a zero result cancels the creation
UINT const kNcHitTest = 0x0084;  // WM_NCHITTEST
LRESULT const kHitClient = 1;    // HTCLIENT

// Window state the header does not expose; reset with the rest.
bool s_visible = false;
bool s_active = false;
bool s_minimized = false;
HWND s_focus = nullptr;
uintptr_t s_windowsCreated = 0;  // never reset, so a stale handle never matches a new window

void Log(const std::string& line) { g_fake.calls.push_back(line); }

// The arguments all widen to long long, so a format must use the ll conversions, such as %lld or
// 0x%llx; a plain %d would not match what is passed. Text past 159 characters is cut.
std::string Format(const char* format, long long a = 0, long long b = 0, long long c = 0, long long d = 0,
                   long long e = 0) {
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, format, a, b, c, d, e);
    return buffer;
}

std::string InstanceName(HINSTANCE instance) {
    if (!instance) return "null";
    if (instance == kModule) return "module";
    return Format("0x%llx", static_cast<long long>(reinterpret_cast<uintptr_t>(instance)));
}

std::string ResourceName(LPCSTR name) {
    if (!name) return "null";
    // A resource name may be a small integer stored in the pointer. The test must come before the
    // conversion to a string, which would read memory at that address; id 101 is logged as "101".
    if (IS_INTRESOURCE(name)) return Format("%lld", static_cast<long long>(reinterpret_cast<uintptr_t>(name)));
    return name;
}

bool HasFrame(LONG style) {
    DWORD bits = static_cast<DWORD>(style);
    // One matching bit is enough, so a style with only a part of WS_CAPTION counts as framed too.
    // A plain WS_POPUP window has none of these bits.
    return (bits & (WS_CAPTION | WS_THICKFRAME)) != 0;
}

// Minimised comes first, then the size a test has scripted, and only then the outer width less the
// frame, held at 0 or above. With the default borders, an 816 wide framed window gives 816 - 8 - 8
// = 800.
int ClientWidth() {
    if (s_minimized) return 0;
    if (g_fake.clientWidth) return g_fake.clientWidth;
    int width = g_fake.windowWidth - (HasFrame(g_fake.style) ? g_fake.frameLeft + g_fake.frameRight : 0);
    return width > 0 ? width : 0;
}

int ClientHeight() {
    if (s_minimized) return 0;
    if (g_fake.clientHeight) return g_fake.clientHeight;
    int height = g_fake.windowHeight - (HasFrame(g_fake.style) ? g_fake.frameTop + g_fake.frameBottom : 0);
    return height > 0 ? height : 0;
}

// The null test matters while no window exists: g_fake.window is null then, and a null handle
// would otherwise match it.
bool IsWindow(HWND hwnd) { return hwnd && hwnd == g_fake.window; }

// SendMessage: straight to the class procedure, as Windows does for a
// window of the calling thread.
LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND hwnd = g_fake.window;
    WNDPROC procedure = g_fake.registeredClass.lpfnWndProc;
    // Without a window the message is dropped, so callers must set g_fake.window before the first
    // message and clear it after the last.
    if (!hwnd) return 0;
    if (!procedure) return DefWindowProcA(hwnd, message, wParam, lParam);
    return procedure(hwnd, message, wParam, lParam);
}

// Packs the size as WM_SIZE carries it, width in the low word and height in the high one: 800 by
// 600 becomes 0x02580320.
LPARAM SizeParam(int width, int height) {
    return static_cast<LPARAM>((static_cast<DWORD>(height & 0xffff) << 16) | static_cast<DWORD>(width & 0xffff));
}

// The size is worked out at the moment of sending, so s_minimized, the style and the outer size
// must be updated before the call.
void SendSize(WPARAM kind) { Send(WM_SIZE, kind, SizeParam(ClientWidth(), ClientHeight())); }

void Activate() {
    if (s_active) return;
    // Set before sending, so a procedure that calls SetForegroundWindow or ShowWindow from its
    // WM_ACTIVATE handler does not start a second activation.
    s_active = true;
    Send(WM_ACTIVATE, WA_ACTIVE | (s_minimized ? 0x10000 : 0), 0);
    // Checked after WM_ACTIVATE, because the procedure may have called SetFocus while handling it;
    // WM_SETFOCUS then is not sent twice.
    if (s_focus != g_fake.window) {
        s_focus = g_fake.window;
        Send(WM_SETFOCUS, 0, 0);
    }
}

void Show() {
    if (!s_visible) {
        s_visible = true;
        Send(WM_SHOWWINDOW, TRUE, 0);
    }
}

}  // namespace

// Drops the window without sending WM_DESTROY, and clears hooks, failure switches, queued messages
// and scripted answers as well.
void ResetFakeWin32() {
    g_fake = FakeWin32();
    s_visible = false;
    s_active = false;
    s_minimized = false;
    s_focus = nullptr;
}

void PushMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    MSG msg = {};
    // The message belongs to the window of this moment. Pushed before a window exists, it carries
    // a null handle, and DispatchMessageA will discard it.
    msg.hwnd = g_fake.window;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = g_fake.millis;
    msg.pt = g_fake.cursor;
    g_fake.queue.push_back(msg);
}

// Window classes and windows

ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* wc) {
    // Logged ahead of the checks, so a refused registration appears in the call list too.
    Log(std::string("RegisterClassExA ") + (wc && wc->lpszClassName ? ResourceName(wc->lpszClassName) : "null"));
    if (g_fake.failRegisterClass || !wc || wc->cbSize != sizeof(WNDCLASSEXA) || !wc->lpszClassName) return 0;
    if (g_fake.classRegistered) return 0;  // ERROR_CLASS_ALREADY_EXISTS (one class in this fake)
    g_fake.classRegistered = true;
    g_fake.registeredClass = *wc;
    g_fake.registeredClassName = ResourceName(wc->lpszClassName);
    // The caller's string may not outlive the call, so the stored class points at the copy kept in
    // g_fake.
    g_fake.registeredClass.lpszClassName = g_fake.registeredClassName.c_str();
    return kClassAtom;
}

BOOL WINAPI UnregisterClassA(LPCSTR className, HINSTANCE instance) {
    Log("UnregisterClassA " + ResourceName(className));
    if (g_fake.failUnregisterClass || !className || !g_fake.classRegistered) return FALSE;
    if (g_fake.registeredClassName != ResourceName(className) || g_fake.registeredClass.hInstance != instance)
        return FALSE;                 // ERROR_CLASS_DOES_NOT_EXIST: classes are keyed by name and instance
    if (g_fake.window) return FALSE;  // ERROR_CLASS_HAS_WINDOWS
    // Only the flag is cleared; the name and procedure stay readable until the next registration
    // or reset.
    g_fake.classRegistered = false;
    return TRUE;
}

HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR name) {
    Log("LoadIconA " + InstanceName(instance) + " " + ResourceName(name));
    // The program's only icon resource is 101; predefined icons (null instance) are not modelled.
    if (instance && IS_INTRESOURCE(name) && reinterpret_cast<uintptr_t>(name) == 101) return g_fake.icon101;
    return nullptr;
}

HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name) {
    Log("LoadCursorA " + InstanceName(instance) + " " + ResourceName(name));
    // Predefined cursors come with a null instance; the program has no cursor resources.
    if (!instance && name == IDC_ARROW) return kArrow;
    return nullptr;
}

BOOL WINAPI SetRect(RECT* rect, int left, int top, int right, int bottom) {
    Log(Format("SetRect %lld %lld %lld %lld", left, top, right, bottom));
    if (!rect) return FALSE;
    rect->left = left;
    rect->top = top;
    rect->right = right;
    rect->bottom = bottom;
    return TRUE;
}

// Grows a client rectangle to the outer one, the reverse of ClientWidth and ClientHeight. With the
// default frame, 0 0 800 600 becomes -8 -31 808 608, which is 816 by 639. The menu flag is only
// logged.
BOOL WINAPI AdjustWindowRect(RECT* rect, DWORD style, BOOL menu) {
    Log(Format("AdjustWindowRect 0x%llx %lld", style, menu));
    if (!rect) return FALSE;
    if (HasFrame(static_cast<LONG>(style))) {
        rect->left -= g_fake.frameLeft;
        rect->top -= g_fake.frameTop;
        rect->right += g_fake.frameRight;
        rect->bottom += g_fake.frameBottom;
    }
    return TRUE;
}

// The procedure receives its messages before the caller has the handle: kNcCreate, WM_CREATE,
// WM_SIZE and, for a visible style, those of Show and Activate. The creation messages carry a zero
// lParam, so there is no CREATESTRUCT to read.
HWND WINAPI CreateWindowExA(DWORD, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                            int height, HWND, HMENU, HINSTANCE, LPVOID) {
    Log("CreateWindowExA " + ResourceName(className) + " " + (windowName ? windowName : ""));
    if (g_fake.failCreateWindow || !className || !g_fake.classRegistered ||
        g_fake.registeredClassName != ResourceName(className))
        return nullptr;
    if (g_fake.window) return nullptr;  // this fake holds one window at a time
    // Stored before anything is sent, since Send takes the handle from here. The first window gets
    // 0x10010, the second 0x10020.
    g_fake.window = reinterpret_cast<HWND>(0x10000 + 0x10 * ++s_windowsCreated);
    g_fake.style = static_cast<LONG>(style);
    // CW_USEDEFAULT is kept as given: the fake places nothing itself.
    g_fake.windowX = x;
    g_fake.windowY = y;
    g_fake.windowWidth = width;
    g_fake.windowHeight = height;
    s_visible = false;
    s_active = false;
    s_minimized = false;
    // A procedure that answers this message itself with 0, instead of passing it to
    // DefWindowProcA, makes the creation fail. No WM_DESTROY follows in that case.
    if (!Send(kNcCreate, 0, 0)) {
        g_fake.window = nullptr;
        return nullptr;
    }
    Send(WM_CREATE, 0, 0);
    SendSize(SIZE_RESTORED);
    if (style & WS_VISIBLE) {
        Show();
        Activate();
    }
    // Read again rather than remembered: if the procedure destroyed the window during these
    // messages, the caller gets null.
    return g_fake.window;
}

BOOL WINAPI DestroyWindow(HWND hwnd) {
    Log("DestroyWindow");
    if (g_fake.failDestroyWindow || !IsWindow(hwnd)) return FALSE;
    // Each flag is cleared before its message goes out, so calls made by the procedure see the new
    // state.
    if (s_active) {
        s_active = false;
        Send(WM_ACTIVATE, WA_INACTIVE | (s_minimized ? 0x10000 : 0), 0);
    }
    if (s_focus == hwnd) {
        s_focus = nullptr;
        Send(WM_KILLFOCUS, 0, 0);
    }
    Send(WM_DESTROY, 0, 0);
    // Cleared only after WM_DESTROY, because Send drops messages once there is no window and the
    // procedure may still use the handle.
    g_fake.window = nullptr;
    s_visible = false;
    s_minimized = false;
    return TRUE;
}

LONG WINAPI GetWindowLongA(HWND hwnd, int index) {
    Log(Format("GetWindowLongA %lld", index));
    if (!IsWindow(hwnd) || index != GWL_STYLE) return 0;
    return g_fake.style;
}

LONG WINAPI SetWindowLongA(HWND hwnd, int index, LONG value) {
    Log(Format("SetWindowLongA %lld 0x%llx", index, static_cast<DWORD>(value)));
    if (!IsWindow(hwnd) || index != GWL_STYLE) return 0;
    LONG previous = g_fake.style;
    // ClientWidth and ClientHeight read this style, so the client area changes at once, yet no
    // WM_SIZE is sent. An 816 wide window losing its default frame goes from 800 to 816.
    g_fake.style = value;
    // The visible bit in a style set directly shows or hides without messages.
    s_visible = (static_cast<DWORD>(value) & WS_VISIBLE) != 0;
    return previous;
}

BOOL WINAPI SetWindowPos(HWND hwnd, HWND, int x, int y, int cx, int cy, UINT flags) {
    Log(Format("SetWindowPos %lld %lld %lld %lld 0x%llx", x, y, cx, cy, flags));
    if (!IsWindow(hwnd)) return FALSE;
    if (!(flags & SWP_NOMOVE)) {
        g_fake.windowX = x;
        g_fake.windowY = y;
    }
    if (flags & SWP_HIDEWINDOW) s_visible = false;
    if (flags & SWP_SHOWWINDOW) Show();
    // WM_SIZE goes out only when the outer size really changes; repeating the current size is
    // silent. It is sent after showing and before activation.
    if (!(flags & SWP_NOSIZE) && (cx != g_fake.windowWidth || cy != g_fake.windowHeight)) {
        g_fake.windowWidth = cx;
        g_fake.windowHeight = cy;
        SendSize(SIZE_RESTORED);
    }
    if ((flags & SWP_SHOWWINDOW) && !(flags & SWP_NOACTIVATE)) Activate();
    return TRUE;
}

BOOL WINAPI ShowWindow(HWND hwnd, int cmdShow) {
    Log(Format("ShowWindow %lld", cmdShow));
    if (!IsWindow(hwnd)) return FALSE;
    // Taken before the switch, as the result reports the earlier visibility and not success.
    BOOL wasVisible = s_visible ? TRUE : FALSE;
    switch (cmdShow) {
    case SW_HIDE:
        s_visible = false;
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
        Show();
        if (!s_minimized) {
            s_minimized = true;
            // s_minimized is already set here, so this reports 0 by 0. Minimising a second time
            // sends neither message.
            SendSize(SIZE_MINIMIZED);
            // Minimising deactivates, with the minimised flag in the high word.
            s_active = false;
            Send(WM_ACTIVATE, WA_INACTIVE | 0x10000, 0);
        }
        break;
    default:  // SW_SHOW, SW_SHOWNORMAL, SW_RESTORE
        Show();
        // SW_SHOW makes a minimised window visible but leaves it minimised; the other commands
        // that arrive here restore it.
        if (s_minimized && cmdShow != SW_SHOW) {
            s_minimized = false;
            // SetForegroundWindow may have activated the window while it was minimised. Clearing
            // the flag makes Activate send WM_ACTIVATE again, now without the minimised bit.
            s_active = false;
            Activate();
            SendSize(SIZE_RESTORED);
        } else {
            Activate();
        }
        break;
    }
    return wasVisible;
}

BOOL WINAPI SetForegroundWindow(HWND hwnd) {
    Log("SetForegroundWindow");
    if (!IsWindow(hwnd)) return FALSE;
    Activate();
    return TRUE;
}

HWND WINAPI SetFocus(HWND hwnd) {
    Log("SetFocus");
    // Null is accepted and takes the focus away; a handle that is not the current window is
    // refused without touching the focus.
    if (hwnd && !IsWindow(hwnd)) return nullptr;
    HWND previous = s_focus;
    if (previous != hwnd) {
        if (previous) Send(WM_KILLFOCUS, 0, 0);
        s_focus = hwnd;
        if (hwnd) Send(WM_SETFOCUS, 0, 0);
    }
    return previous;
}

BOOL WINAPI GetClientRect(HWND hwnd, RECT* rect) {
    Log("GetClientRect");
    if (!IsWindow(hwnd) || !rect) return FALSE;
    rect->left = 0;
    rect->top = 0;
    rect->right = ClientWidth();
    rect->bottom = ClientHeight();
    return TRUE;
}

// Messages

int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    const char* shownCaption = caption ? caption : "Error";  // Windows' caption for a null one
    Log(std::string("MessageBoxA ") + shownCaption);
    // The box does not block; it is recorded and answered at once, either from the script or with
    // IDOK.
    g_fake.boxes.push_back(FakeMessageBox{owner, shownCaption, text ? text : "", type});
    if (g_fake.boxAnswers.empty()) return IDOK;
    int answer = g_fake.boxAnswers.front();
    g_fake.boxAnswers.pop_front();
    return answer;
}

BOOL WINAPI PeekMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeMsg) {
    Log("PeekMessageA");
    if (!msg) return FALSE;
    for (auto it = g_fake.queue.begin(); it != g_fake.queue.end(); ++it) {
        // A message from PostQuitMessage has a null window, so a peek limited to one window passes
        // over it.
        bool windowMatches = !hwnd || it->hwnd == hwnd;
        bool rangeMatches =
            (filterMin == 0 && filterMax == 0) || (it->message >= filterMin && it->message <= filterMax);
        if (!windowMatches || !rangeMatches) continue;
        *msg = *it;
        // Erasing ends the use of the iterator, which is why the message was copied first and the
        // loop is left right away.
        if (removeMsg & PM_REMOVE) g_fake.queue.erase(it);
        return TRUE;
    }
    // Found empty: the test's hook may script input now; it is read by later calls.
    if (g_fake.onQueueEmpty) g_fake.onQueueEmpty();
    // Also reached when the queue holds only messages that the filters pass over.
    return FALSE;
}

BOOL WINAPI TranslateMessage(const MSG* msg) {
    Log("TranslateMessage");
    // No WM_CHAR is generated; the result tells whether it would have been.
    return msg && (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) ? TRUE : FALSE;
}

LRESULT WINAPI DispatchMessageA(const MSG* msg) {
    if (!msg) return 0;
    Log(Format("DispatchMessageA 0x%04llx", msg->message));
    // Thread messages and messages for a destroyed window go nowhere.
    if (!IsWindow(msg->hwnd)) return 0;
    return Send(msg->message, msg->wParam, msg->lParam);
}

// Closing runs as a chain: WM_SYSKEYDOWN with Alt+F4 leads to WM_SYSCOMMAND, that to WM_CLOSE, and
// that to DestroyWindow. Each message goes through Send, so the class procedure can stop the chain
// at any link.
LRESULT WINAPI DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Log(Format("DefWindowProcA 0x%04llx %lld", message, static_cast<long long>(wParam)));
    if (!IsWindow(hwnd)) return 0;
    switch (message) {
    case kNcCreate:
        return TRUE;
    case kNcHitTest:
        return kHitClient;  // the fake has no frame to hit
    case WM_SYSKEYDOWN:
        // Alt+F4 (context bit 29 set) asks the window to close through the system menu.
        if (wParam == VK_F4 && (lParam & (1 << 29))) Send(WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_SYSCOMMAND:
        // Windows uses the low four bits of the command itself, so they are masked off before
        // comparing.
        if ((wParam & 0xFFF0) == SC_CLOSE) Send(WM_CLOSE, 0, 0);
        return 0;
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    default:
        return 0;
    }
}

void WINAPI PostQuitMessage(int exitCode) {
    Log(Format("PostQuitMessage %lld", exitCode));
    MSG msg = {};
    msg.message = WM_QUIT;
    msg.wParam = static_cast<WPARAM>(exitCode);
    msg.time = g_fake.millis;
    // Appended behind what is already waiting, so earlier messages are read before the quit.
    g_fake.queue.push_back(msg);
}

// Cursor

int WINAPI ShowCursor(BOOL show) {
    Log(Format("ShowCursor %lld", show ? 1 : 0));
    // A count and not a switch: from 0, two hides lead to -2, and two shows are needed to get back
    // to 0.
    g_fake.cursorCount += show ? 1 : -1;
    return g_fake.cursorCount;
}

BOOL WINAPI GetCursorPos(POINT* point) {
    Log("GetCursorPos");
    if (!point) return FALSE;
    // Pending motion is spent by one reading. With the cursor at 400 and a motion of 5, this call
    // reports 405, and so does the next.
    g_fake.cursor.x += g_fake.motionX;
    g_fake.cursor.y += g_fake.motionY;
    g_fake.motionX = 0;
    g_fake.motionY = 0;
    *point = g_fake.cursor;
    return TRUE;
}

BOOL WINAPI SetCursorPos(int x, int y) {
    Log(Format("SetCursorPos %lld %lld", x, y));
    // Pending motion is kept, so motion scripted before a recentring shows up as an offset from
    // the new position.
    g_fake.cursor.x = x;
    g_fake.cursor.y = y;
    return TRUE;
}

// Module and clocks

HMODULE WINAPI GetModuleHandleA(LPCSTR moduleName) {
    Log("GetModuleHandleA");
    return moduleName ? nullptr : kModule;
}

BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    Log("QueryPerformanceFrequency");
    if (!frequency) return FALSE;
    frequency->QuadPart = g_fake.hasCounter ? g_fake.frequency : 0;
    return g_fake.hasCounter ? TRUE : FALSE;
}

BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* count) {
    Log("QueryPerformanceCounter");
    if (!count) return FALSE;
    if (!g_fake.hasCounter) {
        count->QuadPart = 0;
        return FALSE;
    }
    count->QuadPart = g_fake.counter;
    // Advances after the reading: from 0 with a step of 100, successive calls give 0, 100, 200.
    g_fake.counter += g_fake.counterStep;
    return TRUE;
}

DWORD WINAPI timeGetTime(void) {
    Log("timeGetTime");
    DWORD now = g_fake.millis;
    g_fake.millis += g_fake.millisStep;  // unsigned: wraps like the real clock
    return now;
}
