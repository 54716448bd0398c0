// The Win32 layer on a real X display with a window manager: message boxes
// answered from another process with xdotool, the cursor position and count,
// and a window placed as the program places it. Needs DISPLAY; fails without.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/sdl/sdl_backend.h"
#include "platform/win32.h"
#include "tests/window/message_log.h"

namespace {

std::string RunCommand(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[512];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
    return out;
}

void PumpFor(int milliseconds) {
    Uint32 end = SDL_GetTicks() + (Uint32)milliseconds;
    MSG msg;
    while (!SDL_TICKS_PASSED(SDL_GetTicks(), end)) {
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        SDL_Delay(10);
    }
}

// A shell command that waits (up to 10 s) for a viewable window with exactly
// this name and presses the key in it, then prints status=0; else status=1.
// (The box's name is a UTF8_STRING, which xdotool's search does not match.)
std::string AnswerBoxCommand(const std::string& caption, const std::string& key) {
    return "for i in $(seq 100); do "
           "id=$(xwininfo -root -tree | grep -F '\"" +
           caption +
           "\"' | awk '{print $1}' | head -n 1); "
           "if [ -n \"$id\" ] && xwininfo -id $id | grep -q IsViewable; then "
           "xdotool key --window $id " +
           key + " && echo status=0; exit; fi; sleep 0.1; done; echo status=1";
}

unsigned long XWindowOf(HWND hwnd) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(SdlWindowFromHwnd(hwnd), &info) || info.subsystem != SDL_SYSWM_X11) return 0;
    return (unsigned long)info.info.x11.window;
}

// A number from xwininfo's output, after its label.
int Field(const std::string& text, const std::string& label) {
    size_t at = text.find(label);
    return at == std::string::npos ? -99999 : std::atoi(text.c_str() + at + label.size());
}

const bool kOnX11 = setenv("SDL_VIDEODRIVER", "x11", 1) == 0;

class SdlX11Test : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kOnX11);
        const char* display = std::getenv("DISPLAY");
        ASSERT_TRUE(display && display[0]) << "DISPLAY is not set: these tests need an X server with a window "
                                              "manager (the test command starts Xvfb and openbox)";
        ASSERT_TRUE(SdlVideoInit()) << "cannot open X display " << display << ": " << SDL_GetError();
        ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
    }

    HWND CreateShownLikeProgram(int width, int height, const char* className) {
        WNDCLASSEXA wc = {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = ProgramLikeProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        wc.lpszClassName = className;
        wc.hIconSm = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(101));
        if (!RegisterClassExA(&wc)) return nullptr;
        RECT r;
        SetRect(&r, 0, 0, width, height);
        AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
        HWND hwnd =
            CreateWindowExA(0, className, className, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                            r.right - r.left, r.bottom - r.top, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        if (!hwnd) return nullptr;
        SetWindowPos(hwnd, HWND_NOTOPMOST, r.left + 20, r.top + 30, r.right - r.left, r.bottom - r.top, SWP_SHOWWINDOW);
        ShowWindow(hwnd, SW_SHOW);
        SetForegroundWindow(hwnd);
        SetFocus(hwnd);
        return hwnd;
    }

    void Destroy(HWND hwnd, const char* className) {
        EXPECT_TRUE(DestroyWindow(hwnd));
        EXPECT_TRUE(UnregisterClassA(className, GetModuleHandleA(nullptr)));
        PumpFor(50);
    }
};

struct BoxCase {
    const char* caption;
    UINT type;
    const char* key;
    int expected;
};

TEST_F(SdlX11Test, MessageBoxAppearsWithItsCaptionAndAnswersByKey) {
    const BoxCase cases[] = {
        {"Korvalen box yes", MB_YESNO | MB_ICONQUESTION, "Return", IDYES},
        {"Korvalen box no", MB_YESNO | MB_ICONQUESTION, "Escape", IDNO},
        {"Korvalen box ok", MB_OK | MB_ICONERROR, "Escape", IDOK},
    };
    for (const BoxCase& c : cases) {
        std::string found;
        std::thread answer([&] { found = RunCommand(AnswerBoxCommand(c.caption, c.key)); });
        int result = MessageBoxA(nullptr, "Would you like to\r\nanswer?", c.caption, c.type);
        answer.join();
        EXPECT_NE(found.find("status=0"), std::string::npos) << c.caption << ": no box of that name; got: " << found;
        EXPECT_EQ(result, c.expected) << c.caption << ": after " << c.key;
    }
}

// The main window is the newest of ours; it gets the focus after a box even
// when another window had it before (the window manager alone would give it
// back to that one).
TEST_F(SdlX11Test, FocusGoesToTheMainWindowAfterABox) {
    HWND older = CreateShownLikeProgram(200, 150, "OlderClass");
    ASSERT_NE(older, nullptr);
    HWND main = CreateShownLikeProgram(320, 200, "FocusClass");
    ASSERT_NE(main, nullptr);
    PumpFor(200);
    RunCommand("xdotool windowactivate --sync " + std::to_string(XWindowOf(older)));
    PumpFor(200);
    ASSERT_TRUE(SDL_GetWindowFlags(SdlWindowFromHwnd(older)) & SDL_WINDOW_INPUT_FOCUS) << "set-up: focus elsewhere";

    std::thread answer([] { RunCommand(AnswerBoxCommand("Focus box", "Return")); });
    EXPECT_EQ(MessageBoxA(nullptr, "text", "Focus box", MB_OK), IDOK);
    answer.join();
    bool focused = false;
    for (int i = 0; i < 100 && !focused; ++i) {
        PumpFor(20);
        focused = (SDL_GetWindowFlags(SdlWindowFromHwnd(main)) & SDL_WINDOW_INPUT_FOCUS) != 0;
    }
    EXPECT_TRUE(focused) << "expected the keyboard focus on the main window";
    Destroy(main, "FocusClass");
    Destroy(older, "OlderClass");
}

TEST_F(SdlX11Test, CursorPositionIsReadBackWithMotionSince) {
    ASSERT_TRUE(SetCursorPos(300, 200));
    POINT p = {-1, -1};
    ASSERT_TRUE(GetCursorPos(&p));
    EXPECT_EQ(p.x, 300);
    EXPECT_EQ(p.y, 200);

    RunCommand("xdotool mousemove_relative -- 15 -7");
    ASSERT_TRUE(GetCursorPos(&p));
    EXPECT_EQ(p.x, 315) << "expected the set position plus the motion";
    EXPECT_EQ(p.y, 193);

    ASSERT_TRUE(SetCursorPos(640, 512));
    ASSERT_TRUE(GetCursorPos(&p));
    EXPECT_EQ(p.x, 640);
    EXPECT_EQ(p.y, 512);
    std::string where = RunCommand("xdotool getmouselocation");
    EXPECT_NE(where.find("x:640 y:512"), std::string::npos) << "the X pointer itself moved; xdotool: " << where;
}

// Inside our window the position comes from SDL's events, outside from X:
// both must agree with where X has the pointer, also while a held button
// drags it out of the window (where SDL clamps its own position to the edge).
TEST_F(SdlX11Test, CursorPositionOverOurWindowFollowsThePointer) {
    HWND hwnd = CreateShownLikeProgram(400, 300, "CursorClass");  // client at (20,30)-(420,330)
    ASSERT_NE(hwnd, nullptr);
    PumpFor(200);
    const struct {
        const char* what;
        const char* xdotool;  // run after warping to (220,180), the centre of the client area
        int x, y;
    } steps[] = {
        {"still", nullptr, 220, 180},
        {"moved inside", "mousemove_relative -- 31 -17", 251, 163},
        {"moved out", "mousemove_relative -- 400 0", 620, 180},
        {"dragged out with a button held", "mousedown 1 mousemove_relative -- 0 400 mouseup 1", 220, 580},
        {"onto the edge", "mousemove_relative -- -200 0", 20, 180},
    };
    for (const auto& step : steps) {
        ASSERT_TRUE(SetCursorPos(220, 180));
        POINT p = {-1, -1};
        ASSERT_TRUE(GetCursorPos(&p));
        EXPECT_EQ(p.x, 220) << step.what << ": after the warp";
        EXPECT_EQ(p.y, 180) << step.what << ": after the warp";
        // A second warp to the same place changes nothing.
        ASSERT_TRUE(SetCursorPos(220, 180));
        if (step.xdotool) RunCommand(std::string("xdotool ") + step.xdotool);
        SDL_Delay(20);  // the server's events take a moment to reach us
        ASSERT_TRUE(GetCursorPos(&p));
        EXPECT_EQ(p.x, step.x) << step.what;
        EXPECT_EQ(p.y, step.y) << step.what;
        std::string where = RunCommand("xdotool getmouselocation");
        EXPECT_NE(where.find("x:" + std::to_string(step.x) + " y:" + std::to_string(step.y) + " "), std::string::npos)
            << step.what << ": X has the pointer at " << where;
        PumpFor(30);
    }
    Destroy(hwnd, "CursorClass");
}

int g_outsideErrors = 0;

int CountOutsideError(Display*, XErrorEvent*) {
    ++g_outsideErrors;
    return 0;
}

// The trap around calls that may raise X errors (the OpenGL probe among them)
// catches theirs, and only theirs: the handler in place before gets the
// errors that come after, and an error-free stretch reports none.
TEST_F(SdlX11Test, XErrorTrapCatchesOnlyTheErrorsBetweenItsEnds) {
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    const Window kNoWindow = 0x7FFFFFF0;  // no client's
    g_outsideErrors = 0;
    XErrorHandler before = XSetErrorHandler(CountOutsideError);
    SdlBeginXErrorTrap(display);
    XMapWindow(display, kNoWindow);  // BadWindow
    EXPECT_TRUE(SdlEndXErrorTrap(display));
    EXPECT_EQ(g_outsideErrors, 0) << "the trap's error reached the handler outside";
    SdlBeginXErrorTrap(display);
    XNoOp(display);
    EXPECT_FALSE(SdlEndXErrorTrap(display)) << "no error between the ends";
    XMapWindow(display, kNoWindow);
    XSync(display, False);
    EXPECT_EQ(g_outsideErrors, 1) << "an error after the trap goes to the handler that was there";
    EXPECT_EQ(XSetErrorHandler(before), CountOutsideError);
    XCloseDisplay(display);
}

TEST_F(SdlX11Test, CursorIsShownWhileTheCountIsNotNegative) {
    const struct {
        BOOL show;
        int count;
        int sdl;
    } steps[] = {{FALSE, -1, SDL_DISABLE}, {FALSE, -2, SDL_DISABLE}, {TRUE, -1, SDL_DISABLE},
                 {TRUE, 0, SDL_ENABLE},    {TRUE, 1, SDL_ENABLE},    {FALSE, 0, SDL_ENABLE}};
    for (const auto& s : steps) {
        EXPECT_EQ(ShowCursor(s.show), s.count);
        EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), s.sdl) << "at count " << s.count;
    }
}

TEST_F(SdlX11Test, ClientAreaLandsWherePlacedWithTheIcon) {
    g_log.clear();
    HWND hwnd = CreateShownLikeProgram(640, 480, "PlaceClass");
    ASSERT_NE(hwnd, nullptr);
    unsigned long xid = XWindowOf(hwnd);
    ASSERT_NE(xid, 0u);
    std::string info;
    for (int i = 0; i < 50; ++i) {
        PumpFor(40);
        info = RunCommand("xwininfo -id " + std::to_string(xid));
        if (Field(info, "Absolute upper-left X:") == 20 && Field(info, "Absolute upper-left Y:") == 30) break;
    }
    EXPECT_EQ(Field(info, "Absolute upper-left X:"), 20) << info;
    EXPECT_EQ(Field(info, "Absolute upper-left Y:"), 30) << info;
    EXPECT_EQ(Field(info, "Width:"), 640) << info;
    EXPECT_EQ(Field(info, "Height:"), 480) << info;
    EXPECT_NE(info.find("IsViewable"), std::string::npos) << info;
    RECT rc;
    ASSERT_TRUE(GetClientRect(hwnd, &rc));
    EXPECT_EQ(rc.right, 640);
    EXPECT_EQ(rc.bottom, 480);
    std::string icon = RunCommand("xprop -id " + std::to_string(xid) + " _NET_WM_ICON | head -c 200");
    EXPECT_NE(icon.find("Icon (32 x 32)"), std::string::npos) << "expected the 32 x 32 icon; xprop: " << icon;
    // The window manager's own events told nothing new about the size.
    int sizes = 0;
    for (const Logged& m : g_log)
        if (m.message == WM_SIZE) {
            ++sizes;
            EXPECT_EQ(m.lParam, (LPARAM)(640 | (480 << 16)));
        }
    EXPECT_EQ(sizes, 1) << "one WM_SIZE, from CreateWindowExA";

    // The full-screen style takes the decorations away, the window style gives them back.
    SDL_Window* window = SdlWindowFromHwnd(hwnd);
    SetWindowLongA(hwnd, GWL_STYLE, (LONG)(WS_POPUP | WS_VISIBLE | WS_SYSMENU));
    EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_BORDERLESS);
    EXPECT_FALSE(SDL_GetWindowFlags(window) & SDL_WINDOW_RESIZABLE);
    EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN);
    SetWindowLongA(hwnd, GWL_STYLE, (LONG)(WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    EXPECT_FALSE(SDL_GetWindowFlags(window) & SDL_WINDOW_BORDERLESS);
    EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_RESIZABLE);
    Destroy(hwnd, "PlaceClass");
}

TEST_F(SdlX11Test, MinimiseRestoreAndCloseThroughTheWindowManager) {
    HWND hwnd = CreateShownLikeProgram(400, 300, "WmClass");
    ASSERT_NE(hwnd, nullptr);
    std::string xid = std::to_string(XWindowOf(hwnd));
    PumpFor(300);

    g_log.clear();
    RunCommand("xdotool windowminimize --sync " + xid);
    bool minimised = false;
    for (int i = 0; i < 100 && !minimised; ++i) {
        PumpFor(20);
        for (const Logged& m : g_log) minimised |= m.message == WM_SIZE && m.wParam == SIZE_MINIMIZED;
    }
    ASSERT_TRUE(minimised) << "expected WM_SIZE SIZE_MINIMIZED";
    PumpFor(100);
    int lastActivate = -1;
    for (const Logged& m : g_log)
        if (m.message == WM_ACTIVATE) lastActivate = HIWORD(m.wParam);
    EXPECT_EQ(lastActivate, 1) << "expected WM_ACTIVATE telling minimised";
    RECT rc;
    ASSERT_TRUE(GetClientRect(hwnd, &rc));
    EXPECT_EQ(rc.right, 0);

    g_log.clear();
    RunCommand("xdotool windowactivate --sync " + xid);
    bool restored = false;
    for (int i = 0; i < 100 && !restored; ++i) {
        PumpFor(20);
        for (const Logged& m : g_log) restored |= m.message == WM_SIZE && m.lParam == (LPARAM)(400 | (300 << 16));
    }
    EXPECT_TRUE(restored) << "expected WM_SIZE with the real size";
    lastActivate = -1;
    for (const Logged& m : g_log)
        if (m.message == WM_ACTIVATE) lastActivate = HIWORD(m.wParam);
    EXPECT_EQ(lastActivate, 0) << "expected WM_ACTIVATE telling not minimised";

    g_log.clear();
    RunCommand("wmctrl -i -c " + xid);
    PumpFor(500);
    int closes = 0;
    for (const Logged& m : g_log) closes += m.message == WM_CLOSE;
    EXPECT_EQ(closes, 1) << "the close box gives one WM_CLOSE";
    Destroy(hwnd, "WmClass");
}

// A window manager asked for 32767 x 32767 (xdotool windowsize) keeps to the
// largest client size we tell it: a drawable of that size aborted Xlib at Present.
TEST_F(SdlX11Test, WindowManagerKeepsToTheLargestClientSize) {
    HWND hwnd = CreateShownLikeProgram(400, 300, "HugeClass");
    ASSERT_NE(hwnd, nullptr);
    std::string xid = std::to_string(XWindowOf(hwnd));
    PumpFor(300);
    g_log.clear();
    RunCommand("xdotool windowsize " + xid + " 32767 32767");
    LPARAM lastSize = 0;
    for (int i = 0; i < 100 && lastSize == 0; ++i) {
        PumpFor(20);
        for (const Logged& m : g_log)
            if (m.message == WM_SIZE) lastSize = m.lParam;
    }
    ASSERT_NE(lastSize, 0) << "the window manager did not resize the window";
    PumpFor(200);
    // The desktop's width, and its height less the caption.
    SDL_Rect desktop;
    ASSERT_EQ(SDL_GetDisplayBounds(0, &desktop), 0);
    RECT rc;
    ASSERT_TRUE(GetClientRect(hwnd, &rc));
    EXPECT_GT(rc.right, 400);
    EXPECT_LE(rc.right, desktop.w);
    EXPECT_LE(rc.bottom, desktop.h - 23);
    std::string info = RunCommand("xwininfo -id " + xid);
    EXPECT_LE(Field(info, "Width: "), desktop.w) << info;
    EXPECT_LE(Field(info, "Height: "), desktop.h - 23) << info;
    Destroy(hwnd, "HugeClass");
}

// The framebuffer bits a device asks for, on the direct present path's three
// depth formats: the window gets a TrueColor visual with exactly those bits,
// keeps its handle, and its new SDL window still takes the window manager's
// messages. A second call with the same bits leaves the window alone, shown
// or not; a shown, decorated window on another visual is re-created where the
// window manager had it (moved there by the window manager itself), with the
// focus, and no message tells of it.
TEST_F(SdlX11Test, ExactGlVisualGivesTheBitsAskedUnderTheSameHandle) {
    struct VisualCase {
        int depth, stencil;
    } cases[] = {{16, 0}, {24, 0}, {24, 8}};
    typedef void (*GetIntegerFunction)(unsigned, int*);
    for (const VisualCase& c : cases) {
        SCOPED_TRACE("depth " + std::to_string(c.depth) + " stencil " + std::to_string(c.stencil));
        WNDCLASSEXA wc = {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = ProgramLikeProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "VisualClass";
        ASSERT_TRUE(RegisterClassExA(&wc));
        HWND hwnd = CreateWindowExA(0, "VisualClass", "VisualClass", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                    320, 240, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(hwnd, nullptr);
        const SdlGlBits bits = {8, 8, 8, 0, c.depth, c.stencil, 0};
        ASSERT_TRUE(SdlUseExactGlVisual(hwnd, bits));
        SDL_Window* window = SdlWindowFromHwnd(hwnd);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(SdlUseExactGlVisual(hwnd, bits));
        EXPECT_EQ(SdlWindowFromHwnd(hwnd), window) << "already on the visual: not re-created";

        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        ASSERT_TRUE(SDL_GetWindowWMInfo(window, &info));
        XWindowAttributes attributes;
        ASSERT_TRUE(XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes));
        EXPECT_EQ(attributes.visual->c_class, TrueColor);

        // A context made on the window's own visual (glXCreateContext), as the
        // device makes it for the direct path.
        SDL_GL_ResetAttributes();
        SDL_GLContext context = SDL_GL_CreateContext(window);
        ASSERT_NE(context, nullptr) << SDL_GetError();
        auto getInteger = reinterpret_cast<GetIntegerFunction>(SDL_GL_GetProcAddress("glGetIntegerv"));
        ASSERT_NE(getInteger, nullptr);
        const unsigned kRedBits = 0x0D52, kAlphaBits = 0x0D55, kDepthBits = 0x0D56, kStencilBits = 0x0D57;
        int red = -1, alpha = -1, depth = -1, stencil = -1;
        getInteger(kRedBits, &red);
        getInteger(kAlphaBits, &alpha);
        getInteger(kDepthBits, &depth);
        getInteger(kStencilBits, &stencil);
        EXPECT_EQ(red, 8);
        EXPECT_EQ(alpha, 0);
        EXPECT_EQ(depth, c.depth);
        EXPECT_EQ(stencil, c.stencil);
        SDL_GL_MakeCurrent(window, nullptr);
        SDL_GL_DeleteContext(context);

        SetWindowPos(hwnd, HWND_NOTOPMOST, 40, 60, 320, 240, SWP_SHOWWINDOW);
        ShowWindow(hwnd, SW_SHOW);
        EXPECT_TRUE(SdlUseExactGlVisual(hwnd, bits)) << "shown, on the visual already";
        EXPECT_EQ(SdlWindowFromHwnd(hwnd), window);
        SetForegroundWindow(hwnd);
        SetFocus(hwnd);
        PumpFor(300);
        // Moved by the window manager, not by SetWindowPos: the place to keep
        // is where the window is now, not where the program last put it.
        RunCommand("xdotool windowmove " + std::to_string(XWindowOf(hwnd)) + " 300 200");
        int x = 0, y = 0, w = 0, h = 0;
        for (int i = 0; i < 50 && x < 200; ++i) {
            PumpFor(20);
            SDL_GetWindowPosition(window, &x, &y);
        }
        ASSERT_GE(x, 200) << "the window manager did not move the window";
        SDL_GetWindowSize(window, &w, &h);
        g_log.clear();
        const SdlGlBits other = {8, 8, 8, 0, c.depth == 16 ? 24 : 16, 0, 0};
        EXPECT_TRUE(SdlUseExactGlVisual(hwnd, other)) << "shown: re-created in its place";
        window = SdlWindowFromHwnd(hwnd);
        PumpFor(400);
        int newX = 0, newY = 0, newW = 0, newH = 0;
        SDL_GetWindowPosition(window, &newX, &newY);
        SDL_GetWindowSize(window, &newW, &newH);
        EXPECT_EQ((std::vector<int>{x, y, w, h}), (std::vector<int>{newX, newY, newW, newH}));
        EXPECT_EQ(SDL_GetKeyboardFocus(), window) << "the new window has the focus";
        EXPECT_NE(0u, SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN);
        for (const Logged& m : g_log)
            EXPECT_TRUE(m.message != WM_ACTIVATE && m.message != WM_SETFOCUS && m.message != WM_KILLFOCUS &&
                        m.message != WM_SHOWWINDOW && m.message != WM_SIZE)
                << "message 0x" << std::hex << m.message << " from the re-creation";
        g_log.clear();
        RunCommand("wmctrl -i -c " + std::to_string(XWindowOf(hwnd)));
        int closes = 0;
        for (int i = 0; i < 50 && !closes; ++i) {
            PumpFor(20);
            for (const Logged& m : g_log) closes += m.message == WM_CLOSE;
        }
        EXPECT_EQ(closes, 1) << "the close box of the new SDL window reaches the handle";
        Destroy(hwnd, "VisualClass");
    }
}

// A shown window in SDL's full screen, with the mouse grabbed and clipped to a
// rectangle, keeps all of it when it is re-created on another visual, and the
// window procedure is told nothing of the swap.
TEST_F(SdlX11Test, ReCreatedWindowKeepsFullScreenAndTheMouseGrabAndClip) {
    HWND hwnd = CreateShownLikeProgram(320, 240, "FullVisualClass");
    ASSERT_NE(hwnd, nullptr);
    ASSERT_TRUE(SdlUseExactGlVisual(hwnd, {8, 8, 8, 0, 24, 0, 0}));
    SDL_Window* window = SdlWindowFromHwnd(hwnd);
    ASSERT_EQ(SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN), 0) << SDL_GetError();
    SDL_SetWindowMouseGrab(window, SDL_TRUE);
    const SDL_Rect clip = {10, 20, 100, 80};
    ASSERT_EQ(SDL_SetWindowMouseRect(window, &clip), 0) << SDL_GetError();
    PumpFor(400);
    g_log.clear();

    ASSERT_TRUE(SdlUseExactGlVisual(hwnd, {8, 8, 8, 0, 16, 0, 0}));
    SDL_Window* replaced = SdlWindowFromHwnd(hwnd);
    ASSERT_NE(replaced, window);
    PumpFor(400);
    EXPECT_EQ(SDL_GetWindowFlags(replaced) & SDL_WINDOW_FULLSCREEN_DESKTOP, (Uint32)SDL_WINDOW_FULLSCREEN);
    EXPECT_TRUE(SDL_GetWindowMouseGrab(replaced));
    const SDL_Rect* kept = SDL_GetWindowMouseRect(replaced);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ((std::vector<int>{clip.x, clip.y, clip.w, clip.h}),
              (std::vector<int>{kept->x, kept->y, kept->w, kept->h}));
    EXPECT_EQ(SDL_GetKeyboardFocus(), replaced);
    for (const Logged& m : g_log)
        EXPECT_TRUE(m.message != WM_ACTIVATE && m.message != WM_SETFOCUS && m.message != WM_KILLFOCUS &&
                    m.message != WM_SHOWWINDOW && m.message != WM_SIZE)
            << "message 0x" << std::hex << m.message << " from the re-creation";
    SDL_SetWindowMouseGrab(replaced, SDL_FALSE);
    SDL_SetWindowFullscreen(replaced, 0);
    Destroy(hwnd, "FullVisualClass");
}

}  // namespace
