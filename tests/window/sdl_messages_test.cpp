// The Win32 layer on SDL's offscreen driver: SDL events pushed for our window
// come out of PeekMessageA as the messages Windows gives; the window calls
// send their messages synchronously; registry and handles fail as on Windows.
#include <gtest/gtest.h>

#include <SDL.h>

#include <limits>
#include <string>
#include <vector>

#include "platform/win32/sdl/sdl_backend.h"
#include "platform/win32.h"

namespace {

struct Logged {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

std::vector<Logged> g_log;

// Handles what the program's window procedure handles and leaves the rest,
// WM_SYSKEYDOWN and WM_SYSCOMMAND among them, to DefWindowProcA.
LRESULT CALLBACK ProgramLikeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    g_log.push_back({hwnd, message, wParam, lParam});
    switch (message) {
    case WM_SIZE:
    case WM_ACTIVATE:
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

std::string Name(UINT message) {
    switch (message) {
    case WM_CREATE:
        return "WM_CREATE";
    case WM_DESTROY:
        return "WM_DESTROY";
    case WM_SIZE:
        return "WM_SIZE";
    case WM_ACTIVATE:
        return "WM_ACTIVATE";
    case WM_SETFOCUS:
        return "WM_SETFOCUS";
    case WM_KILLFOCUS:
        return "WM_KILLFOCUS";
    case WM_CLOSE:
        return "WM_CLOSE";
    case WM_QUIT:
        return "WM_QUIT";
    case WM_SHOWWINDOW:
        return "WM_SHOWWINDOW";
    case WM_KEYDOWN:
        return "WM_KEYDOWN";
    case WM_KEYUP:
        return "WM_KEYUP";
    case WM_CHAR:
        return "WM_CHAR";
    case WM_SYSKEYDOWN:
        return "WM_SYSKEYDOWN";
    case WM_SYSKEYUP:
        return "WM_SYSKEYUP";
    case WM_SYSCOMMAND:
        return "WM_SYSCOMMAND";
    case WM_MOUSEMOVE:
        return "WM_MOUSEMOVE";
    case WM_LBUTTONDOWN:
        return "WM_LBUTTONDOWN";
    case WM_LBUTTONUP:
        return "WM_LBUTTONUP";
    case WM_RBUTTONDOWN:
        return "WM_RBUTTONDOWN";
    case WM_RBUTTONUP:
        return "WM_RBUTTONUP";
    case WM_MOUSEWHEEL:
        return "WM_MOUSEWHEEL";
    default:
        return "0x" + std::to_string(message);
    }
}

std::string Names(const std::vector<Logged>& log) {
    std::string out;
    for (const Logged& m : log) out += (out.empty() ? "" : " ") + Name(m.message);
    return out;
}

const char* kClass = "SdlTestClass";

ATOM RegisterTestClass(const char* name = kClass) {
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

// A window made as the program makes its own: outer size from AdjustWindowRect.
HWND CreateLikeProgram(int width, int height, DWORD style = WS_OVERLAPPEDWINDOW) {
    RECT r;
    SetRect(&r, 0, 0, width, height);
    AdjustWindowRect(&r, style, FALSE);
    return CreateWindowExA(0, kClass, "Korvalen", style, CW_USEDEFAULT, CW_USEDEFAULT, r.right - r.left,
                           r.bottom - r.top, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
}

// Takes every waiting message and dispatches it; returns those taken.
// (Without TranslateMessage, whose WM_CHAR messages are tested on their own.)
std::vector<Logged> Drain() {
    std::vector<Logged> taken;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        taken.push_back({msg.hwnd, msg.message, msg.wParam, msg.lParam});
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

class SdlWindowTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SdlVideoInit()) << "offscreen video should start: " << SDL_GetError();
        ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "offscreen");
        ASSERT_NE(RegisterTestClass(), 0);
        hwnd = CreateLikeProgram(320, 240);
        ASSERT_NE(hwnd, nullptr);
        ShowWindow(hwnd, SW_SHOW);
        SetFocus(hwnd);
        window = SdlWindowFromHwnd(hwnd);
        ASSERT_NE(window, nullptr);
        id = SDL_GetWindowID(window);
        Drain();
        g_log.clear();
    }
    void TearDown() override {
        if (hwnd) DestroyWindow(hwnd);
        UnregisterClassA(kClass, GetModuleHandleA(nullptr));
        Drain();
        g_log.clear();
    }

    void PushKey(bool down, SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod, Uint8 repeat = 0) {
        SDL_Event e = {};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = id;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = scancode;
        e.key.keysym.mod = mod;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    void PushWindowEvent(Uint8 event, int data1 = 0, int data2 = 0) {
        SDL_Event e = {};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = id;
        e.window.event = event;
        e.window.data1 = data1;
        e.window.data2 = data2;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    void PushButton(bool down, Uint8 button, int x, int y) {
        SDL_Event e = {};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = id;
        e.button.button = button;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }

    HWND hwnd = nullptr;
    SDL_Window* window = nullptr;
    Uint32 id = 0;
};

struct KeyCase {
    const char* what;
    SDL_Keycode sym;
    SDL_Scancode scancode;
    Uint16 mod;
    int vk;
    bool system;
    bool extended;
};

TEST_F(SdlWindowTest, KeysGiveTheirVirtualKeyCodes) {
    const KeyCase cases[] = {
        {"a", SDLK_a, SDL_SCANCODE_A, KMOD_NONE, 'A', false, false},
        {"z", SDLK_z, SDL_SCANCODE_Z, KMOD_NONE, 'Z', false, false},
        {"shifted l", SDLK_l, SDL_SCANCODE_L, KMOD_LSHIFT, 'L', false, false},
        {"ctrl+l", SDLK_l, SDL_SCANCODE_L, KMOD_LCTRL, 'L', false, false},
        {"0", SDLK_0, SDL_SCANCODE_0, KMOD_NONE, '0', false, false},
        {"9", SDLK_9, SDL_SCANCODE_9, KMOD_NONE, '9', false, false},
        {"F1", SDLK_F1, SDL_SCANCODE_F1, KMOD_NONE, VK_F1, false, false},
        {"F4", SDLK_F4, SDL_SCANCODE_F4, KMOD_NONE, VK_F4, false, false},
        {"F10 is a system key", SDLK_F10, SDL_SCANCODE_F10, KMOD_NONE, VK_F10, true, false},
        {"F12", SDLK_F12, SDL_SCANCODE_F12, KMOD_NONE, VK_F12, false, false},
        {"left", SDLK_LEFT, SDL_SCANCODE_LEFT, KMOD_NONE, VK_LEFT, false, true},
        {"up", SDLK_UP, SDL_SCANCODE_UP, KMOD_NONE, VK_UP, false, true},
        {"right", SDLK_RIGHT, SDL_SCANCODE_RIGHT, KMOD_NONE, VK_RIGHT, false, true},
        {"down", SDLK_DOWN, SDL_SCANCODE_DOWN, KMOD_NONE, VK_DOWN, false, true},
        {"page up", SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, KMOD_NONE, VK_PRIOR, false, true},
        {"page down", SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, KMOD_NONE, VK_NEXT, false, true},
        {"home", SDLK_HOME, SDL_SCANCODE_HOME, KMOD_NONE, VK_HOME, false, true},
        {"end", SDLK_END, SDL_SCANCODE_END, KMOD_NONE, VK_END, false, true},
        {"insert", SDLK_INSERT, SDL_SCANCODE_INSERT, KMOD_NONE, VK_INSERT, false, true},
        {"delete", SDLK_DELETE, SDL_SCANCODE_DELETE, KMOD_NONE, VK_DELETE, false, true},
        {"left shift", SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, VK_SHIFT, false, false},
        {"right shift", SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, KMOD_RSHIFT, VK_SHIFT, false, false},
        {"left ctrl", SDLK_LCTRL, SDL_SCANCODE_LCTRL, KMOD_LCTRL, VK_CONTROL, false, false},
        {"right ctrl", SDLK_RCTRL, SDL_SCANCODE_RCTRL, KMOD_RCTRL, VK_CONTROL, false, true},
        {"escape", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_NONE, VK_ESCAPE, false, false},
        {"return", SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE, VK_RETURN, false, false},
        {"keypad enter", SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KMOD_NUM, VK_RETURN, false, true},
        {"space", SDLK_SPACE, SDL_SCANCODE_SPACE, KMOD_NONE, VK_SPACE, false, false},
        {"backspace", SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, KMOD_NONE, VK_BACK, false, false},
        {"tab", SDLK_TAB, SDL_SCANCODE_TAB, KMOD_NONE, VK_TAB, false, false},
        {"keypad 8 without num lock", SDLK_KP_8, SDL_SCANCODE_KP_8, KMOD_NONE, VK_UP, false, false},
        {"keypad 8 with num lock", SDLK_KP_8, SDL_SCANCODE_KP_8, KMOD_NUM, 0x68, false, false},
        {"semicolon (OEM 1)", SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, KMOD_NONE, 0xBA, false, false},
        {"Cyrillic ef at the A position", 0x0444, SDL_SCANCODE_A, KMOD_NONE, 'A', false, false},
        {"French ampersand at the 1 position", SDLK_AMPERSAND, SDL_SCANCODE_1, KMOD_NONE, '1', false, false},
    };
    for (const KeyCase& c : cases) {
        PushKey(true, c.sym, c.scancode, c.mod);
        // Modifiers are released with the key itself.
        Uint16 upMod = (c.vk == VK_SHIFT || c.vk == VK_CONTROL) ? (Uint16)KMOD_NONE : c.mod;
        PushKey(false, c.sym, c.scancode, upMod);
        std::vector<Logged> got = Drain();
        ASSERT_EQ(got.size(), 2u) << c.what << ": expected a down and an up, got " << Names(got);
        EXPECT_EQ(got[0].message, c.system ? (UINT)WM_SYSKEYDOWN : (UINT)WM_KEYDOWN)
            << c.what << ": got " << Name(got[0].message);
        EXPECT_EQ(got[1].message, c.system ? (UINT)WM_SYSKEYUP : (UINT)WM_KEYUP)
            << c.what << ": got " << Name(got[1].message);
        for (const Logged& m : got) {
            EXPECT_EQ(m.hwnd, hwnd) << c.what;
            EXPECT_EQ(m.wParam, (WPARAM)c.vk)
                << c.what << ": expected vk 0x" << std::hex << c.vk << ", got 0x" << m.wParam;
            EXPECT_EQ(((DWORD)m.lParam >> 24) & 1, c.extended ? 1u : 0u) << c.what << ": extended-key bit";
            EXPECT_EQ((DWORD)m.lParam & 0xFFFF, 1u) << c.what << ": repeat count";
        }
        EXPECT_EQ((DWORD)got[0].lParam >> 30, 0u) << c.what << ": a first press has bits 30 and 31 clear";
        EXPECT_EQ((DWORD)got[1].lParam >> 30, 3u) << c.what << ": a release has bits 30 and 31 set";
    }
}

TEST_F(SdlWindowTest, KeysWithoutVirtualKeyCodeGiveNothing) {
    PushKey(true, SDLK_AUDIOMUTE, SDL_SCANCODE_AUDIOMUTE, KMOD_NONE);
    PushKey(false, SDLK_AUDIOMUTE, SDL_SCANCODE_AUDIOMUTE, KMOD_NONE);
    std::vector<Logged> got = Drain();
    EXPECT_TRUE(got.empty()) << "expected no messages, got " << Names(got);
}

TEST_F(SdlWindowTest, AutoRepeatGivesMoreDownsWithThePreviousStateBit) {
    PushKey(true, SDLK_UP, SDL_SCANCODE_UP, KMOD_NONE, 0);
    PushKey(true, SDLK_UP, SDL_SCANCODE_UP, KMOD_NONE, 1);
    PushKey(true, SDLK_UP, SDL_SCANCODE_UP, KMOD_NONE, 1);
    PushKey(false, SDLK_UP, SDL_SCANCODE_UP, KMOD_NONE, 0);
    std::vector<Logged> got = Drain();
    ASSERT_EQ(Names(got), "WM_KEYDOWN WM_KEYDOWN WM_KEYDOWN WM_KEYUP");
    const DWORD expectedTopBits[4] = {0, 1, 1, 3};  // bit 30 previous state, bit 31 transition
    for (int i = 0; i < 4; ++i) EXPECT_EQ((DWORD)got[i].lParam >> 30, expectedTopBits[i]) << "message " << i;
    // Each reaches the window procedure, as the program counts F4 presses by WM_KEYDOWN.
    EXPECT_EQ(Only(g_log, WM_KEYDOWN).size(), 3u);
}

TEST_F(SdlWindowTest, AltKeysAreSystemKeys) {
    PushKey(true, SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT);
    PushKey(true, SDLK_x, SDL_SCANCODE_X, KMOD_LALT);
    PushKey(false, SDLK_x, SDL_SCANCODE_X, KMOD_LALT);
    PushKey(false, SDLK_LALT, SDL_SCANCODE_LALT, KMOD_NONE);
    // Ctrl+Alt is not a system combination (it is AltGr on Windows).
    PushKey(true, SDLK_x, SDL_SCANCODE_X, KMOD_LALT | KMOD_LCTRL);
    // Alt released before the key: the release is a plain one.
    PushKey(true, SDLK_y, SDL_SCANCODE_Y, KMOD_RALT);
    PushKey(false, SDLK_y, SDL_SCANCODE_Y, KMOD_NONE);
    std::vector<Logged> got = Drain();
    ASSERT_EQ(Names(got), "WM_SYSKEYDOWN WM_SYSKEYDOWN WM_SYSKEYUP WM_SYSKEYUP WM_KEYDOWN WM_SYSKEYDOWN WM_KEYUP");
    const WPARAM vks[7] = {VK_MENU, 'X', 'X', VK_MENU, 'X', 'Y', 'Y'};
    const DWORD altBit[7] = {1, 1, 1, 0, 1, 1, 0};  // bit 29, the context code
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(got[i].wParam, vks[i]) << "message " << i;
        EXPECT_EQ(((DWORD)got[i].lParam >> 29) & 1, altBit[i]) << "message " << i;
    }
    // System keys reach the procedure but set nothing; only the Ctrl+Alt+X down is a WM_KEYDOWN.
    EXPECT_EQ(Only(g_log, WM_KEYDOWN).size(), 1u);
    EXPECT_TRUE(Only(g_log, WM_CLOSE).empty());
}

TEST_F(SdlWindowTest, AltF4ClosesThroughDefWindowProc) {
    PushKey(true, SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT);
    PushKey(true, SDLK_F4, SDL_SCANCODE_F4, KMOD_LALT);
    Drain();
    std::string seq;
    for (const Logged& m : g_log)
        if (m.message != WM_SYSKEYDOWN || m.wParam == VK_F4) seq += (seq.empty() ? "" : " ") + Name(m.message);
    EXPECT_EQ(seq, "WM_SYSKEYDOWN WM_SYSCOMMAND WM_CLOSE");
    std::vector<Logged> commands = Only(g_log, WM_SYSCOMMAND);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].wParam, (WPARAM)SC_CLOSE);
    EXPECT_NE(SdlWindowFromHwnd(hwnd), nullptr) << "the procedure handled WM_CLOSE: the window stays";

    // F4 alone is an ordinary key.
    g_log.clear();
    PushKey(true, SDLK_F4, SDL_SCANCODE_F4, KMOD_NONE);
    Drain();
    EXPECT_EQ(Names(g_log), "WM_KEYDOWN");
}

TEST_F(SdlWindowTest, DefaultCloseDestroysTheWindow) {
    EXPECT_EQ(DefWindowProcA(hwnd, WM_CLOSE, 0, 0), 0);
    EXPECT_EQ(Names(g_log), "WM_ACTIVATE WM_KILLFOCUS WM_DESTROY");
    EXPECT_EQ(SdlWindowFromHwnd(hwnd), nullptr);
    EXPECT_EQ(DestroyWindow(hwnd), 0) << "the handle is stale now";
    hwnd = nullptr;
}

TEST_F(SdlWindowTest, CloseBoxGivesOneCloseAndQuitComesLast) {
    PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    SDL_Event quit = {};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    std::vector<Logged> got = Drain();
    ASSERT_EQ(Names(got), "WM_CLOSE") << "the SDL_QUIT after a window close is the same request";
    EXPECT_EQ(got[0].hwnd, hwnd);

    // A quit request of its own (a signal) closes the main window.
    SDL_PushEvent(&quit);
    got = Drain();
    ASSERT_EQ(Names(got), "WM_CLOSE");
    EXPECT_EQ(got[0].hwnd, hwnd);

    // WM_QUIT waits until the queue is empty, carries the code, and comes once.
    PostQuitMessage(3);
    PushKey(true, SDLK_a, SDL_SCANCODE_A, KMOD_NONE);
    got = Drain();
    ASSERT_EQ(Names(got), "WM_KEYDOWN WM_QUIT");
    EXPECT_EQ(got[1].wParam, 3u);
    EXPECT_EQ(got[1].hwnd, nullptr);
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) << "expected WM_QUIT once";
}

TEST_F(SdlWindowTest, MinimiseAndRestore) {
    PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    std::vector<Logged> got = Drain();
    std::vector<Logged> sizes = Only(got, WM_SIZE), activates = Only(got, WM_ACTIVATE);
    ASSERT_EQ(sizes.size(), 1u) << Names(got);
    EXPECT_EQ(sizes[0].wParam, (WPARAM)SIZE_MINIMIZED);
    EXPECT_EQ(sizes[0].lParam, 0) << "expected 0 x 0";
    ASSERT_FALSE(activates.empty()) << Names(got);
    EXPECT_NE(HIWORD(activates.back().wParam), 0) << "the last WM_ACTIVATE should say minimised";
    RECT rc;
    ASSERT_TRUE(GetClientRect(hwnd, &rc));
    EXPECT_EQ(rc.right, 0);
    EXPECT_EQ(rc.bottom, 0);

    // Size changes while minimised are not reported.
    PushWindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 100, 100);
    got = Drain();
    EXPECT_TRUE(Only(got, WM_SIZE).empty()) << Names(got);

    PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    got = Drain();
    EXPECT_EQ(Names(got), "WM_ACTIVATE WM_SIZE");
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(LOWORD(got[0].wParam), WA_ACTIVE);
    EXPECT_EQ(HIWORD(got[0].wParam), 0);
    EXPECT_EQ(got[1].wParam, (WPARAM)SIZE_RESTORED);
    EXPECT_EQ(LOWORD(got[1].lParam), 320);
    EXPECT_EQ(HIWORD(got[1].lParam), 240);
    ASSERT_TRUE(GetClientRect(hwnd, &rc));
    EXPECT_EQ(rc.right, 320);
    EXPECT_EQ(rc.bottom, 240);

    // The focus coming back before the restore still ends in the active state.
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    got = Drain();
    activates = Only(got, WM_ACTIVATE);
    ASSERT_FALSE(activates.empty());
    EXPECT_EQ(HIWORD(activates.back().wParam), 0) << Names(got);
    EXPECT_EQ(Only(got, WM_SIZE).back().lParam, (LPARAM)(320 | (240 << 16)));
}

TEST_F(SdlWindowTest, SizeChangesAreReportedOnce) {
    PushWindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 320, 240);  // what we already told
    PushWindowEvent(SDL_WINDOWEVENT_RESIZED, 500, 400);
    PushWindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 500, 400);
    std::vector<Logged> got = Drain();
    ASSERT_EQ(Names(got), "WM_SIZE");
    EXPECT_EQ(got[0].wParam, (WPARAM)SIZE_RESTORED);
    EXPECT_EQ(got[0].lParam, (LPARAM)(500 | (400 << 16)));

    // Our own resize is sent at once, and the SDL event it causes adds nothing.
    g_log.clear();
    ASSERT_TRUE(SetWindowPos(hwnd, nullptr, 0, 0, 400 + 16, 300 + 39, SWP_NOMOVE | SWP_NOZORDER));
    ASSERT_EQ(Names(g_log), "WM_SIZE");
    EXPECT_EQ(g_log[0].lParam, (LPARAM)(400 | (300 << 16)));
    PushWindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 400, 300);
    EXPECT_TRUE(Only(Drain(), WM_SIZE).empty());
}

TEST_F(SdlWindowTest, MouseButtonsMotionAndWheel) {
    PushButton(true, SDL_BUTTON_LEFT, 10, 20);
    PushButton(true, SDL_BUTTON_RIGHT, 11, 21);
    PushButton(false, SDL_BUTTON_LEFT, 12, 22);
    PushButton(false, SDL_BUTTON_RIGHT, 13, 23);
    std::vector<Logged> got = Drain();
    ASSERT_EQ(Names(got), "WM_LBUTTONDOWN WM_RBUTTONDOWN WM_LBUTTONUP WM_RBUTTONUP");
    const WPARAM buttons[4] = {0x1, 0x3, 0x2, 0x0};  // MK_LBUTTON | MK_RBUTTON after each
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(LOWORD(got[i].lParam), 10 + i) << "message " << i << ": client x";
        EXPECT_EQ(HIWORD(got[i].lParam), 20 + i) << "message " << i << ": client y";
        EXPECT_EQ(got[i].wParam, buttons[i]) << "message " << i << ": button flags";
    }

    // Waiting motion collapses into one WM_MOUSEMOVE at the latest position.
    for (int i = 0; i < 5; ++i) {
        SDL_Event e = {};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = id;
        e.motion.x = 100 + i;
        e.motion.y = 50 - i;
        SDL_PushEvent(&e);
    }
    SDL_Event wheel = {};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.windowID = id;
    wheel.wheel.y = 1;
    SDL_PushEvent(&wheel);
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    SDL_PushEvent(&wheel);
    got = Drain();
    ASSERT_EQ(Names(got), "WM_MOUSEMOVE WM_MOUSEWHEEL WM_MOUSEWHEEL");
    EXPECT_EQ(LOWORD(got[0].lParam), 104);
    EXPECT_EQ(HIWORD(got[0].lParam), 46);
    EXPECT_EQ((short)HIWORD(got[1].wParam), 120);
    EXPECT_EQ((short)HIWORD(got[2].wParam), -120);
}

TEST_F(SdlWindowTest, QueueKeepsOrderAndLosesNothingUnderAFlood) {
    const int count = 1000;  // several times the ring
    for (int i = 0; i < count; ++i)
        PushKey(i % 2 == 0, SDLK_a + (i / 2) % 26, (SDL_Scancode)(SDL_SCANCODE_A + (i / 2) % 26), KMOD_NONE);
    std::vector<Logged> got = Drain();
    ASSERT_EQ(got.size(), (size_t)count);
    for (int i = 0; i < count; ++i) {
        ASSERT_EQ(got[i].message, i % 2 == 0 ? (UINT)WM_KEYDOWN : (UINT)WM_KEYUP) << "message " << i;
        ASSERT_EQ(got[i].wParam, (WPARAM)('A' + (i / 2) % 26)) << "message " << i;
    }
}

TEST_F(SdlWindowTest, PeekFiltersAndNoRemove) {
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) << "an empty queue returns at once";
    PushKey(true, SDLK_a, SDL_SCANCODE_A, KMOD_NONE);
    PushButton(true, SDL_BUTTON_LEFT, 1, 2);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, (UINT)WM_KEYDOWN);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE));
    EXPECT_EQ(msg.message, (UINT)WM_LBUTTONDOWN);
    HWND other = reinterpret_cast<HWND>(0x4242);
    EXPECT_FALSE(PeekMessageA(&msg, other, 0, 0, PM_REMOVE)) << "nothing for an unknown window";
    ASSERT_TRUE(PeekMessageA(&msg, hwnd, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, (UINT)WM_KEYDOWN);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(SdlWindowTest, TranslateMessagePostsCharactersFirst) {
    PushKey(true, SDLK_q, SDL_SCANCODE_Q, KMOD_NONE);
    PushKey(false, SDLK_q, SDL_SCANCODE_Q, KMOD_NONE);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    ASSERT_EQ(msg.message, (UINT)WM_KEYDOWN);
    EXPECT_TRUE(TranslateMessage(&msg));
    std::vector<Logged> got = Drain();
    ASSERT_EQ(Names(got), "WM_CHAR WM_KEYUP") << "WM_CHAR comes ahead of the waiting release";
    EXPECT_EQ(got[0].wParam, (WPARAM)'q');
    MSG other = {};
    other.hwnd = hwnd;
    other.message = WM_MOUSEMOVE;
    EXPECT_FALSE(TranslateMessage(&other));
    other.message = WM_KEYUP;
    EXPECT_TRUE(TranslateMessage(&other)) << "key messages count as translated";
    EXPECT_TRUE(Drain().empty());
}

TEST_F(SdlWindowTest, DestroyedWindowsLoseTheirWaitingMessages) {
    PushKey(true, SDLK_a, SDL_SCANCODE_A, KMOD_NONE);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    ASSERT_TRUE(DestroyWindow(hwnd));
    hwnd = nullptr;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    // Events still in SDL's queue for the gone window are dropped too.
    PushKey(true, SDLK_b, SDL_SCANCODE_B, KMOD_NONE);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

// The calls of a window's start, each with the messages it sends before it returns.
TEST(SdlWindowCalls, SynchronousMessagesOfTheDisplaySequence) {
    ASSERT_TRUE(SdlVideoInit());
    ASSERT_NE(RegisterTestClass(), 0);
    g_log.clear();
    HWND hwnd = CreateLikeProgram(640, 480);
    ASSERT_NE(hwnd, nullptr);
    ASSERT_EQ(Names(g_log), "WM_CREATE WM_SIZE");
    EXPECT_EQ(g_log[1].wParam, (WPARAM)SIZE_RESTORED);
    EXPECT_EQ(g_log[1].lParam, (LPARAM)(640 | (480 << 16)));
    SDL_Window* window = SdlWindowFromHwnd(hwnd);
    ASSERT_NE(window, nullptr);
    Uint32 flags = SDL_GetWindowFlags(window);
    EXPECT_TRUE(flags & SDL_WINDOW_OPENGL);
    EXPECT_TRUE(flags & SDL_WINDOW_HIDDEN) << "not visible yet";
    EXPECT_EQ(GetWindowLongA(hwnd, GWL_STYLE), (LONG)WS_OVERLAPPEDWINDOW);

    RECT r;
    SetRect(&r, 0, 0, 640, 480);
    AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
    g_log.clear();
    ASSERT_TRUE(SetWindowPos(hwnd, HWND_NOTOPMOST, r.left + 20, r.top + 30, r.right - r.left, r.bottom - r.top,
                             SWP_SHOWWINDOW));
    ASSERT_EQ(Names(g_log), "WM_ACTIVATE") << "same size: no WM_SIZE; shown without SWP_NOACTIVATE: activated";
    EXPECT_EQ(LOWORD(g_log[0].wParam), WA_ACTIVE);
    EXPECT_EQ(HIWORD(g_log[0].wParam), 0);
    int x = 0, y = 0;
    SDL_GetWindowPosition(window, &x, &y);
    EXPECT_EQ(x, 20);
    EXPECT_EQ(y, 30);
    EXPECT_TRUE(GetWindowLongA(hwnd, GWL_STYLE) & WS_VISIBLE);

    g_log.clear();
    EXPECT_TRUE(ShowWindow(hwnd, SW_SHOW)) << "was visible";
    EXPECT_TRUE(SetForegroundWindow(hwnd));
    EXPECT_EQ(Names(g_log), "") << "already shown and active";
    EXPECT_EQ(SetFocus(hwnd), nullptr) << "no window had the focus";
    EXPECT_EQ(Names(g_log), "WM_SETFOCUS");
    EXPECT_EQ(SetFocus(hwnd), hwnd);
    RECT rc;
    ASSERT_TRUE(GetClientRect(hwnd, &rc));
    EXPECT_EQ(rc.left, 0);
    EXPECT_EQ(rc.top, 0);
    EXPECT_EQ(rc.right, 640);
    EXPECT_EQ(rc.bottom, 480);

    g_log.clear();
    ASSERT_TRUE(DestroyWindow(hwnd));
    EXPECT_EQ(Names(g_log), "WM_ACTIVATE WM_KILLFOCUS WM_DESTROY");
    EXPECT_EQ(LOWORD(g_log[0].wParam), WA_INACTIVE);
    EXPECT_EQ(SdlWindowFromHwnd(hwnd), nullptr);
    EXPECT_TRUE(UnregisterClassA(kClass, GetModuleHandleA(nullptr)));
    Drain();
}

TEST(SdlWindowCalls, ShowingAHiddenWindowAndMinimisingIt) {
    ASSERT_TRUE(SdlVideoInit());
    ASSERT_NE(RegisterTestClass(), 0);
    HWND hwnd = CreateLikeProgram(200, 100);
    ASSERT_NE(hwnd, nullptr);
    g_log.clear();
    EXPECT_FALSE(ShowWindow(hwnd, SW_SHOW)) << "was hidden";
    ASSERT_EQ(Names(g_log), "WM_SHOWWINDOW WM_ACTIVATE");
    EXPECT_EQ(g_log[0].wParam, (WPARAM)TRUE);

    g_log.clear();
    ShowWindow(hwnd, SW_MINIMIZE);
    ASSERT_EQ(Names(g_log), "WM_SIZE WM_ACTIVATE");
    EXPECT_EQ(g_log[0].wParam, (WPARAM)SIZE_MINIMIZED);
    EXPECT_NE(HIWORD(g_log[1].wParam), 0);
    g_log.clear();
    ShowWindow(hwnd, SW_RESTORE);
    ASSERT_EQ(Names(g_log), "WM_ACTIVATE WM_SIZE");
    EXPECT_EQ(HIWORD(g_log[0].wParam), 0);
    EXPECT_EQ(g_log[1].lParam, (LPARAM)(200 | (100 << 16)));
    // The SDL events of the window's own changes add no second report.
    Drain();
    EXPECT_TRUE(Only(g_log, WM_SIZE).size() == 1) << Names(g_log);

    g_log.clear();
    EXPECT_TRUE(ShowWindow(hwnd, SW_HIDE));
    EXPECT_EQ(Names(g_log), "WM_SHOWWINDOW WM_ACTIVATE");
    EXPECT_EQ(g_log[0].wParam, (WPARAM)FALSE);
    EXPECT_TRUE(DestroyWindow(hwnd));
    EXPECT_TRUE(UnregisterClassA(kClass, GetModuleHandleA(nullptr)));
    Drain();
}

TEST(SdlWindowCalls, ClassRegistryAndHandlesFailAsOnWindows) {
    ASSERT_TRUE(SdlVideoInit());
    HINSTANCE program = GetModuleHandleA(nullptr);
    EXPECT_FALSE(UnregisterClassA(kClass, program)) << "never registered";
    ATOM atom = RegisterTestClass();
    ASSERT_NE(atom, 0);
    EXPECT_EQ(RegisterTestClass(), 0) << "a name registers once";
    EXPECT_EQ(RegisterTestClass("sdltestclass"), 0) << "class names ignore case";
    WNDCLASSEXA bad = {};
    bad.cbSize = sizeof bad - 4;
    bad.lpfnWndProc = ProgramLikeProc;
    bad.lpszClassName = "Other";
    EXPECT_EQ(RegisterClassExA(&bad), 0) << "wrong record size";
    EXPECT_EQ(RegisterClassExA(nullptr), 0);

    EXPECT_EQ(
        CreateWindowExA(0, "NoSuchClass", "x", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, program, nullptr),
        nullptr);
    HWND hwnd = CreateLikeProgram(100, 100);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_FALSE(UnregisterClassA(kClass, program)) << "a window of the class exists";
    EXPECT_FALSE(DestroyWindow(reinterpret_cast<HWND>(0x1234))) << "unknown handle";
    EXPECT_FALSE(DestroyWindow(nullptr));
    ASSERT_TRUE(DestroyWindow(hwnd));
    EXPECT_FALSE(DestroyWindow(hwnd)) << "stale handle";
    EXPECT_EQ(SdlWindowFromHwnd(hwnd), nullptr);
    EXPECT_EQ(GetWindowLongA(hwnd, GWL_STYLE), 0);
    RECT rc;
    EXPECT_FALSE(GetClientRect(hwnd, &rc));
    EXPECT_FALSE(SetWindowPos(hwnd, nullptr, 0, 0, 10, 10, 0));

    // A new window never gets an old handle back.
    HWND again = CreateLikeProgram(100, 100);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, hwnd);
    EXPECT_TRUE(DestroyWindow(again));
    EXPECT_TRUE(UnregisterClassA(kClass, program));
    EXPECT_FALSE(UnregisterClassA(kClass, program)) << "already unregistered";
    EXPECT_NE(RegisterTestClass(), 0) << "the name is free again";
    EXPECT_TRUE(UnregisterClassA(kClass, program));
    Drain();
}

struct FrameCase {
    const char* what;
    DWORD style;
    int clientX, clientY, width, height;
};

TEST(SdlWindowCalls, FrameMetricsPutTheClientAreaWhereAsked) {
    ASSERT_TRUE(SdlVideoInit());
    ASSERT_NE(RegisterTestClass(), 0);
    const FrameCase cases[] = {
        {"overlapped", WS_OVERLAPPEDWINDOW, 20, 30, 640, 480},
        {"overlapped, odd size", WS_OVERLAPPEDWINDOW, 5, 7, 333, 211},
        {"pop-up", WS_POPUP | WS_SYSMENU, 0, 0, 800, 600},
    };
    for (const FrameCase& c : cases) {
        RECT r;
        SetRect(&r, 0, 0, c.width, c.height);
        ASSERT_TRUE(AdjustWindowRect(&r, c.style, FALSE));
        if (c.style & WS_POPUP) {
            EXPECT_EQ(r.left, 0) << c.what << ": no frame";
            EXPECT_EQ(r.top, 0) << c.what;
        } else {
            EXPECT_LT(r.left, 0) << c.what << ": a border on the left";
            EXPECT_LT(r.top, r.left) << c.what << ": a caption above";
            EXPECT_GT(r.right, c.width) << c.what;
            EXPECT_GT(r.bottom, c.height) << c.what;
        }
        HWND hwnd = CreateWindowExA(0, kClass, "frame", c.style, CW_USEDEFAULT, CW_USEDEFAULT, r.right - r.left,
                                    r.bottom - r.top, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(hwnd, nullptr) << c.what;
        RECT rc;
        ASSERT_TRUE(GetClientRect(hwnd, &rc));
        EXPECT_EQ(rc.right, c.width) << c.what;
        EXPECT_EQ(rc.bottom, c.height) << c.what;
        ASSERT_TRUE(SetWindowPos(hwnd, HWND_NOTOPMOST, r.left + c.clientX, r.top + c.clientY, r.right - r.left,
                                 r.bottom - r.top, SWP_SHOWWINDOW));
        int x = -1, y = -1, w = 0, h = 0;
        SDL_GetWindowPosition(SdlWindowFromHwnd(hwnd), &x, &y);
        SDL_GetWindowSize(SdlWindowFromHwnd(hwnd), &w, &h);
        EXPECT_EQ(x, c.clientX) << c.what;
        EXPECT_EQ(y, c.clientY) << c.what;
        EXPECT_EQ(w, c.width) << c.what;
        EXPECT_EQ(h, c.height) << c.what;
        EXPECT_EQ(((SDL_GetWindowFlags(SdlWindowFromHwnd(hwnd)) & SDL_WINDOW_BORDERLESS) != 0),
                  (c.style & WS_POPUP) != 0)
            << c.what;
        EXPECT_TRUE(DestroyWindow(hwnd));
    }
    EXPECT_TRUE(UnregisterClassA(kClass, GetModuleHandleA(nullptr)));
    Drain();
}

// Sizes near the ends of int: AdjustWindowRect saturates and keeps right - left
// within int, and a window asked for more than it can take is made at the
// largest client size, so that the device decides what it can draw.
TEST(SdlWindowCalls, SizesNearTheEndsOfIntSaturateAndClamp) {
    ASSERT_TRUE(SdlVideoInit());
    ASSERT_NE(RegisterTestClass(), 0);
    struct SizeCase {
        const char* what;
        DWORD style;
        int width, height;
        int clientWidth, clientHeight;  // what the window is made with
    };
    const int kMax = std::numeric_limits<int>::max();
    const SizeCase cases[] = {
        {"INT_MAX wide", WS_OVERLAPPEDWINDOW, kMax, 600, kSdlLargestClient, 600},
        {"INT_MAX both ways", WS_OVERLAPPEDWINDOW, kMax, kMax, kSdlLargestClient, kSdlLargestClient},
        {"100000 square", WS_OVERLAPPEDWINDOW, 100000, 100000, kSdlLargestClient, kSdlLargestClient},
        {"just the largest", WS_OVERLAPPEDWINDOW, kSdlLargestClient, 480, kSdlLargestClient, 480},
        {"pop-up, INT_MAX high", WS_POPUP | WS_SYSMENU, 640, kMax, 640, kSdlLargestClient},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.what);
        RECT r;
        SetRect(&r, 0, 0, c.width, c.height);
        ASSERT_TRUE(AdjustWindowRect(&r, c.style, TRUE));
        EXPECT_LE(r.left, 0);
        EXPECT_LE(r.top, 0);
        // Taken as the program takes it; the outer size is at least the client's.
        int outerWidth = r.right - r.left, outerHeight = r.bottom - r.top;
        EXPECT_GE(outerWidth, c.width);
        EXPECT_GE(outerHeight, c.height);
        SetRect(&r, 0, 0, c.width, c.height);
        ASSERT_TRUE(AdjustWindowRect(&r, c.style, FALSE));
        HWND hwnd = CreateWindowExA(0, kClass, "huge", c.style, CW_USEDEFAULT, CW_USEDEFAULT, r.right - r.left,
                                    r.bottom - r.top, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(hwnd, nullptr);
        RECT rc;
        ASSERT_TRUE(GetClientRect(hwnd, &rc));
        EXPECT_EQ(rc.right, c.clientWidth);
        EXPECT_EQ(rc.bottom, c.clientHeight);
        // Moved to the far end and sized beyond it: the position saturates, the size is clamped.
        ASSERT_TRUE(SetWindowPos(hwnd, HWND_NOTOPMOST, kMax - 1, kMax - 1, kMax, kMax, SWP_NOACTIVATE));
        ASSERT_TRUE(GetClientRect(hwnd, &rc));
        EXPECT_EQ(rc.right, kSdlLargestClient);
        EXPECT_EQ(rc.bottom, kSdlLargestClient);
        EXPECT_TRUE(DestroyWindow(hwnd));
    }
    // The far negative end of AdjustWindowRect saturates as well.
    RECT r;
    SetRect(&r, std::numeric_limits<int>::min(), std::numeric_limits<int>::min(), 0, 0);
    ASSERT_TRUE(AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, TRUE));
    EXPECT_EQ(r.left, std::numeric_limits<int>::min());
    EXPECT_EQ(r.top, std::numeric_limits<int>::min());
    EXPECT_TRUE(UnregisterClassA(kClass, GetModuleHandleA(nullptr)));
    Drain();
}

// The SDL decoration flags follow the style on X11 (see the x11 tests); the
// offscreen driver keeps them as created, so here the style and visibility.
TEST(SdlWindowCalls, StyleIsKeptAndItsVisibleBitShows) {
    ASSERT_TRUE(SdlVideoInit());
    ASSERT_NE(RegisterTestClass(), 0);
    HWND hwnd = CreateLikeProgram(300, 200);
    ASSERT_NE(hwnd, nullptr);
    SDL_Window* window = SdlWindowFromHwnd(hwnd);
    EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_RESIZABLE);
    EXPECT_FALSE(SDL_GetWindowFlags(window) & SDL_WINDOW_BORDERLESS);

    g_log.clear();
    const LONG fullScreenStyle = (LONG)(WS_POPUP | WS_VISIBLE | WS_SYSMENU);
    EXPECT_EQ(SetWindowLongA(hwnd, GWL_STYLE, fullScreenStyle), (LONG)WS_OVERLAPPEDWINDOW) << "the previous style";
    EXPECT_EQ(GetWindowLongA(hwnd, GWL_STYLE), fullScreenStyle);
    EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN) << "WS_VISIBLE shows the window";
    EXPECT_EQ(Names(g_log), "") << "a style change sends none of these messages";

    EXPECT_EQ(SetWindowLongA(hwnd, GWL_STYLE, (LONG)WS_OVERLAPPEDWINDOW), fullScreenStyle);
    EXPECT_FALSE(SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN);
    EXPECT_EQ(SetWindowLongA(hwnd, -21, 5), 0) << "only GWL_STYLE is kept";
    EXPECT_EQ(GetWindowLongA(hwnd, -21), 0);
    EXPECT_TRUE(DestroyWindow(hwnd));
    EXPECT_TRUE(UnregisterClassA(kClass, GetModuleHandleA(nullptr)));
    Drain();
}

// No display for message boxes here: the box's text goes to standard error
// and the default button is the answer.
TEST(SdlMessageBox, WithoutADisplayWritesToStandardErrorAndGivesTheDefault) {
    struct Case {
        UINT type;
        int expected;
    } cases[] = {{MB_OK | MB_ICONERROR, IDOK}, {MB_YESNO | MB_ICONQUESTION, IDYES}, {MB_OKCANCEL, IDOK}};
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        int result = MessageBoxA(nullptr, "First line\r\nSecond line\nThird", "Caption 42", c.type);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(result, c.expected) << "type 0x" << std::hex << c.type;
        EXPECT_NE(err.find("Caption 42"), std::string::npos) << "got: " << err;
        EXPECT_NE(err.find("First line\nSecond line\nThird"), std::string::npos) << "got: " << err;
        EXPECT_EQ(err.find('\r'), std::string::npos) << "expected line feeds only";
    }
}

TEST(SdlClocks, CountersAdvance) {
    LARGE_INTEGER frequency, before, after;
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    EXPECT_GT(frequency.QuadPart, 0);
    ASSERT_TRUE(QueryPerformanceCounter(&before));
    DWORD millisBefore = timeGetTime();
    SDL_Delay(30);
    ASSERT_TRUE(QueryPerformanceCounter(&after));
    DWORD elapsedMillis = timeGetTime() - millisBefore;
    double seconds = (double)(after.QuadPart - before.QuadPart) / (double)frequency.QuadPart;
    EXPECT_GE(seconds, 0.025) << "30 ms slept";
    EXPECT_LT(seconds, 5.0);
    EXPECT_GE(elapsedMillis, 25u);
    EXPECT_LT(elapsedMillis, 5000u);
    EXPECT_FALSE(QueryPerformanceFrequency(nullptr));
}

}  // namespace

// A driver without a pointer to warp (offscreen) gets a virtual one: the
// position set is the position read, so the camera's recentring holds.
TEST(SdlCursor, WithoutWarpingThePositionSetIsReadBack) {
    ASSERT_TRUE(SdlVideoInit());
    const int points[][2] = {{400, 300}, {0, 0}, {1279, 1023}, {-20, 7}};
    for (const auto& p : points) {
        SetCursorPos(p[0], p[1]);
        POINT got = {-1, -1};
        ASSERT_TRUE(GetCursorPos(&got));
        EXPECT_EQ(p[0], got.x) << "expected x " << p[0] << ", got " << got.x;
        EXPECT_EQ(p[1], got.y) << "expected y " << p[1] << ", got " << got.y;
    }
}
