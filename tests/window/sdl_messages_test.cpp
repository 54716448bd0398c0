// The SDL driver on SDL's offscreen driver: SDL events pushed for our window
// come out of PeekMessageA as the messages they stand for (the core's rules
// for them are tests/window/win32_core_test.cpp's), and the window calls
// reach the SDL windows. Boxes, the cursor and clocks without a display.
#include <gtest/gtest.h>

#include <SDL.h>
#include <stdlib.h>

#include <limits>
#include <string>
#include <vector>

#include "platform/win32/sdl/sdl_backend.h"
#include "tests/window/message_log.h"

namespace {

// Whatever display the test command has: offscreen video, and no display for boxes.
const bool kOffscreen =
    setenv("SDL_VIDEODRIVER", "offscreen", 1) == 0 && unsetenv("DISPLAY") == 0 && unsetenv("WAYLAND_DISPLAY") == 0;

// Gives a test one shown and focused window together with its SDL id. The Push helpers put that id
// on their events, and the driver uses it to find the window the event is for. SetUp clears what
// starting caused, so a test can count messages from zero.
class SdlDriverTest : public testing::Test {
protected:
    void SetUp() override {
        // The environment was changed while this file's globals were initialised, before SDL looks
        // for a display. If that failed, the test stops here instead of opening windows on
        // somebody's screen.
        ASSERT_TRUE(kOffscreen);
        // Runs again for each test, and no test here shuts video down, so a repeated call has to
        // succeed as the first did.
        ASSERT_TRUE(SdlVideoInit()) << "offscreen video should start: " << SDL_GetError();
        ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "offscreen");
        // The class comes before the window, and the window before its SDL id. Each ASSERT ends
        // SetUp, and a fatal failure here keeps the test body from running with a null handle.
        ASSERT_NE(RegisterTestClass(), 0);
        hwnd = CreateLikeProgram(320, 240);
        ASSERT_NE(hwnd, nullptr);
        ShowWindow(hwnd, SW_SHOW);
        SetFocus(hwnd);
        window = SdlWindowFromHwnd(hwnd);
        ASSERT_NE(window, nullptr);
        id = SDL_GetWindowID(window);
        // Making, showing and focusing the window sends messages at once and can leave SDL events
        // waiting. Drain takes the waiting ones and the clear below forgets both kinds.
        Drain();
        g_log.clear();
    }
    void TearDown() override {
        // SDL's modifier state belongs to the process. It is reset here too, because a failed
        // ASSERT may leave the mouse test before its own reset, and Shift would then be held in
        // the next test.
        SDL_SetModState(KMOD_NONE);
        // Null when a test destroyed the window itself, or when SetUp stopped before making it;
        // TearDown runs in either case.
        if (hwnd) DestroyWindow(hwnd);
        // Has to follow DestroyWindow, since a class with a living window can't be unregistered.
        // If the name stayed registered, the next SetUp's RegisterTestClass would give 0.
        UnregisterClassA(kTestClass, GetModuleHandleA(nullptr));
        // Takes what the destroyed window left in the queues, so that the next test doesn't find
        // it.
        Drain();
        g_log.clear();
    }

    // The modifiers travel in the event's own keysym.mod, and pushing an event doesn't change what
    // SDL_GetModState gives. Mouse events have no such field, which is why the mouse test calls
    // SDL_SetModState instead.
    void PushKey(bool down, SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod, Uint8 repeat = 0) {
        SDL_Event e = {};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = id;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = scancode;
        e.key.keysym.mod = mod;
        // SDL_PushEvent gives 1 for an event queued, 0 for one filtered out and a negative number
        // for a failure. The ASSERT leaves this helper alone: the test is marked as failed, but
        // its caller runs on.
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    // For the size events data1 and data2 are the new width and height. The event goes straight
    // into SDL's queue, so the SDL window itself keeps its size and state and just the driver's
    // reading of the event is tested.
    void PushWindowEvent(Uint8 event, int data1 = 0, int data2 = 0) {
        SDL_Event e = {};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = id;
        e.window.event = event;
        e.window.data1 = data1;
        e.window.data2 = data2;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    // The position is in client coordinates, as SDL reports it; the messages are expected to carry
    // the same numbers.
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
    // SDL_QUIT names no window, so the driver has to settle what it is meant for: a repeat of a
    // close box just reported, or a request of its own.
    void PushQuit() {
        SDL_Event quit = {};
        quit.type = SDL_QUIT;
        ASSERT_EQ(SDL_PushEvent(&quit), 1);
    }

    // Stays null until CreateLikeProgram succeeds. A test that destroys the window sets it back to
    // null, so that TearDown doesn't use a stale handle.
    HWND hwnd = nullptr;
    SDL_Window* window = nullptr;
    Uint32 id = 0;
};

// One key with what its messages must say. The system flag is for the press; the test works out
// the release from it, because Alt may be up by then.
struct KeyCase {
    const char* what;
    SDL_Keycode sym;
    SDL_Scancode scancode;
    Uint16 mod;
    int vk;
    bool system;
    bool extended;
    bool alt;  // lParam bit 29 on the press
};

// Runs one key at a time: a press and a release are pushed, and one Drain must give exactly their
// two messages. The message, the virtual key, bit 24 and the top bits of lParam are then compared,
// so a failure names its row.
TEST_F(SdlDriverTest, KeysGiveTheirVirtualKeyCodesAndFlags) {
    // Rows that look alike differ in one rule. The up arrow and keypad 8 without num lock both
    // give VK_UP, but the arrow alone has the extended bit. Num lock turns keypad 8 into 0x68. Alt
    // makes a system key unless Ctrl is held with it. In the last two rows the keycode is not the
    // expected letter or digit, so the position has to decide: 0x0444 at SDL_SCANCODE_A gives 'A'.
    const KeyCase cases[] = {
        {"a", SDLK_a, SDL_SCANCODE_A, KMOD_NONE, 'A', false, false, false},
        {"z", SDLK_z, SDL_SCANCODE_Z, KMOD_NONE, 'Z', false, false, false},
        {"shifted l", SDLK_l, SDL_SCANCODE_L, KMOD_LSHIFT, 'L', false, false, false},
        {"ctrl+l", SDLK_l, SDL_SCANCODE_L, KMOD_LCTRL, 'L', false, false, false},
        {"alt+x", SDLK_x, SDL_SCANCODE_X, KMOD_LALT, 'X', true, false, true},
        {"right alt+y", SDLK_y, SDL_SCANCODE_Y, KMOD_RALT, 'Y', true, false, true},
        {"ctrl+alt+x (AltGr)", SDLK_x, SDL_SCANCODE_X, KMOD_LALT | KMOD_LCTRL, 'X', false, false, true},
        {"left alt", SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT, VK_MENU, true, false, true},
        {"right alt", SDLK_RALT, SDL_SCANCODE_RALT, KMOD_RALT, VK_MENU, true, true, true},
        {"0", SDLK_0, SDL_SCANCODE_0, KMOD_NONE, '0', false, false, false},
        {"9", SDLK_9, SDL_SCANCODE_9, KMOD_NONE, '9', false, false, false},
        {"F1", SDLK_F1, SDL_SCANCODE_F1, KMOD_NONE, VK_F1, false, false, false},
        {"F4", SDLK_F4, SDL_SCANCODE_F4, KMOD_NONE, VK_F4, false, false, false},
        {"F10 is a system key", SDLK_F10, SDL_SCANCODE_F10, KMOD_NONE, VK_F10, true, false, false},
        {"F12", SDLK_F12, SDL_SCANCODE_F12, KMOD_NONE, VK_F12, false, false, false},
        {"F13", SDLK_F13, SDL_SCANCODE_F13, KMOD_NONE, 0x7C, false, false, false},
        {"left", SDLK_LEFT, SDL_SCANCODE_LEFT, KMOD_NONE, VK_LEFT, false, true, false},
        {"up", SDLK_UP, SDL_SCANCODE_UP, KMOD_NONE, VK_UP, false, true, false},
        {"right", SDLK_RIGHT, SDL_SCANCODE_RIGHT, KMOD_NONE, VK_RIGHT, false, true, false},
        {"down", SDLK_DOWN, SDL_SCANCODE_DOWN, KMOD_NONE, VK_DOWN, false, true, false},
        {"page up", SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, KMOD_NONE, VK_PRIOR, false, true, false},
        {"page down", SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, KMOD_NONE, VK_NEXT, false, true, false},
        {"home", SDLK_HOME, SDL_SCANCODE_HOME, KMOD_NONE, VK_HOME, false, true, false},
        {"end", SDLK_END, SDL_SCANCODE_END, KMOD_NONE, VK_END, false, true, false},
        {"insert", SDLK_INSERT, SDL_SCANCODE_INSERT, KMOD_NONE, VK_INSERT, false, true, false},
        {"delete", SDLK_DELETE, SDL_SCANCODE_DELETE, KMOD_NONE, VK_DELETE, false, true, false},
        {"left shift", SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, VK_SHIFT, false, false, false},
        {"right shift", SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, KMOD_RSHIFT, VK_SHIFT, false, false, false},
        {"left ctrl", SDLK_LCTRL, SDL_SCANCODE_LCTRL, KMOD_LCTRL, VK_CONTROL, false, false, false},
        {"right ctrl", SDLK_RCTRL, SDL_SCANCODE_RCTRL, KMOD_RCTRL, VK_CONTROL, false, true, false},
        {"escape", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_NONE, VK_ESCAPE, false, false, false},
        {"return", SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE, VK_RETURN, false, false, false},
        {"keypad enter", SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KMOD_NUM, VK_RETURN, false, true, false},
        {"space", SDLK_SPACE, SDL_SCANCODE_SPACE, KMOD_NONE, VK_SPACE, false, false, false},
        {"backspace", SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, KMOD_NONE, VK_BACK, false, false, false},
        {"tab", SDLK_TAB, SDL_SCANCODE_TAB, KMOD_NONE, VK_TAB, false, false, false},
        {"keypad 8 without num lock", SDLK_KP_8, SDL_SCANCODE_KP_8, KMOD_NONE, VK_UP, false, false, false},
        {"keypad 8 with num lock", SDLK_KP_8, SDL_SCANCODE_KP_8, KMOD_NUM, 0x68, false, false, false},
        {"keypad 5 without num lock", SDLK_KP_5, SDL_SCANCODE_KP_5, KMOD_NONE, 0x0C, false, false, false},
        {"keypad divide", SDLK_KP_DIVIDE, SDL_SCANCODE_KP_DIVIDE, KMOD_NONE, 0x6F, false, true, false},
        {"semicolon (OEM 1)", SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, KMOD_NONE, 0xBA, false, false, false},
        {"Cyrillic ef at the A position", 0x0444, SDL_SCANCODE_A, KMOD_NONE, 'A', false, false, false},
        {"French ampersand at the 1 position", SDLK_AMPERSAND, SDL_SCANCODE_1, KMOD_NONE, '1', false, false, false},
    };
    for (const KeyCase& c : cases) {
        PushKey(true, c.sym, c.scancode, c.mod);
        // Modifiers are released with the key itself.
        Uint16 upMod = (c.vk == VK_SHIFT || c.vk == VK_CONTROL || c.vk == VK_MENU) ? (Uint16)KMOD_NONE : c.mod;
        // Alt+X keeps KMOD_LALT on its release and so ends in WM_SYSKEYUP. The Alt key is released
        // with no modifier at all, and its release is a system one because of the key itself.
        PushKey(false, c.sym, c.scancode, upMod);
        std::vector<Logged> got = Drain();
        // Two even for a letter: WM_CHAR comes from TranslateMessage, which Drain does not call.
        // The ASSERT also guards got[0] and got[1] below.
        ASSERT_EQ(got.size(), 2u) << c.what << ": expected a down and an up, got " << Names(got);
        EXPECT_EQ(Name(got[0].message), Name(c.system ? WM_SYSKEYDOWN : WM_KEYDOWN)) << c.what;
        // A system key's release is one while Alt is held (or for F10 and Alt itself).
        bool systemUp = c.system && (upMod & KMOD_ALT || c.vk == VK_F10 || c.vk == VK_MENU);
        EXPECT_EQ(Name(got[1].message), Name(systemUp ? WM_SYSKEYUP : WM_KEYUP)) << c.what;
        for (const Logged& m : got) {
            EXPECT_EQ(m.hwnd, hwnd) << c.what;
            EXPECT_EQ(m.wParam, (WPARAM)c.vk)
                << c.what << ": expected vk 0x" << std::hex << c.vk << ", got 0x" << m.wParam;
            EXPECT_EQ(((DWORD)m.lParam >> 24) & 1, c.extended ? 1u : 0u) << c.what << ": extended-key bit";
        }
        // The shift leaves bits 29, 30 and 31 together, so 1 means Alt is down, the key was not
        // down before and this is no release. The cast to DWORD keeps the shift unsigned.
        EXPECT_EQ((DWORD)got[0].lParam >> 29, c.alt ? 1u : 0u) << c.what << ": a first press, Alt in bit 29";
        // Shifting by 30 leaves bit 29 out, so Alt's state on the release is not compared here.
        EXPECT_EQ((DWORD)got[1].lParam >> 30, 3u) << c.what << ": a release has bits 30 and 31 set";
    }
}

// A key the driver can't translate must be dropped whole; a message with a virtual key of 0 would
// still reach the procedure. The second half shows how SDL's repeat flag becomes bit 30 of lParam.
TEST_F(SdlDriverTest, KeysWithoutVirtualKeyCodeGiveNothingAndRepeatsAreMarked) {
    PushKey(true, SDLK_AUDIOMUTE, SDL_SCANCODE_AUDIOMUTE, KMOD_NONE);
    PushKey(false, SDLK_AUDIOMUTE, SDL_SCANCODE_AUDIOMUTE, KMOD_NONE);
    std::vector<Logged> got = Drain();
    EXPECT_TRUE(got.empty()) << "expected no messages, got " << Names(got);

    PushKey(true, SDLK_UP, SDL_SCANCODE_UP, KMOD_NONE, 0);
    // The same press again with repeat set to 1, as SDL sends for a held key. It gives a second
    // WM_KEYDOWN, and no release between the two.
    PushKey(true, SDLK_UP, SDL_SCANCODE_UP, KMOD_NONE, 1);
    PushKey(false, SDLK_UP, SDL_SCANCODE_UP, KMOD_NONE, 0);
    got = Drain();
    ASSERT_EQ(Names(got), "WM_KEYDOWN WM_KEYDOWN WM_KEYUP");
    EXPECT_EQ(((DWORD)got[0].lParam >> 30) & 1, 0u);
    EXPECT_EQ(((DWORD)got[1].lParam >> 30) & 1, 1u) << "an auto-repeat has the previous state bit";
}

// A press and the character TranslateMessage should make of it.
struct TypedCase {
    const char* what;
    SDL_Keycode sym;
    SDL_Scancode scancode;
    Uint16 mod;
    int ch;  // WM_CHAR's character, 0 for none
};

// Pushes a press without its release, takes the WM_KEYDOWN by hand, translates it and looks for
// the WM_CHAR that follows. The press is taken with PeekMessageA because TranslateMessage needs
// the MSG itself.
TEST_F(SdlDriverTest, TypedCharactersFollowShiftCapsLockAndControl) {
    // Shift and caps lock cancel each other for letters, so both together give 'q'. Ctrl makes a
    // letter its place in the alphabet: Q is the 17th, hence 0x11. For shift+5 the event doesn't
    // tell which character the layout has there, and none is given rather than a wrong one.
    const TypedCase cases[] = {
        {"q", SDLK_q, SDL_SCANCODE_Q, KMOD_NONE, 'q'},
        {"shift+q", SDLK_q, SDL_SCANCODE_Q, KMOD_LSHIFT, 'Q'},
        {"caps lock q", SDLK_q, SDL_SCANCODE_Q, KMOD_CAPS, 'Q'},
        {"caps lock shift+q", SDLK_q, SDL_SCANCODE_Q, KMOD_CAPS | KMOD_RSHIFT, 'q'},
        {"ctrl+q", SDLK_q, SDL_SCANCODE_Q, KMOD_LCTRL, 0x11},
        {"5", SDLK_5, SDL_SCANCODE_5, KMOD_NONE, '5'},
        {"shift+5 depends on the layout", SDLK_5, SDL_SCANCODE_5, KMOD_LSHIFT, 0},
        {"space", SDLK_SPACE, SDL_SCANCODE_SPACE, KMOD_NONE, ' '},
        {"return", SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE, '\r'},
        {"escape", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_NONE, 0x1B},
        {"F5", SDLK_F5, SDL_SCANCODE_F5, KMOD_NONE, 0},
        {"semicolon", SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, KMOD_NONE, 0},
    };
    for (const TypedCase& c : cases) {
        PushKey(true, c.sym, c.scancode, c.mod);
        MSG msg;
        ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) << c.what;
        TranslateMessage(&msg);
        std::vector<Logged> chars = Only(Drain(), WM_CHAR);
        // With no character expected the list is empty, so the loop must go on before chars[0] is
        // read.
        if (!c.ch) {
            EXPECT_TRUE(chars.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(chars.size(), 1u) << c.what;
        EXPECT_EQ(chars[0].wParam, (WPARAM)c.ch) << c.what;
    }
}

// Some window events pushed together and the messages that one Drain must then give. The names are
// joined by spaces, and an empty string stands for no message.
struct WindowStep {
    const char* what;
    std::vector<Uint8> events;  // window events, SDL_WINDOWEVENT_NONE for an SDL_QUIT
    const char* messages;
    int sizeKind;  // WM_SIZE's wParam where the step gives one, else -1
};

// In order: each step starts where the one before left the window.
TEST_F(SdlDriverTest, WindowEventsGiveTheirMessages) {
    // The state carries over from row to row. After "minimised" the window is neither active nor
    // focused, and "restored" makes it active without giving back the focus. "maximised" sends its
    // single WM_SIZE when the size event follows, and that size then counts as maximised. Moving
    // or dropping a row changes what the later ones should give.
    const WindowStep steps[] = {
        {"close box", {SDL_WINDOWEVENT_CLOSE}, "WM_CLOSE", -1},
        {"the SDL_QUIT after a close box is the same request",
         {SDL_WINDOWEVENT_CLOSE, SDL_WINDOWEVENT_NONE},
         "WM_CLOSE",
         -1},
        {"a quit of its own (a signal) closes the main window", {SDL_WINDOWEVENT_NONE}, "WM_CLOSE", -1},
        {"focus lost", {SDL_WINDOWEVENT_FOCUS_LOST}, "WM_ACTIVATE WM_KILLFOCUS", -1},
        {"focus gained", {SDL_WINDOWEVENT_FOCUS_GAINED}, "WM_ACTIVATE WM_SETFOCUS", -1},
        {"minimised", {SDL_WINDOWEVENT_MINIMIZED}, "WM_SIZE WM_ACTIVATE WM_KILLFOCUS", SIZE_MINIMIZED},
        {"restored", {SDL_WINDOWEVENT_RESTORED}, "WM_ACTIVATE WM_SIZE", SIZE_RESTORED},
        {"what our own calls cause",
         {SDL_WINDOWEVENT_SHOWN, SDL_WINDOWEVENT_EXPOSED, SDL_WINDOWEVENT_MOVED, SDL_WINDOWEVENT_ENTER,
          SDL_WINDOWEVENT_LEAVE, SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_TAKE_FOCUS},
         "",
         -1},
        {"maximised", {SDL_WINDOWEVENT_MAXIMIZED, SDL_WINDOWEVENT_SIZE_CHANGED}, "WM_SIZE", SIZE_MAXIMIZED},
        {"restored from maximised", {SDL_WINDOWEVENT_RESTORED, SDL_WINDOWEVENT_RESIZED}, "WM_SIZE", SIZE_RESTORED},
    };
    // Grows by 10 for each event and is not reset between steps, so no size is told twice. A
    // repeated size would give no WM_SIZE and the step would fail for the wrong reason.
    int size = 0;
    for (const WindowStep& step : steps) {
        for (Uint8 event : step.events) {
            // Each size event brings a new size, so that it is told.
            size += 10;
            if (event == SDL_WINDOWEVENT_NONE)
                PushQuit();
            else
                PushWindowEvent(event, 300 + size, 200 + size);
        }
        std::vector<Logged> got = Drain();
        EXPECT_EQ(Names(got), step.messages) << step.what;
        for (const Logged& m : got) EXPECT_EQ(m.hwnd, hwnd) << step.what;
        std::vector<Logged> sizes = Only(got, WM_SIZE);
        // Steps without an expected WM_SIZE end here, before sizes[0] is read.
        if (step.sizeKind < 0) continue;
        ASSERT_EQ(sizes.size(), 1u) << step.what;
        EXPECT_EQ(sizes[0].wParam, (WPARAM)step.sizeKind) << step.what;
        // The last event of the step carries the size expected. "maximised" pushes the 16th and
        // 17th events, so size is 170 and lParam holds 470 x 370. The restore from minimised is a
        // single event with no size event behind it, so its lParam is not compared.
        if (step.sizeKind != SIZE_MINIMIZED && step.events.size() == 2) {
            EXPECT_EQ(sizes[0].lParam, (LPARAM)((300 + size) | ((200 + size) << 16))) << step.what << ": the new size";
        }
    }
}

// Buttons first, then motion and the wheel. The driver must keep count of the buttons held and
// turn client positions into screen ones.
TEST_F(SdlDriverTest, MouseButtonsMotionAndWheel) {
    // SDL's button events don't carry modifiers, so Shift has to come from SDL's modifier state.
    SDL_SetModState(KMOD_LSHIFT);
    PushButton(true, SDL_BUTTON_LEFT, 10, 20);
    PushButton(true, SDL_BUTTON_RIGHT, 11, 21);
    PushButton(true, SDL_BUTTON_MIDDLE, 12, 22);
    PushButton(true, SDL_BUTTON_X1, 13, 23);  // WM_XBUTTONDOWN: the program never handles it
    PushButton(false, SDL_BUTTON_LEFT, 14, 24);
    std::vector<Logged> got = Drain();
    ASSERT_EQ(Names(got), "WM_LBUTTONDOWN WM_RBUTTONDOWN WM_MBUTTONDOWN WM_LBUTTONUP");
    // The flags are the buttons down after the event: left 0x1, with right 0x3, with middle 0x13.
    // Releasing left takes its bit away and leaves 0x12. The X1 press between them adds no
    // message.
    const WPARAM buttons[4] = {0x1, 0x3, 0x13, 0x12};  // MK_LBUTTON | MK_RBUTTON | MK_MBUTTON after each
    // X1 was pushed at 13, so the fourth message has 14. Each push has its y 10 above its x, which
    // the loop uses.
    const int x[4] = {10, 11, 12, 14};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(LOWORD(got[i].lParam), x[i]) << "message " << i << ": client x";
        EXPECT_EQ(HIWORD(got[i].lParam), x[i] + 10) << "message " << i << ": client y";
        EXPECT_EQ(got[i].wParam, buttons[i] | 0x4) << "message " << i << ": button flags with MK_SHIFT";
    }
    SDL_SetModState(KMOD_NONE);

    // Waiting motion collapses into one WM_MOUSEMOVE at the latest position,
    // and MSG.pt is the point on the screen.
    int left = 0, top = 0;
    // The window's place on the screen is asked for, not assumed: MSG.pt must be the client
    // position plus this corner.
    SDL_GetWindowPosition(window, &left, &top);
    // Five positions from (100, 50) to (104, 46) with nothing between them; the last is the one
    // that must remain.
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
    // The same event again with y still 1. Flipped means that SDL has turned the sign round, so
    // this one must give -120.
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    SDL_PushEvent(&wheel);
    wheel.wheel.y = 0;  // sideways only: nothing
    wheel.wheel.x = 1;
    SDL_PushEvent(&wheel);
    // Collected as whole MSG records, because the window procedure's log has no place for pt.
    std::vector<MSG> msgs;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) msgs.push_back(msg);
    ASSERT_EQ(msgs.size(), 3u);
    EXPECT_EQ(msgs[0].message, (UINT)WM_MOUSEMOVE);
    EXPECT_EQ(LOWORD(msgs[0].lParam), 104);
    EXPECT_EQ(HIWORD(msgs[0].lParam), 46);
    EXPECT_EQ(msgs[0].pt.x, left + 104);
    EXPECT_EQ(msgs[0].pt.y, top + 46);
    EXPECT_EQ(msgs[1].message, (UINT)WM_MOUSEWHEEL);
    // HIWORD is unsigned, so -120 would read as 65416 without the cast to short.
    EXPECT_EQ((short)HIWORD(msgs[1].wParam), 120);
    EXPECT_EQ((short)HIWORD(msgs[2].wParam), -120) << "a flipped wheel turns the other way";
}

// A press and a release for each letter in turn, so message i has one right answer: i = 0 and 1
// are A, 50 and 51 are Z, 52 is A again. A lost, doubled or swapped event shows at its index.
TEST_F(SdlDriverTest, QueueKeepsOrderAndLosesNothingUnderAFlood) {
    const int count = 1000;  // several times the core's ring: the rest waits in SDL's queue
    for (int i = 0; i < count; ++i)
        PushKey(i % 2 == 0, SDLK_a + (i / 2) % 26, (SDL_Scancode)(SDL_SCANCODE_A + (i / 2) % 26), KMOD_NONE);
    // Each PeekMessageA frees a place in the core's queue, and the driver must fetch from SDL no
    // more than fits. An event fetched without a place for it would be lost.
    std::vector<Logged> got = Drain();
    ASSERT_EQ(got.size(), (size_t)count);
    for (int i = 0; i < count; ++i) {
        ASSERT_EQ(got[i].message, i % 2 == 0 ? (UINT)WM_KEYDOWN : (UINT)WM_KEYUP) << "message " << i;
        ASSERT_EQ(got[i].wParam, (WPARAM)('A' + (i / 2) % 26)) << "message " << i;
    }
}

// Covers both places where an event can wait when its window goes: the core's queue and SDL's.
TEST_F(SdlDriverTest, EventsOfAGoneWindowAreDropped) {
    PushKey(true, SDLK_a, SDL_SCANCODE_A, KMOD_NONE);
    MSG msg;
    // PM_NOREMOVE makes the driver hand the key to the core and leaves it queued there, so that
    // DestroyWindow has a waiting message to drop.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    ASSERT_TRUE(DestroyWindow(hwnd));
    hwnd = nullptr;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    // Events still in SDL's queue for the gone window are dropped too.
    PushKey(true, SDLK_b, SDL_SCANCODE_B, KMOD_NONE);
    // The id still names the destroyed window. None of these may become a message, and the close
    // in particular must not turn into a WM_QUIT: the peek below has no filter and would find it.
    PushButton(true, SDL_BUTTON_LEFT, 1, 1);
    PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

// For tests that make their own windows: it registers the class and makes none. TearDown expects
// the class to unregister, which fails if a test leaves a window of it behind.
class SdlWindowCalls : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kOffscreen);
        ASSERT_TRUE(SdlVideoInit());
        ASSERT_NE(RegisterTestClass(), 0);
        g_log.clear();
    }
    void TearDown() override {
        EXPECT_TRUE(UnregisterClassA(kTestClass, GetModuleHandleA(nullptr)));
        Drain();
    }
};

// A style and the client rectangle wanted on the screen.
struct FrameCase {
    const char* what;
    DWORD style;
    int clientX, clientY, width, height;
};

// The SDL window is made hidden for OpenGL with the style's decorations, and
// lands with its client area where the program puts it.
TEST_F(SdlWindowCalls, SdlWindowsAreMadeAndPlacedAsAsked) {
    const FrameCase cases[] = {
        {"overlapped", WS_OVERLAPPEDWINDOW, 20, 30, 640, 480},
        {"overlapped, odd size", WS_OVERLAPPEDWINDOW, 5, 7, 333, 211},
        {"pop-up", WS_POPUP | WS_SYSMENU, 0, 0, 800, 600},
    };
    // Each row goes through a window's start: size the frame, create at a default place, then move
    // and show with SetWindowPos, and at last change the style.
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.what);
        RECT r;
        SetRect(&r, 0, 0, c.width, c.height);
        // Gives the outer rectangle around a client area at (0, 0), so left and top are negative
        // for a framed window and 0 for the pop-up. Adding them to the wanted client corner gives
        // the outer corner that SetWindowPos takes.
        ASSERT_TRUE(AdjustWindowRect(&r, c.style, FALSE));
        HWND hwnd = CreateWindowExA(0, kTestClass, "frame", c.style, CW_USEDEFAULT, CW_USEDEFAULT, r.right - r.left,
                                    r.bottom - r.top, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(hwnd, nullptr);
        SDL_Window* window = SdlWindowFromHwnd(hwnd);
        ASSERT_NE(window, nullptr);
        Uint32 flags = SDL_GetWindowFlags(window);
        EXPECT_TRUE(flags & SDL_WINDOW_OPENGL);
        EXPECT_TRUE(flags & SDL_WINDOW_HIDDEN) << "not visible yet";
        EXPECT_EQ((flags & SDL_WINDOW_BORDERLESS) != 0, (c.style & WS_POPUP) != 0);
        EXPECT_EQ((flags & SDL_WINDOW_RESIZABLE) != 0, (c.style & WS_THICKFRAME) != 0);
        // The core takes the frame off again. With an 8-pixel border and a 23-pixel caption, the
        // first row asks for 656 x 519 at (12, -1), and the SDL window must be 640 x 480 at (20,
        // 30).
        ASSERT_TRUE(SetWindowPos(hwnd, HWND_NOTOPMOST, r.left + c.clientX, r.top + c.clientY, r.right - r.left,
                                 r.bottom - r.top, SWP_SHOWWINDOW));
        int x = -1, y = -1, w = 0, h = 0;
        SDL_GetWindowPosition(window, &x, &y);
        SDL_GetWindowSize(window, &w, &h);
        EXPECT_EQ((std::vector<int>{x, y, w, h}), (std::vector<int>{c.clientX, c.clientY, c.width, c.height}));
        EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN);
        // WS_VISIBLE in the style is the SDL window's visibility.
        SetWindowLongA(hwnd, GWL_STYLE, (LONG)c.style);
        EXPECT_FALSE(SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN);
        SetWindowLongA(hwnd, GWL_STYLE, (LONG)(c.style | WS_VISIBLE));
        EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN);
        EXPECT_TRUE(DestroyWindow(hwnd));
        // The window pointer is dead after DestroyWindow and must not be used. The handle can
        // still be looked up and has to give null.
        EXPECT_EQ(SdlWindowFromHwnd(hwnd), nullptr);
    }
}

// The SDL window is made at the largest client size however large the ask:
// the desktop's width and its height less the caption, and the window
// manager is told it as the largest size.
TEST_F(SdlWindowCalls, HugeSizesMakeTheLargestSdlWindow) {
    // AdjustWindowRect has to cope with this first: adding the frame to the largest int would
    // overflow, and r.right - r.left below has to fit an int.
    const int kMax = std::numeric_limits<int>::max();
    RECT r;
    SetRect(&r, 0, 0, kMax, kMax);
    ASSERT_TRUE(AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE));
    HWND hwnd =
        CreateWindowExA(0, kTestClass, "huge", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, r.right - r.left,
                        r.bottom - r.top, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(hwnd, nullptr);
    SDL_Rect desktop;
    ASSERT_EQ(SDL_GetDisplayBounds(0, &desktop), 0) << SDL_GetError();
    // Worked out from the display SDL reports, so the test holds for whatever size that has. A
    // 1024 x 768 desktop would give 1024 x 745: the 23 is the caption, and the side borders may
    // lie beyond the edges.
    const std::vector<int> largest = {desktop.w, desktop.h - 23};
    SDL_Window* window = SdlWindowFromHwnd(hwnd);
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ((std::vector<int>{w, h}), largest);
    // Told to SDL as well, so that a user dragging the frame is stopped at the same size.
    SDL_GetWindowMaximumSize(window, &w, &h);
    EXPECT_EQ((std::vector<int>{w, h}), largest) << "the window manager's largest size";
    // Made small first. Without this the window would already have the largest size, and a
    // SetWindowPos that did nothing would pass.
    ASSERT_TRUE(SetWindowPos(hwnd, HWND_NOTOPMOST, 0, 0, 100, 100, SWP_NOACTIVATE));
    ASSERT_TRUE(SetWindowPos(hwnd, HWND_NOTOPMOST, 0, 0, kMax, kMax, SWP_NOACTIVATE));
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ((std::vector<int>{w, h}), largest);
    EXPECT_TRUE(DestroyWindow(hwnd));
}

// The SDL events of the window's own changes add no second report.
TEST_F(SdlWindowCalls, MinimisingAndRestoringTellsTheSizeOnce) {
    HWND hwnd = CreateLikeProgram(200, 100);
    ASSERT_NE(hwnd, nullptr);
    ShowWindow(hwnd, SW_SHOW);
    g_log.clear();
    // ShowWindow sends its messages before it returns, so they are in the log before Drain. Drain
    // then fetches the SDL events these two calls caused, which must add no WM_SIZE. That is why
    // g_log is read here and not Drain's result.
    ShowWindow(hwnd, SW_MINIMIZE);
    ShowWindow(hwnd, SW_RESTORE);
    Drain();
    std::vector<Logged> sizes = Only(g_log, WM_SIZE);
    ASSERT_EQ(sizes.size(), 2u) << Names(g_log);
    EXPECT_EQ(sizes[0].wParam, (WPARAM)SIZE_MINIMIZED);
    // The restore tells the client size from before the minimise, 200 x 100.
    EXPECT_EQ(sizes[1].lParam, (LPARAM)(200 | (100 << 16)));
    EXPECT_TRUE(DestroyWindow(hwnd));
}

// No display for message boxes here: the core is told no box could be shown,
// so the text goes to standard error and the default button is the answer.
TEST(SdlMessageBox, WithoutADisplayWritesToStandardErrorAndGivesTheDefault) {
    // Without this SDL might find a display and wait there for somebody to press a button.
    ASSERT_TRUE(kOffscreen);
    testing::internal::CaptureStderr();
    int result = MessageBoxA(nullptr, "First line\r\nSecond line", "Caption 42", MB_YESNO | MB_ICONQUESTION);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, IDYES);
    // Looked for within the output, so other lines on standard error do no harm. The carriage
    // return of the text must be gone.
    EXPECT_NE(err.find("Caption 42: First line\nSecond line\n"), std::string::npos) << "got: " << err;
}

// Measures one sleep with both clocks. The lower bounds leave 5 ms for coarse timers and the upper
// ones leave room for a busy machine, yet a counter and a frequency that differ by a factor of
// 1000 would give about 0.00003 or 30 seconds and fail.
TEST(SdlClocks, CountersAdvance) {
    LARGE_INTEGER frequency, before, after;
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    EXPECT_GT(frequency.QuadPart, 0);
    ASSERT_TRUE(QueryPerformanceCounter(&before));
    DWORD millisBefore = timeGetTime();
    SDL_Delay(30);
    ASSERT_TRUE(QueryPerformanceCounter(&after));
    // Both are unsigned 32-bit counts, so the difference is right even if the count wraps during
    // the sleep.
    DWORD elapsedMillis = timeGetTime() - millisBefore;
    double seconds = (double)(after.QuadPart - before.QuadPart) / (double)frequency.QuadPart;
    EXPECT_GE(seconds, 0.025) << "30 ms slept";
    EXPECT_LT(seconds, 5.0);
    EXPECT_GE(elapsedMillis, 25u);
    EXPECT_LT(elapsedMillis, 5000u);
}

// A driver without a pointer to warp (offscreen) gets a virtual one: the
// position set is the position read, so the camera's recentring holds.
TEST(SdlCursor, WithoutWarpingThePositionSetIsReadBack) {
    ASSERT_TRUE(kOffscreen);
    ASSERT_TRUE(SdlVideoInit());
    // The last point has a negative x, which a pointer held to the screen could not keep.
    const int points[][2] = {{400, 300}, {0, 0}, {1279, 1023}, {-20, 7}};
    for (const auto& p : points) {
        SetCursorPos(p[0], p[1]);
        // No point in the list is (-1, -1), so a call that leaves the record untouched is noticed.
        POINT got = {-1, -1};
        ASSERT_TRUE(GetCursorPos(&got));
        EXPECT_EQ(p[0], got.x) << "expected x " << p[0] << ", got " << got.x;
        EXPECT_EQ(p[1], got.y) << "expected y " << p[1] << ", got " << got.y;
    }
}

}  // namespace
