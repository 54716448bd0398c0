// The window-layer tests' logging procedure, test class and queue helpers.
#include "tests/window/message_log.h"

// Records window messages at two points, so that tests can compare what was queued with what the
// window procedure received. ProgramLikeProc appends each message it is given to g_log, and Drain
// returns those it takes off the queue while dispatching them. The class must be registered under
// kTestClass before CreateLikeProgram can make a window of it. Nothing here empties g_log, so a
// test has to clear it before the part it wants to look at.
std::vector<Logged> g_log;
const char* const kTestClass = "WindowTestClass";

LRESULT CALLBACK ProgramLikeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Logged before it is handled, so messages sent from inside DefWindowProcA follow the one that
    // caused them.
    g_log.push_back({hwnd, message, wParam, lParam});
    switch (message) {
    case WM_SIZE:
    case WM_ACTIVATE:
    // Returning 0 keeps DefWindowProcA from destroying the window on WM_CLOSE.
    case WM_CLOSE:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        return 0;
    default:
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

ATOM RegisterTestClass(const char* name) {
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_CLASSDC;
    wc.lpfnWndProc = ProgramLikeProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = name;
    wc.hIconSm = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(101));
    return RegisterClassExA(&wc);
}

HWND CreateLikeProgram(int width, int height, DWORD style) {
    RECT r;
    SetRect(&r, 0, 0, width, height);
    // The rectangle grows outwards from a client area at 0, 0, so left and top can turn negative
    // and the outer size has to be taken as a difference.
    AdjustWindowRect(&r, style, FALSE);
    return CreateWindowExA(0, kTestClass, "Korvalen", style, CW_USEDEFAULT, CW_USEDEFAULT, r.right - r.left,
                           r.bottom - r.top, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
}

std::vector<Logged> Drain() {
    std::vector<Logged> taken;
    MSG msg;
    // Messages posted by a window procedure during dispatch are taken by this same loop.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        taken.push_back({msg.hwnd, msg.message, msg.wParam, msg.lParam});
        // WM_QUIT belongs to no window, so it is returned but not dispatched, and whatever is
        // still queued stays there.
        if (msg.message == WM_QUIT) break;
        DispatchMessageA(&msg);
    }
    return taken;
}

std::vector<Logged> Only(const std::vector<Logged>& log, UINT message) {
    std::vector<Logged> out;
    for (const Logged& m : log)
        if (m.message == message) out.push_back(m);
    return out;
}

std::string Name(UINT message) {
    struct Named {
        UINT message;
        const char* name;
    };
    static const Named kNames[] = {
        {WM_CREATE, "WM_CREATE"},
        {WM_DESTROY, "WM_DESTROY"},
        {WM_SIZE, "WM_SIZE"},
        {WM_ACTIVATE, "WM_ACTIVATE"},
        {WM_SETFOCUS, "WM_SETFOCUS"},
        {WM_KILLFOCUS, "WM_KILLFOCUS"},
        {WM_CLOSE, "WM_CLOSE"},
        {WM_QUIT, "WM_QUIT"},
        {WM_SHOWWINDOW, "WM_SHOWWINDOW"},
        {WM_KEYDOWN, "WM_KEYDOWN"},
        {WM_KEYUP, "WM_KEYUP"},
        {WM_CHAR, "WM_CHAR"},
        {WM_SYSKEYDOWN, "WM_SYSKEYDOWN"},
        {WM_SYSKEYUP, "WM_SYSKEYUP"},
        {WM_SYSCHAR, "WM_SYSCHAR"},
        {WM_SYSCOMMAND, "WM_SYSCOMMAND"},
        {WM_MOUSEMOVE, "WM_MOUSEMOVE"},
        {WM_LBUTTONDOWN, "WM_LBUTTONDOWN"},
        {WM_LBUTTONUP, "WM_LBUTTONUP"},
        {WM_RBUTTONDOWN, "WM_RBUTTONDOWN"},
        {WM_RBUTTONUP, "WM_RBUTTONUP"},
        {WM_MBUTTONDOWN, "WM_MBUTTONDOWN"},
        {WM_MBUTTONUP, "WM_MBUTTONUP"},
        {WM_MOUSEWHEEL, "WM_MOUSEWHEEL"},
    };
    for (const Named& n : kNames)
        if (n.message == message) return n.name;
    return "0x" + std::to_string(message);
}

std::string Names(const std::vector<Logged>& log) {
    std::string out;
    // Gives, for example, "WM_SIZE WM_CLOSE", so a single string comparison checks both the order
    // and the number of messages. An empty log gives an empty string.
    for (const Logged& m : log) out += (out.empty() ? "" : " ") + Name(m.message);
    return out;
}
