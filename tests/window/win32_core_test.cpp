// The Win32 core on the tests' null driver, so that every driver inherits
// what is shown here: reported events come out of PeekMessageA as the
// messages Windows gives; the window calls send their messages synchronously;
// registry, handles, sizes, boxes, cursor and clocks follow Windows' rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "platform/win32/driver.h"
#include "tests/window/message_log.h"
#include "tests/window/null_driver.h"

namespace {

const int kMax = std::numeric_limits<int>::max();
const int kMin = std::numeric_limits<int>::min();

// Events queued for the next PeekMessageA, as a driver reports them.
void Key(HWND hwnd, int vk, bool down, unsigned flags = 0, int typed = 0) {
    // Captures by value, because the event runs at a later PeekMessageA when the arguments here
    // are gone. A null hwnd leaves the choice of window to the core; typed is the character the
    // layout gives, 0 for none.
    NullQueueEvent([=] { Win32KeyEvent(hwnd, vk, down, flags, typed); });
}
// The event runs when the core polls, not here. A lambda that captures this therefore reads hwnd
// at that time, so hwnd must still be set; a test that clears it has to capture a copy.
void Event(std::function<void()> event) { NullQueueEvent(std::move(event)); }

// Gives a test a visible, active and focused window with a client area of 320 x 240, and a cleared
// log. The null driver and the core's queue are shared by the whole program, so both ends of a
// test tidy them.
class Win32CoreTest : public testing::Test {
protected:
    void SetUp() override {
        // Comes first, since an earlier test may have left a desktop, an answer for boxes or
        // waiting turns in the driver.
        NullReset();
        ASSERT_NE(RegisterTestClass(), 0);
        hwnd = CreateLikeProgram(320, 240);
        ASSERT_NE(hwnd, nullptr);
        ShowWindow(hwnd, SW_SHOW);
        // ShowWindow makes the window active but does not focus it, as the test's procedure leaves
        // WM_ACTIVATE alone. Tests that expect WM_KILLFOCUS need this call.
        SetFocus(hwnd);
        Drain();
        g_log.clear();
    }
    void TearDown() override {
        if (hwnd) DestroyWindow(hwnd);
        UnregisterClassA(kTestClass, GetModuleHandleA(nullptr));
        // NullReset clears the driver, not the core's queue. Draining takes out what still waits
        // there, such as a WM_QUIT, which would otherwise come up in the next test.
        Drain();
        g_log.clear();
        NullReset();
    }

    HWND hwnd = nullptr;
};

// A reported key and the message it must become. In topBits 1 is Alt, 2 the previous state and 4
// the transition, so a plain release is 6 and one with Alt held is 7.
struct KeyCase {
    const char* what;
    int vk;
    bool down;
    unsigned flags;
    UINT message;
    DWORD topBits;  // lParam bits 29 (Alt), 30 (previous state), 31 (transition), as bits 0..2
    bool extended;
};

// Reports one key at a time and reads every part of the message. Drain gives back the messages of
// that call, while g_log keeps the whole run for the counts at the end.
TEST_F(Win32CoreTest, KeyMessagesFollowTheSystemKeyAndLParamRules) {
    // A key is a system key when Alt is held without Ctrl, or when it is F10 or Alt itself. So
    // "Alt released" is WM_SYSKEYUP though its flag is already gone, and Y let go after Alt is a
    // plain WM_KEYUP. With Ctrl the message is an ordinary one, but bit 29 still says that Alt is
    // down.
    const KeyCase cases[] = {
        {"letter down", 'A', true, 0, WM_KEYDOWN, 0, false},
        {"letter up", 'A', false, 0, WM_KEYUP, 6, false},
        {"auto-repeat", VK_UP, true, kWin32Repeat | kWin32Extended, WM_KEYDOWN, 2, true},
        {"extended release", VK_RIGHT, false, kWin32Extended, WM_KEYUP, 6, true},
        {"F10 is a system key", VK_F10, true, 0, WM_SYSKEYDOWN, 0, false},
        {"F10 released", VK_F10, false, 0, WM_SYSKEYUP, 6, false},
        {"Alt alone", VK_MENU, true, kWin32Alt, WM_SYSKEYDOWN, 1, false},
        {"Alt released", VK_MENU, false, 0, WM_SYSKEYUP, 6, false},
        {"Alt+X", 'X', true, kWin32Alt, WM_SYSKEYDOWN, 1, false},
        {"Alt+X released", 'X', false, kWin32Alt, WM_SYSKEYUP, 7, false},
        {"Ctrl+Alt+X is not (AltGr)", 'X', true, kWin32Alt | kWin32Control, WM_KEYDOWN, 1, false},
        {"Shift and Ctrl alone", VK_SHIFT, true, kWin32Shift | kWin32Control, WM_KEYDOWN, 0, false},
        {"released after Alt", 'Y', false, 0, WM_KEYUP, 6, false},
    };
    for (const KeyCase& c : cases) {
        Key(nullptr, c.vk, c.down, c.flags);
        std::vector<Logged> got = Drain();
        ASSERT_EQ(got.size(), 1u) << c.what << ": got " << Names(got);
        EXPECT_EQ(Name(got[0].message), Name(c.message)) << c.what;
        EXPECT_EQ(got[0].hwnd, hwnd) << c.what << ": to the window with the focus";
        EXPECT_EQ(got[0].wParam, (WPARAM)c.vk) << c.what;
        DWORD lParam = (DWORD)got[0].lParam;
        // The low 16 bits stay 1 even for the auto-repeat: repeats come as messages of their own
        // and are not added up.
        EXPECT_EQ(lParam & 0xFFFF, 1u) << c.what << ": repeat count";
        EXPECT_EQ((lParam >> 24) & 1, c.extended ? 1u : 0u) << c.what << ": extended-key bit";
        // For the auto-repeat just bit 30 is set, which gives 2.
        EXPECT_EQ(lParam >> 29, c.topBits) << c.what << ": bits 29 to 31";
    }
    // Every down reaches the procedure (the program counts F4 presses by WM_KEYDOWN).
    EXPECT_EQ(Only(g_log, WM_KEYDOWN).size(), 4u);
    EXPECT_TRUE(Only(g_log, WM_CLOSE).empty()) << "Alt+X closes nothing";
}

// Follows the choice of window for a key: the one named if it exists, else the focus, else the
// active window, else none.
TEST_F(Win32CoreTest, KeysGoToTheWindowNamedElseToTheFocus) {
    ASSERT_NE(RegisterTestClass("Other"), 0);
    // Made without WS_VISIBLE and never shown, so it takes neither the activation nor the focus
    // from hwnd. A key that names it reaches it all the same.
    HWND other = CreateWindowExA(0, "Other", "other", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(other, nullptr);
    Key(other, 'A', true);
    Key(nullptr, 'B', true);
    // An unknown handle is treated like a null one, so the key goes to the focus and is not lost.
    Key(reinterpret_cast<HWND>(0x4242), 'C', true);  // a window the driver no longer has
    std::vector<Logged> got = Drain();
    ASSERT_EQ(got.size(), 3u) << Names(got);
    EXPECT_EQ(got[0].hwnd, other);
    EXPECT_EQ(got[1].hwnd, hwnd);
    EXPECT_EQ(got[2].hwnd, hwnd);

    // With the focus gone, input goes to the active window; with neither, nowhere.
    SetFocus(nullptr);
    Key(nullptr, 'D', true);
    EXPECT_EQ(Drain().at(0).hwnd, hwnd);
    // Hiding takes the activation away, and other was never active, so no window is left to
    // receive input.
    ShowWindow(hwnd, SW_HIDE);
    // Called directly and not queued, to read the return value: false tells the driver that the
    // key was not taken.
    EXPECT_FALSE(Win32KeyEvent(nullptr, 'E', true, 0, 0));
    EXPECT_TRUE(Drain().empty());
    // The window goes before its class, which can't be unregistered while a window of it exists.
    EXPECT_TRUE(DestroyWindow(other));
    EXPECT_TRUE(UnregisterClassA("Other", GetModuleHandleA(nullptr)));
}

// The keys are just reported; the close comes about in DefWindowProcA. It answers WM_SYSKEYDOWN
// for F4 with WM_SYSCOMMAND, and that with WM_CLOSE, each sent through the window's procedure and
// so logged.
TEST_F(Win32CoreTest, AltF4ClosesThroughDefWindowProc) {
    Key(nullptr, VK_MENU, true, kWin32Alt);
    Key(nullptr, VK_F4, true, kWin32Alt);
    Drain();
    // Joins the names but leaves out the WM_SYSKEYDOWN of Alt itself, so the sequence begins with
    // F4.
    std::string seq;
    for (const Logged& m : g_log)
        if (m.message != WM_SYSKEYDOWN || m.wParam == VK_F4) seq += (seq.empty() ? "" : " ") + Name(m.message);
    EXPECT_EQ(seq, "WM_SYSKEYDOWN WM_SYSCOMMAND WM_CLOSE");
    std::vector<Logged> commands = Only(g_log, WM_SYSCOMMAND);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].wParam, (WPARAM)SC_CLOSE);
    EXPECT_NE(Win32FindWindow(hwnd), nullptr) << "the procedure handled WM_CLOSE: the window stays";

    // F4 alone is an ordinary key.
    g_log.clear();
    Key(nullptr, VK_F4, true);
    Drain();
    EXPECT_EQ(Names(g_log), "WM_KEYDOWN");
}

TEST_F(Win32CoreTest, DefaultCloseDestroysTheWindowAndSysCommandMinimises) {
    // The low four bits of a system command have to be masked off before it is compared;
    // SC_MINIMIZE | 2 must still minimise.
    EXPECT_EQ(DefWindowProcA(hwnd, WM_SYSCOMMAND, SC_MINIMIZE | 2, 0), 0) << "low bits are the system's";
    EXPECT_EQ(Names(g_log), "WM_SIZE WM_ACTIVATE WM_KILLFOCUS");
    EXPECT_EQ(NullWindowOf(hwnd)->minimized, 1);
    // Minimising took the activation and the focus. Both are put back so that the close below has
    // something to take away.
    ShowWindow(hwnd, SW_RESTORE);
    SetFocus(hwnd);
    g_log.clear();
    // Called directly, because the test's procedure handles WM_CLOSE itself and the default would
    // not be reached through it.
    EXPECT_EQ(DefWindowProcA(hwnd, WM_CLOSE, 0, 0), 0);
    // The window loses the activation and the focus before WM_DESTROY, while its handle still
    // works for the procedure.
    EXPECT_EQ(Names(g_log), "WM_ACTIVATE WM_KILLFOCUS WM_DESTROY");
    EXPECT_EQ(Win32FindWindow(hwnd), nullptr);
    EXPECT_EQ(DestroyWindow(hwnd), 0) << "the handle is stale now";
    // Keeps TearDown from destroying it a second time.
    hwnd = nullptr;
}

// Takes the ways a program is asked to end in turn: the close box, a request from outside with two
// windows, then with one, a posted quit, and a request with no window left.
TEST_F(Win32CoreTest, CloseBoxAndEndRequestCloseAndQuitComesLast) {
    Event([this] { Win32CloseEvent(hwnd); });
    std::vector<Logged> got = Drain();
    ASSERT_EQ(Names(got), "WM_CLOSE");
    EXPECT_EQ(got[0].hwnd, hwnd);

    // A request to end from outside closes the main window: the newest one.
    ASSERT_NE(RegisterTestClass("Newer"), 0);
    // Never shown, yet it is the main window from now on: being the newest counts, not being
    // visible or active.
    HWND newer = CreateWindowExA(0, "Newer", "newer", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(newer, nullptr);
    Event([] { Win32EndRequestEvent(); });
    got = Drain();
    ASSERT_EQ(Names(got), "WM_CLOSE");
    EXPECT_EQ(got[0].hwnd, newer);
    // With the newest gone the older window is the main one again, as the next request shows.
    EXPECT_TRUE(DestroyWindow(newer));
    EXPECT_TRUE(UnregisterClassA("Newer", GetModuleHandleA(nullptr)));
    Event([] { Win32EndRequestEvent(); });
    got = Drain();
    ASSERT_EQ(Names(got), "WM_CLOSE");
    EXPECT_EQ(got[0].hwnd, hwnd);

    // WM_QUIT waits until the queue is empty, carries the code, and comes once.
    PostQuitMessage(3);
    // Reported after PostQuitMessage, but it must come out before WM_QUIT.
    Key(nullptr, 'A', true);
    MSG msg;
    // The filter names hwnd, so the waiting key may match but WM_QUIT, which belongs to no window,
    // may not. PM_NOREMOVE leaves the key for the Drain below.
    EXPECT_FALSE(PeekMessageA(&msg, hwnd, 0, 0, PM_NOREMOVE) && msg.message == WM_QUIT) << "not for one window";
    got = Drain();
    ASSERT_EQ(Names(got), "WM_KEYDOWN WM_QUIT");
    EXPECT_EQ(got[1].wParam, 3u);
    EXPECT_EQ(got[1].hwnd, nullptr);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) << "expected WM_QUIT once";

    // Without windows, the request to end is a quit.
    ASSERT_TRUE(DestroyWindow(hwnd));
    hwnd = nullptr;
    Event([] { Win32EndRequestEvent(); });
    // No window could take a WM_CLOSE, so the request becomes WM_QUIT with code 0 and a loop
    // without windows still ends.
    got = Drain();
    ASSERT_EQ(Names(got), "WM_QUIT");
    EXPECT_EQ(got[0].wParam, 0u);
}

// Follows one window through minimise, a size report meanwhile, restore, and then a round in which
// the focus returns early.
TEST_F(Win32CoreTest, MinimiseAndRestore) {
    Event([this] { Win32MinimizedEvent(hwnd); });
    std::vector<Logged> got = Drain();
    std::vector<Logged> sizes = Only(got, WM_SIZE), activates = Only(got, WM_ACTIVATE);
    ASSERT_EQ(sizes.size(), 1u) << Names(got);
    EXPECT_EQ(sizes[0].wParam, (WPARAM)SIZE_MINIMIZED);
    EXPECT_EQ(sizes[0].lParam, 0) << "expected 0 x 0";
    ASSERT_FALSE(activates.empty()) << Names(got);
    // The high word of WM_ACTIVATE's wParam says whether the window is minimised. Just the last
    // one is checked, as it sets the state the program ends in.
    EXPECT_NE(HIWORD(activates.back().wParam), 0) << "the last WM_ACTIVATE should say minimised";
    RECT rc;
    // A minimised window has no client area, and GetClientRect must agree with the 0 x 0 that
    // WM_SIZE told.
    ASSERT_TRUE(GetClientRect(hwnd, &rc));
    EXPECT_EQ(rc.right, 0);
    EXPECT_EQ(rc.bottom, 0);

    // Size changes while minimised are not reported.
    Event([this] { Win32ResizedEvent(hwnd, 100, 100); });
    // The 100 x 100 must not be remembered either: the restore below still tells 320 x 240.
    got = Drain();
    EXPECT_TRUE(Only(got, WM_SIZE).empty()) << Names(got);

    Event([this] { Win32RestoredEvent(hwnd); });
    got = Drain();
    // The activation comes first and the size second, so the program is active when it hears of
    // its client area.
    ASSERT_EQ(Names(got), "WM_ACTIVATE WM_SIZE");
    EXPECT_EQ(LOWORD(got[0].wParam), WA_ACTIVE);
    EXPECT_EQ(HIWORD(got[0].wParam), 0);
    EXPECT_EQ(got[1].wParam, (WPARAM)SIZE_RESTORED);
    EXPECT_EQ(got[1].lParam, (LPARAM)(320 | (240 << 16)));
    ASSERT_TRUE(GetClientRect(hwnd, &rc));
    EXPECT_EQ(rc.right, 320);
    EXPECT_EQ(rc.bottom, 240);

    // The focus coming back before the restore still ends in the active state.
    Event([this] { Win32FocusEvent(hwnd, false); });
    Event([this] { Win32MinimizedEvent(hwnd); });
    // The window is still minimised at this point, so an activation told now could carry the
    // minimised flag. The restore then has to send one without it, or the program would think
    // itself minimised for good.
    Event([this] { Win32FocusEvent(hwnd, true); });
    Event([this] { Win32RestoredEvent(hwnd); });
    got = Drain();
    activates = Only(got, WM_ACTIVATE);
    ASSERT_FALSE(activates.empty());
    EXPECT_EQ(HIWORD(activates.back().wParam), 0) << Names(got);
    EXPECT_EQ(Only(got, WM_SIZE).back().lParam, (LPARAM)(320 | (240 << 16)));
}

// The core remembers the last size it told and whether the window is maximised. A report becomes a
// WM_SIZE when it differs from that.
TEST_F(Win32CoreTest, SizeChangesAreReportedOnceAndMaximisedAsSuch) {
    Event([this] { Win32ResizedEvent(hwnd, 320, 240); });  // what we already told
    Event([this] { Win32ResizedEvent(hwnd, 500, 400); });
    Event([this] { Win32ResizedEvent(hwnd, 500, 400); });
    std::vector<Logged> got = Drain();
    // Three reports and one message: the first repeats the 320 x 240 from the window's start, the
    // third repeats the second.
    ASSERT_EQ(Names(got), "WM_SIZE");
    EXPECT_EQ(got[0].wParam, (WPARAM)SIZE_RESTORED);
    EXPECT_EQ(got[0].lParam, (LPARAM)(500 | (400 << 16)));

    // Our own resize is sent at once, and the system's report of it adds nothing.
    g_log.clear();
    // The size is the outer one. An overlapped frame adds 8 pixels on the left, the right and the
    // bottom and 31 at the top, so 16 and 39 on top of 400 x 300.
    ASSERT_TRUE(SetWindowPos(hwnd, nullptr, 0, 0, 400 + 16, 300 + 39, SWP_NOMOVE | SWP_NOZORDER));
    ASSERT_EQ(Names(g_log), "WM_SIZE");
    EXPECT_EQ(g_log[0].lParam, (LPARAM)(400 | (300 << 16)));
    // A real driver reports the core's own resize back later. If that were told again, the program
    // would handle the same size twice.
    Event([this] { Win32ResizedEvent(hwnd, 400, 300); });
    EXPECT_TRUE(Only(Drain(), WM_SIZE).empty());

    // Maximised, the sizes say so until the window is restored.
    Event([this] { Win32MaximizedEvent(hwnd); });
    // Maximising tells nothing by itself; the size that follows carries SIZE_MAXIMIZED. After the
    // restore, 400 x 300 is told as SIZE_RESTORED, which makes two messages from four reports.
    Event([this] { Win32ResizedEvent(hwnd, 1000, 700); });
    Event([this] { Win32RestoredEvent(hwnd); });
    Event([this] { Win32ResizedEvent(hwnd, 400, 300); });
    got = Only(Drain(), WM_SIZE);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].wParam, (WPARAM)SIZE_MAXIMIZED);
    EXPECT_EQ(got[0].lParam, (LPARAM)(1000 | (700 << 16)));
    EXPECT_EQ(got[1].wParam, (WPARAM)SIZE_RESTORED);
}

TEST_F(Win32CoreTest, FocusEventsActivateAndDeactivate) {
    Event([this] { Win32FocusEvent(hwnd, false); });
    std::vector<Logged> got = Drain();
    // The activation goes before the focus, both when leaving and when coming back.
    ASSERT_EQ(Names(got), "WM_ACTIVATE WM_KILLFOCUS");
    EXPECT_EQ(LOWORD(got[0].wParam), WA_INACTIVE);
    Event([this] { Win32FocusEvent(hwnd, true); });
    got = Drain();
    // The program's procedure leaves WM_ACTIVATE alone: DefWindowProcA would set the focus.
    ASSERT_EQ(Names(got), "WM_ACTIVATE WM_SETFOCUS");
    EXPECT_EQ(LOWORD(got[0].wParam), WA_ACTIVE);
    // Drivers may report the focus more than once, and a repeat must not reach the program.
    Event([this] { Win32FocusEvent(hwnd, true); });
    EXPECT_TRUE(Drain().empty()) << "already active and focused";
}

TEST_F(Win32CoreTest, MouseButtonsMotionAndWheel) {
    NullWindow* native = NullWindowOf(hwnd);
    // The corner is written into the driver's record, so that client and screen positions differ
    // and a mix-up shows: client (10, 20) is (50, 80) on the screen.
    native->x = 40;
    native->y = 60;
    // Each event names a button and the modifiers held; which buttons are down is the core's to
    // remember. The positions go up by one per event, so that message i has x = 10 + i and y = 20
    // + i.
    Event([this] { Win32MouseButtonEvent(hwnd, kWin32ButtonLeft, true, 10, 20, 0); });
    Event([this] { Win32MouseButtonEvent(hwnd, kWin32ButtonRight, true, 11, 21, kWin32Shift); });
    Event([this] { Win32MouseButtonEvent(hwnd, kWin32ButtonLeft, false, 12, 22, kWin32Control); });
    Event([this] { Win32MouseButtonEvent(hwnd, kWin32ButtonRight, false, 13, 23, kWin32Alt); });
    Event([this] { Win32MouseButtonEvent(hwnd, kWin32ButtonMiddle, true, 14, 24, 0); });
    Event([this] { Win32MouseButtonEvent(hwnd, kWin32ButtonMiddle, false, 15, 25, 0); });
    std::vector<MSG> got;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) got.push_back(msg);
    // The flags below follow the buttons: left, left and right, right, none, middle, none. Alt has
    // no MK_ flag, so the fourth message carries 0.
    const UINT messages[6] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONDOWN, WM_MBUTTONUP};
    // MK_LBUTTON | MK_RBUTTON | MK_MBUTTON after each, with MK_SHIFT and MK_CONTROL.
    const WPARAM flags[6] = {0x01, 0x03 | 0x04, 0x02 | 0x08, 0x00, 0x10, 0x00};
    ASSERT_EQ(got.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(Name(got[i].message), Name(messages[i])) << "message " << i;
        EXPECT_EQ(LOWORD(got[i].lParam), 10 + i) << "message " << i << ": client x";
        EXPECT_EQ(HIWORD(got[i].lParam), 20 + i) << "message " << i << ": client y";
        EXPECT_EQ(got[i].wParam, flags[i]) << "message " << i << ": key flags";
        EXPECT_EQ(got[i].pt.x, 40 + 10 + i) << "message " << i << ": screen x";
        EXPECT_EQ(got[i].pt.y, 60 + 20 + i) << "message " << i << ": screen y";
    }

    // Waiting motion collapses into one WM_MOUSEMOVE at the latest position.
    for (int i = 0; i < 5; ++i) Event([this, i] { Win32MouseMoveEvent(hwnd, 100 + i, 50 - i, 0); });
    // Names no window, so it goes to the focus. A wheel event has no position either: the last one
    // seen is used.
    Event([] { Win32MouseWheelEvent(nullptr, WHEEL_DELTA, kWin32Control); });
    Event([this] { Win32MouseWheelEvent(hwnd, -2 * WHEEL_DELTA, 0); });
    // A wheel that didn't turn gives no message.
    Event([this] { Win32MouseWheelEvent(hwnd, 0, 0); });
    Event([this] { Win32MouseMoveEvent(hwnd, 7, 8, 0); });  // after other messages: a new one
    got.clear();
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) got.push_back(msg);
    // Five moves become one, two turns of the wheel stay two, the zero turn vanishes and the last
    // move stands alone, because a wheel message lies between it and the earlier ones.
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].message, (UINT)WM_MOUSEMOVE);
    EXPECT_EQ(LOWORD(got[0].lParam), 104);
    EXPECT_EQ(HIWORD(got[0].lParam), 46);
    EXPECT_EQ(got[0].pt.x, 144);
    EXPECT_EQ(got[0].pt.y, 106);
    EXPECT_EQ(got[1].message, (UINT)WM_MOUSEWHEEL);
    EXPECT_EQ((short)HIWORD(got[1].wParam), 120);
    EXPECT_EQ(LOWORD(got[1].wParam), 0x08) << "MK_CONTROL";
    // Unlike the button messages, WM_MOUSEWHEEL carries screen coordinates: 104 + 40 and 46 + 60.
    EXPECT_EQ(got[1].lParam, (LPARAM)(144 | (106 << 16))) << "the wheel's point is on the screen";
    // Two notches in one event stay one message with twice the delta. The cast makes the unsigned
    // high word negative again.
    EXPECT_EQ((short)HIWORD(got[2].wParam), -240);
    EXPECT_EQ(got[3].message, (UINT)WM_MOUSEMOVE);
    EXPECT_EQ(got[3].lParam, (LPARAM)(7 | (8 << 16)));
}

TEST_F(Win32CoreTest, QueueKeepsOrderAndLosesNothingUnderAFlood) {
    const int count = 1000;  // several times the ring; the driver holds the rest back
    for (int i = 0; i < count; ++i) Key(nullptr, 'A' + (i / 2) % 26, i % 2 == 0);
    // The null driver hands over events while the core has room, and each message taken out makes
    // room for another. All 1000 must come through in order.
    std::vector<Logged> got = Drain();
    ASSERT_EQ(got.size(), (size_t)count);
    for (int i = 0; i < count; ++i) {
        ASSERT_EQ(got[i].message, i % 2 == 0 ? (UINT)WM_KEYDOWN : (UINT)WM_KEYUP) << "message " << i;
        ASSERT_EQ(got[i].wParam, (WPARAM)('A' + (i / 2) % 26)) << "message " << i;
    }
    // A driver that reports regardless: the ring takes what fits and drops the rest.
    for (int i = 0; i < 300; ++i) Win32KeyEvent(nullptr, 'A', true, 0, 0);
    // These 300 reports go past the driver's check for room. The ring holds 256, so the last 44
    // are dropped and nothing already waiting is overwritten.
    EXPECT_EQ(Drain().size(), 256u);
}

// Looks at the same two waiting messages through different filters, and sees that what is not
// asked for stays.
TEST_F(Win32CoreTest, PeekFiltersAndNoRemove) {
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) << "an empty queue returns at once";
    // Without a record to fill there is nothing to give, so the call fails instead of writing
    // through null.
    EXPECT_FALSE(PeekMessageA(nullptr, nullptr, 0, 0, PM_REMOVE));
    Key(nullptr, 'A', true);
    Event([this] { Win32MouseButtonEvent(hwnd, kWin32ButtonLeft, true, 1, 2, 0); });
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, (UINT)WM_KEYDOWN);
    // The range matches just the button, which is taken from behind the key. The key must stay
    // queued, as the peek for hwnd shows.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE));
    EXPECT_EQ(msg.message, (UINT)WM_LBUTTONDOWN);
    HWND other = reinterpret_cast<HWND>(0x4242);
    EXPECT_FALSE(PeekMessageA(&msg, other, 0, 0, PM_REMOVE)) << "nothing for an unknown window";
    ASSERT_TRUE(PeekMessageA(&msg, hwnd, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, (UINT)WM_KEYDOWN);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

// A driver with a turn of its own (the browser's animation frame) is given it
// where the queue is empty, and what it reported meanwhile is taken at once;
// one without is polled once and the call returns.
TEST_F(Win32CoreTest, AnEmptyQueueGivesTheDriverItsTurn) {
    MSG msg;
    // A running count, so the test compares differences.
    int polls = NullPolls();
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(NullPolls() - polls, 1);
    EXPECT_EQ(NullTurns(), 0);

    NullWaitsForTurns(true);
    // This event arrives during the turn and not at a poll. The same PeekMessageA must return it;
    // otherwise the program would see it a whole turn later.
    NullQueueDuringTurn([this] { Win32KeyEvent(hwnd, 'T', true, 0, 0); });
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, (UINT)WM_KEYDOWN);
    EXPECT_EQ(msg.wParam, (WPARAM)'T');
    EXPECT_EQ(NullTurns(), 1);
    // The poll at the start of the next call finds this key, so the queue isn't empty and the
    // driver gets no turn.
    Key(nullptr, 'U', true);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(NullTurns(), 1) << "no turn while messages wait";
    polls = NullPolls();
    // With nothing to find, the call polls, gives the turn, polls once more and then gives up; it
    // must not go on waiting for a message.
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(NullTurns(), 2);
    EXPECT_EQ(NullPolls() - polls, 2) << "polled before and after the turn";
}

// A key press as the driver reports it and the character message expected. typed is what the
// layout gives for the key, 0 where it gives nothing.
struct CharCase {
    const char* what;
    int vk;
    unsigned flags;
    int typed;
    UINT message;  // WM_CHAR, WM_SYSCHAR, or 0 for none
    int ch;
};

TEST_F(Win32CoreTest, TranslateMessagePostsTheTypedCharacterFirst) {
    // Return, Backspace, Tab and Escape have no typed character, so theirs comes from the virtual
    // key. Ctrl keeps the low five bits of a letter, 'l' 0x6C becoming 0x0C, and gives nothing for
    // a digit. Alt turns WM_CHAR into WM_SYSCHAR. A character above ASCII, such as 0xE9, gives
    // none.
    const CharCase cases[] = {
        {"letter", 'Q', 0, 'q', WM_CHAR, 'q'},
        {"capital", 'Q', kWin32Shift, 'Q', WM_CHAR, 'Q'},
        {"Ctrl+L is a control character", 'L', kWin32Control, 'l', WM_CHAR, 0x0C},
        {"Ctrl+digit types nothing", '1', kWin32Control, '1', 0, 0},
        {"layout's character", VK_OEM_2, 0, '-', WM_CHAR, '-'},
        {"Return", VK_RETURN, 0, 0, WM_CHAR, '\r'},
        {"Backspace", VK_BACK, 0, 0, WM_CHAR, '\b'},
        {"Tab", VK_TAB, 0, 0, WM_CHAR, '\t'},
        {"Escape", VK_ESCAPE, 0, 0, WM_CHAR, 0x1B},
        {"Alt+x", 'X', kWin32Alt, 'x', WM_SYSCHAR, 'x'},
        {"a key that types nothing", VK_F5, 0, 0, 0, 0},
        {"not ASCII", 'E', 0, 0xE9, 0, 0},
    };
    for (const CharCase& c : cases) {
        // Press and release are queued together. When the press has been taken the release already
        // waits, so a character put at the end of the queue would come out after it.
        Key(nullptr, c.vk, true, c.flags, c.typed);
        Key(nullptr, c.vk, false, c.flags);
        MSG msg;
        ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) << c.what;
        EXPECT_TRUE(TranslateMessage(&msg)) << c.what;
        std::vector<Logged> got = Drain();
        if (!c.message) {
            // One message, the release: no character was added.
            EXPECT_EQ(got.size(), 1u) << c.what << ": got " << Names(got);
            continue;
        }
        ASSERT_EQ(got.size(), 2u) << c.what << ": got " << Names(got);
        EXPECT_EQ(Name(got[0].message), Name(c.message)) << c.what << ": ahead of the waiting release";
        EXPECT_EQ(got[0].wParam, (WPARAM)c.ch) << c.what;
        EXPECT_EQ(got[0].lParam, msg.lParam) << c.what << ": the key's lParam";
    }
    // Translating a message that is no key gives false. A key release gives true but posts
    // nothing, as the last Drain shows, so the return value does not mean that a character
    // follows.
    MSG other = {};
    other.hwnd = hwnd;
    other.message = WM_MOUSEMOVE;
    EXPECT_FALSE(TranslateMessage(&other));
    other.message = WM_KEYUP;
    EXPECT_TRUE(TranslateMessage(&other)) << "key messages count as translated";
    EXPECT_FALSE(TranslateMessage(nullptr));
    EXPECT_TRUE(Drain().empty());
}

TEST_F(Win32CoreTest, DestroyedWindowsLoseTheirWaitingMessages) {
    Key(nullptr, 'A', true);
    MSG msg;
    // Moves the key from the driver into the core's queue without taking it. DestroyWindow then
    // has to clear a message that is already there.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    // The events below capture this copy, since hwnd is null by the time they run.
    HWND gone = hwnd;
    ASSERT_TRUE(DestroyWindow(hwnd));
    hwnd = nullptr;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    // What the driver still reports for the gone window is dropped too.
    Key(gone, 'B', true);
    Event([gone] { Win32MouseButtonEvent(gone, kWin32ButtonLeft, true, 1, 1, 0); });
    Event([gone] { Win32MouseMoveEvent(gone, 1, 1, 0); });
    Event([gone] { Win32CloseEvent(gone); });
    Event([gone] { Win32ResizedEvent(gone, 9, 9); });
    Event([gone] { Win32MinimizedEvent(gone); });
    Event([gone] { Win32FocusEvent(gone, true); });
    // No window has the focus or is active any more, so even the key, which would go there in
    // place of an unknown handle, is dropped.
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

// Registers the class and leaves the windows to the tests. A window left alive makes the
// UnregisterClassA in TearDown fail, so a test has to destroy what it makes.
class Win32WindowCalls : public testing::Test {
protected:
    void SetUp() override {
        NullReset();
        ASSERT_NE(RegisterTestClass(), 0);
        g_log.clear();
    }
    void TearDown() override {
        EXPECT_TRUE(UnregisterClassA(kTestClass, GetModuleHandleA(nullptr)));
        Drain();
        g_log.clear();
    }
};

// The calls of a window's start, each with the messages it sends before it returns.
TEST_F(Win32WindowCalls, SynchronousMessagesOfTheDisplaySequence) {
    // WM_CREATE and WM_SIZE have reached the procedure before this returns. A program can't rely
    // on having its handle stored by then.
    HWND hwnd = CreateLikeProgram(640, 480);
    ASSERT_NE(hwnd, nullptr);
    ASSERT_EQ(Names(g_log), "WM_CREATE WM_SIZE");
    EXPECT_EQ(g_log[1].wParam, (WPARAM)SIZE_RESTORED);
    EXPECT_EQ(g_log[1].lParam, (LPARAM)(640 | (480 << 16)));
    // Points to the driver's own record, which outlives the window; that is why its used flag can
    // be read after DestroyWindow.
    NullWindow* native = NullWindowOf(hwnd);
    ASSERT_NE(native, nullptr);
    EXPECT_FALSE(native->shown) << "not visible yet";
    EXPECT_EQ(native->title, "Korvalen");
    // LoadIconA gives the same handle for the same icon, so the handles can be compared directly.
    EXPECT_EQ(native->iconSmall, LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(101))) << "the class icon";
    EXPECT_EQ(GetWindowLongA(hwnd, GWL_STYLE), (LONG)WS_OVERLAPPEDWINDOW);

    RECT r;
    SetRect(&r, 0, 0, 640, 480);
    AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
    g_log.clear();
    // Outer size 656 x 519 at (12, -1), which is the client area of 640 x 480 at (20, 30). The
    // size has not changed, and SWP_SHOWWINDOW sends no WM_SHOWWINDOW here, unlike ShowWindow.
    ASSERT_TRUE(SetWindowPos(hwnd, HWND_NOTOPMOST, r.left + 20, r.top + 30, r.right - r.left, r.bottom - r.top,
                             SWP_SHOWWINDOW));
    ASSERT_EQ(Names(g_log), "WM_ACTIVATE") << "same size: no WM_SIZE; shown without SWP_NOACTIVATE: activated";
    EXPECT_EQ(LOWORD(g_log[0].wParam), WA_ACTIVE);
    EXPECT_EQ(HIWORD(g_log[0].wParam), 0);
    EXPECT_EQ(native->x, 20);
    EXPECT_EQ(native->y, 30);
    EXPECT_TRUE(native->shown);
    EXPECT_EQ(native->raised, 1);
    EXPECT_TRUE(GetWindowLongA(hwnd, GWL_STYLE) & WS_VISIBLE);

    g_log.clear();
    EXPECT_TRUE(ShowWindow(hwnd, SW_SHOW)) << "was visible";
    EXPECT_TRUE(SetForegroundWindow(hwnd));
    EXPECT_EQ(Names(g_log), "") << "already shown and active";
    // Gives back the window that had the focus before. Activation alone hadn't set it, so this is
    // null the first time and hwnd the second.
    EXPECT_EQ(SetFocus(hwnd), nullptr) << "no window had the focus";
    EXPECT_EQ(Names(g_log), "WM_SETFOCUS");
    EXPECT_EQ(native->focused, 1);
    EXPECT_EQ(SetFocus(hwnd), hwnd);
    RECT rc;
    ASSERT_TRUE(GetClientRect(hwnd, &rc));
    EXPECT_EQ((std::vector<LONG>{rc.left, rc.top, rc.right, rc.bottom}), (std::vector<LONG>{0, 0, 640, 480}));

    // HWND_TOPMOST keeps the window above others; HWND_NOTOPMOST lets it go.
    ASSERT_TRUE(SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE));
    EXPECT_TRUE(native->topmost);
    // SWP_NOMOVE and SWP_NOSIZE make the call ignore its zero position and size, so just the order
    // of the windows changes.
    ASSERT_TRUE(SetWindowPos(hwnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE));
    EXPECT_FALSE(native->topmost);

    g_log.clear();
    // The focus set above is what makes WM_KILLFOCUS part of the sequence; an active window
    // without the focus would not get it.
    ASSERT_TRUE(DestroyWindow(hwnd));
    EXPECT_EQ(Names(g_log), "WM_ACTIVATE WM_KILLFOCUS WM_DESTROY");
    EXPECT_EQ(LOWORD(g_log[0].wParam), WA_INACTIVE);
    EXPECT_EQ(Win32FindWindow(hwnd), nullptr);
    EXPECT_FALSE(native->used) << "the native window is gone";
}

// Takes one window through the ShowWindow commands. The return value says whether it was visible
// before the call, and a minimised window counts as visible.
TEST_F(Win32WindowCalls, ShowingAHiddenWindowAndMinimisingIt) {
    HWND hwnd = CreateLikeProgram(200, 100);
    ASSERT_NE(hwnd, nullptr);
    NullWindow* native = NullWindowOf(hwnd);
    g_log.clear();
    EXPECT_FALSE(ShowWindow(hwnd, SW_SHOW)) << "was hidden";
    ASSERT_EQ(Names(g_log), "WM_SHOWWINDOW WM_ACTIVATE");
    EXPECT_EQ(g_log[0].wParam, (WPARAM)TRUE);
    EXPECT_TRUE(native->shown);

    g_log.clear();
    EXPECT_TRUE(ShowWindow(hwnd, SW_MINIMIZE));
    // The window is active but was never focused, so there is no WM_KILLFOCUS. The size comes
    // first here; on restoring, the activation does.
    ASSERT_EQ(Names(g_log), "WM_SIZE WM_ACTIVATE");
    EXPECT_EQ(g_log[0].wParam, (WPARAM)SIZE_MINIMIZED);
    EXPECT_NE(HIWORD(g_log[1].wParam), 0);
    EXPECT_EQ(native->minimized, 1);
    EXPECT_TRUE(GetWindowLongA(hwnd, GWL_STYLE) & WS_VISIBLE) << "a minimised window is still visible";
    g_log.clear();
    // True, because WS_VISIBLE is still set. Just SW_RESTORE brings the client area back.
    EXPECT_TRUE(ShowWindow(hwnd, SW_SHOW));
    EXPECT_EQ(Names(g_log), "") << "SW_SHOW leaves a minimised window minimised";
    EXPECT_TRUE(ShowWindow(hwnd, SW_RESTORE));
    ASSERT_EQ(Names(g_log), "WM_ACTIVATE WM_SIZE");
    EXPECT_EQ(HIWORD(g_log[0].wParam), 0);
    EXPECT_EQ(g_log[1].lParam, (LPARAM)(200 | (100 << 16)));
    EXPECT_EQ(native->restored, 1);

    g_log.clear();
    // A visible window is hidden: WM_SHOWWINDOW with FALSE first, then the loss of the activation.
    EXPECT_TRUE(ShowWindow(hwnd, SW_HIDE));
    EXPECT_EQ(Names(g_log), "WM_SHOWWINDOW WM_ACTIVATE");
    EXPECT_EQ(g_log[0].wParam, (WPARAM)FALSE);
    EXPECT_FALSE(native->shown);
    g_log.clear();
    EXPECT_FALSE(ShowWindow(hwnd, SW_SHOWMINIMIZED)) << "was hidden";
    EXPECT_EQ(Names(g_log), "WM_SHOWWINDOW WM_SIZE WM_ACTIVATE") << "shown, then minimised, never active";
    // The one WM_ACTIVATE carries the minimised flag, so the program never takes itself for active
    // on the way.
    EXPECT_EQ(HIWORD(g_log[2].wParam), 1);
    EXPECT_TRUE(DestroyWindow(hwnd));
}

// Goes through the wrong calls, each of which has to fail with the value for failure and leave the
// registry and the windows as they were; the right calls among them prove that.
TEST_F(Win32WindowCalls, ClassRegistryAndHandlesFailAsOnWindows) {
    HINSTANCE program = GetModuleHandleA(nullptr);
    EXPECT_FALSE(UnregisterClassA("Unknown", program)) << "never registered";
    EXPECT_EQ(RegisterTestClass(), 0) << "a name registers once";
    EXPECT_EQ(RegisterTestClass("windowtestclass"), 0) << "class names ignore case";
    WNDCLASSEXA bad = {};
    // The record has one thing wrong at a time, and each is put right before the next is tried, so
    // that every refusal has a single cause.
    bad.cbSize = sizeof bad - 4;
    bad.lpfnWndProc = ProgramLikeProc;
    bad.lpszClassName = "Other";
    EXPECT_EQ(RegisterClassExA(&bad), 0) << "wrong record size";
    EXPECT_EQ(RegisterClassExA(nullptr), 0);
    bad.cbSize = sizeof bad;
    bad.lpfnWndProc = nullptr;
    EXPECT_EQ(RegisterClassExA(&bad), 0) << "no procedure";
    bad.lpfnWndProc = ProgramLikeProc;
    bad.lpszClassName = "";
    EXPECT_EQ(RegisterClassExA(&bad), 0) << "no name";

    EXPECT_EQ(
        CreateWindowExA(0, "NoSuchClass", "x", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, program, nullptr),
        nullptr);
    EXPECT_EQ(CreateWindowExA(0, kTestClass, "x", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, reinterpret_cast<HWND>(0x1234),
                              nullptr, program, nullptr),
              nullptr)
        << "unknown parent";
    HWND hwnd = CreateLikeProgram(100, 100);
    ASSERT_NE(hwnd, nullptr);
    // Refused while hwnd lives, as its messages still need the class's procedure. The same call
    // succeeds near the end, when no window is left.
    EXPECT_FALSE(UnregisterClassA(kTestClass, program)) << "a window of the class exists";
    EXPECT_FALSE(DestroyWindow(reinterpret_cast<HWND>(0x1234))) << "unknown handle";
    EXPECT_FALSE(DestroyWindow(nullptr));
    ASSERT_TRUE(DestroyWindow(hwnd));
    EXPECT_FALSE(DestroyWindow(hwnd)) << "stale handle";
    // From here the handle is stale, and each call must notice it and give its zero value without
    // touching a window.
    EXPECT_EQ(GetWindowLongA(hwnd, GWL_STYLE), 0);
    RECT rc;
    EXPECT_FALSE(GetClientRect(hwnd, &rc));
    EXPECT_FALSE(SetWindowPos(hwnd, nullptr, 0, 0, 10, 10, 0));
    EXPECT_FALSE(ShowWindow(hwnd, SW_SHOW));
    EXPECT_FALSE(SetForegroundWindow(hwnd));
    EXPECT_EQ(SetFocus(hwnd), nullptr);

    // A new window never gets an old handle back.
    HWND again = CreateLikeProgram(100, 100);
    ASSERT_NE(again, nullptr);
    // If handle values were used again, a stale handle kept by the program would quietly act on
    // the new window.
    EXPECT_NE(again, hwnd);
    EXPECT_TRUE(DestroyWindow(again));
    EXPECT_TRUE(UnregisterClassA(kTestClass, program));
    EXPECT_FALSE(UnregisterClassA(kTestClass, program)) << "already unregistered";
    EXPECT_NE(RegisterTestClass(), 0) << "the name is free again";
}

// A driver that can make no native window (no display, the page's canvas
// taken) makes CreateWindowExA fail before any message, and the slot stays free.
TEST_F(Win32WindowCalls, AWindowTheDriverCannotMakeFailsWithoutMessages) {
    // Holds for one window, so the second CreateLikeProgram shows that the failed one left nothing
    // behind.
    NullRefuseNextWindow();
    EXPECT_EQ(CreateLikeProgram(100, 100), nullptr);
    EXPECT_EQ(Names(g_log), "");
    // The failed window must not be registered as the newest, or a request to end would be sent to
    // a window that never was.
    EXPECT_EQ(Win32MainWindow(), nullptr);
    HWND hwnd = CreateLikeProgram(100, 100);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(Win32MainWindow(), hwnd);
    EXPECT_TRUE(DestroyWindow(hwnd));
}

// Refuses its window by answering WM_CREATE with -1. It logs first, so the test sees the message
// that was refused, and leaves the rest to DefWindowProcA.
LRESULT CALLBACK RefusingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    g_log.push_back({hwnd, message, wParam, lParam});
    if (message == WM_CREATE) return -1;
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

TEST_F(Win32WindowCalls, AWindowWhoseCreateFailsIsDestroyed) {
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = RefusingProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "Refusing";
    ASSERT_NE(RegisterClassExA(&wc), 0);
    // Asks for WS_VISIBLE, yet neither a size nor a showing is sent: the refusal comes before
    // both.
    EXPECT_EQ(CreateWindowExA(0, "Refusing", "x", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr,
                              GetModuleHandleA(nullptr), nullptr),
              nullptr);
    // The procedure has seen WM_CREATE, so it gets WM_DESTROY as well and can free what it had set
    // up before refusing.
    EXPECT_EQ(Names(g_log), "WM_CREATE WM_DESTROY");
    EXPECT_EQ(Win32MainWindow(), nullptr);
    EXPECT_TRUE(UnregisterClassA("Refusing", GetModuleHandleA(nullptr))) << "no window of the class is left";
}

struct FrameCase {
    const char* what;
    DWORD style;
    BOOL menu;
    RECT outer;  // AdjustWindowRect of (0, 0, 640, 480)
};

// Our frame metrics (8-pixel sizing border, 3 without, 23-pixel caption, 20
// for a menu) turn the program's outer rectangles into client areas where asked.
TEST_F(Win32WindowCalls, FrameMetricsPutTheClientAreaWhereAsked) {
    // For the sizing frame the top is 8 + 23 = 31 above the client area, and 20 more with a menu
    // makes 51. The thin border gives 3 + 23 = 26. A pop-up has no frame until it asks for a
    // caption.
    const FrameCase cases[] = {
        {"overlapped", WS_OVERLAPPEDWINDOW, FALSE, {-8, -31, 648, 488}},
        {"overlapped, menu", WS_OVERLAPPEDWINDOW, TRUE, {-8, -51, 648, 488}},
        {"thin border", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, FALSE, {-3, -26, 643, 483}},
        {"pop-up", WS_POPUP | WS_SYSMENU, FALSE, {0, 0, 640, 480}},
        {"pop-up with a caption", WS_POPUP | WS_CAPTION, FALSE, {-3, -26, 643, 483}},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.what);
        RECT r;
        SetRect(&r, 0, 0, 640, 480);
        ASSERT_TRUE(AdjustWindowRect(&r, c.style, c.menu));
        EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}),
                  (std::vector<LONG>{c.outer.left, c.outer.top, c.outer.right, c.outer.bottom}));
        // The windows below are made without a menu, so the core would not take those 20 pixels
        // off again and the client area would be larger than asked.
        if (c.menu) continue;
        // For the first row the outer corner is (-3, -24), and taking the frame off again puts the
        // client area at (5, 7).
        HWND hwnd = CreateWindowExA(0, kTestClass, "frame", c.style, r.left + 5, r.top + 7, r.right - r.left,
                                    r.bottom - r.top, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(hwnd, nullptr);
        NullWindow* native = NullWindowOf(hwnd);
        EXPECT_EQ((std::vector<int>{native->x, native->y, native->width, native->height}),
                  (std::vector<int>{5, 7, 640, 480}))
            << "made where asked";
        // WS_CAPTION is two bits, one of which is WS_BORDER, so the test has to compare with the
        // whole value and not merely look for a set bit.
        EXPECT_EQ(native->bordered, (c.style & WS_POPUP) == 0 || (c.style & WS_CAPTION) == WS_CAPTION);
        // The size is made 2 narrower and 4 lower than before, so that a call that moves the
        // window without sizing it is caught.
        ASSERT_TRUE(SetWindowPos(hwnd, HWND_NOTOPMOST, r.left + 20, r.top + 30, r.right - r.left - 2,
                                 r.bottom - r.top - 4, SWP_SHOWWINDOW));
        EXPECT_EQ((std::vector<int>{native->x, native->y, native->width, native->height}),
                  (std::vector<int>{20, 30, 638, 476}))
            << "moved and sized where asked";
        EXPECT_TRUE(DestroyWindow(hwnd));
    }
    EXPECT_FALSE(AdjustWindowRect(nullptr, WS_OVERLAPPEDWINDOW, FALSE));
    // CW_USEDEFAULT in the size gives a client area of 640 x 480. In the position it leaves placed
    // false, so that no corner is forced on the window manager.
    HWND byDefault =
        CreateWindowExA(0, kTestClass, "default", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(byDefault, nullptr);
    EXPECT_FALSE(Win32FindWindow(byDefault)->placed) << "placed by the window manager";
    EXPECT_EQ(NullWindowOf(byDefault)->width, 640);
    EXPECT_EQ(NullWindowOf(byDefault)->height, 480);
    EXPECT_TRUE(DestroyWindow(byDefault));
}

// The largest client area of an overlapped window on the null driver's
// desktop: its width, and its height less our 23-pixel caption.
const int kDesktopClientWidth = kNullDesktopWidth, kDesktopClientHeight = kNullDesktopHeight - 23;

// Sizes near the ends of int: AdjustWindowRect saturates and keeps right - left
// within int, and a window asked for more than it can take is made at the
// largest client size (the desktop's for an overlapped one), so that the
// device decides what it can draw.
TEST_F(Win32WindowCalls, SizesNearTheEndsOfIntSaturateAndClamp) {
    // clientWidth and clientHeight are expected after creation. The two largest fields are what
    // the same window gets when it is later asked for the largest int.
    struct SizeCase {
        const char* what;
        DWORD style;
        int width, height;
        int clientWidth, clientHeight;  // what the window is made with
        int largestWidth, largestHeight;
    };
    const int kPopUp = kWin32LargestClient;
    // The desktop is 1920 x 1200, so an overlapped window ends at 1920 x 1177. The two directions
    // are clamped apart: a wide ask of 600 high stays 600. "just the largest" is on the limit and
    // must pass unchanged, and sizes of 0 or less become 1.
    const SizeCase cases[] = {
        {"INT_MAX wide", WS_OVERLAPPEDWINDOW, kMax, 600, kDesktopClientWidth, 600, kDesktopClientWidth,
         kDesktopClientHeight},
        {"INT_MAX both ways", WS_OVERLAPPEDWINDOW, kMax, kMax, kDesktopClientWidth, kDesktopClientHeight,
         kDesktopClientWidth, kDesktopClientHeight},
        {"100000 square", WS_OVERLAPPEDWINDOW, 100000, 100000, kDesktopClientWidth, kDesktopClientHeight,
         kDesktopClientWidth, kDesktopClientHeight},
        {"99999999 wide", WS_OVERLAPPEDWINDOW, 99999999, 600, kDesktopClientWidth, 600, kDesktopClientWidth,
         kDesktopClientHeight},
        {"just the largest", WS_OVERLAPPEDWINDOW, kDesktopClientWidth, kDesktopClientHeight, kDesktopClientWidth,
         kDesktopClientHeight, kDesktopClientWidth, kDesktopClientHeight},
        {"pop-up, INT_MAX high", WS_POPUP | WS_SYSMENU, 640, kMax, 640, kPopUp, kPopUp, kPopUp},
        {"nothing at all", WS_OVERLAPPEDWINDOW, 0, 0, 1, 1, kDesktopClientWidth, kDesktopClientHeight},
        {"negative", WS_POPUP, -5, kMin, 1, 1, kPopUp, kPopUp},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.what);
        RECT r;
        SetRect(&r, 0, 0, c.width, c.height);
        // With a menu, which makes the frame as large as it gets and the overflow most likely.
        ASSERT_TRUE(AdjustWindowRect(&r, c.style, TRUE));
        EXPECT_LE(r.left, 0);
        EXPECT_LE(r.top, 0);
        // Taken as the program takes it; the outer size is at least the client's.
        long long outerWidth = (long long)r.right - r.left, outerHeight = (long long)r.bottom - r.top;
        // The sums are made in long long, so an outer width too large for int is seen here and
        // doesn't wrap round to a plausible number.
        EXPECT_LE(outerWidth, kMax);
        EXPECT_LE(outerHeight, kMax);
        EXPECT_GE(outerWidth, c.width);
        EXPECT_GE(outerHeight, c.height);
        // Starts afresh and without a menu, since the window made from it has none. The int
        // subtractions in the call below can't overflow, because AdjustWindowRect keeps the width
        // and height within int.
        SetRect(&r, 0, 0, c.width, c.height);
        ASSERT_TRUE(AdjustWindowRect(&r, c.style, FALSE));
        HWND hwnd = CreateWindowExA(0, kTestClass, "huge", c.style, CW_USEDEFAULT, CW_USEDEFAULT, r.right - r.left,
                                    r.bottom - r.top, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(hwnd, nullptr);
        RECT rc;
        ASSERT_TRUE(GetClientRect(hwnd, &rc));
        EXPECT_EQ(rc.right, c.clientWidth);
        EXPECT_EQ(rc.bottom, c.clientHeight);
        // Moved to the far end and sized beyond it: the position saturates, the size is clamped.
        ASSERT_TRUE(SetWindowPos(hwnd, HWND_NOTOPMOST, kMax - 1, kMax - 1, kMax, kMax, SWP_NOACTIVATE));
        ASSERT_TRUE(GetClientRect(hwnd, &rc));
        EXPECT_EQ(rc.right, c.largestWidth);
        EXPECT_EQ(rc.bottom, c.largestHeight);
        // An overlapped window's client corner lies 8 to the right of its outer one and 31 below,
        // so kMax - 1 would pass the end and stops at kMax. The pop-up has no frame and keeps kMax
        // - 1.
        EXPECT_EQ(NullWindowOf(hwnd)->x, c.style & WS_POPUP ? kMax - 1 : kMax);
        EXPECT_EQ(NullWindowOf(hwnd)->y, c.style & WS_POPUP ? kMax - 1 : kMax);
        EXPECT_TRUE(DestroyWindow(hwnd));
    }
    // The far negative end of AdjustWindowRect saturates as well, and the
    // width and height stay within int.
    RECT r;
    // Left and top can't go lower and stay. The right edge should be 8, but then the width would
    // be too large for int, so it is cut to -1: -1 - kMin is exactly kMax.
    SetRect(&r, kMin, kMin, 0, 0);
    ASSERT_TRUE(AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, TRUE));
    EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}), (std::vector<LONG>{kMin, kMin, -1, -1}));
}

// Windows holds an overlapped window, or one with a sizing frame, to what the
// desktop of all monitors shows with the frame's borders beyond its edges;
// creation, SetWindowPos and the system's own resizes alike, the last sized
// back. Pop-ups are not held to it, and without a desktop to ask nothing is.
TEST_F(Win32WindowCalls, WindowsWithAFrameAreHeldToTheDesktop) {
    // A desktop, a style, and the largest client size that the two give together.
    struct DesktopCase {
        const char* what;
        DWORD style;
        int desktopWidth, desktopHeight;  // 0: the driver knows none
        int largestWidth, largestHeight;
    };
    // The caption is taken off the height and the borders are not: 1024 - 23 = 1001, and 600 - 23
    // = 577 with the thin border too. A pop-up with a sizing frame is held to the desktop, but it
    // has no caption and may use the whole 600.
    const DesktopCase cases[] = {
        {"overlapped", WS_OVERLAPPEDWINDOW, 1280, 1024, 1280, 1001},
        {"two monitors side by side", WS_OVERLAPPEDWINDOW, 2560, 1024, 2560, 1001},
        {"a thin border and a caption", WS_OVERLAPPED | WS_CAPTION, 800, 600, 800, 577},
        {"a pop-up with a sizing frame", WS_POPUP | WS_THICKFRAME, 800, 600, 800, 600},
        {"a pop-up", WS_POPUP, 800, 600, kWin32LargestClient, kWin32LargestClient},
        {"no desktop", WS_OVERLAPPEDWINDOW, 0, 0, kWin32LargestClient, kWin32LargestClient},
    };
    for (const DesktopCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Set before the window is made, as creation already clamps. The setting stays in the
        // driver until the next NullReset.
        NullSetDesktop(c.desktopWidth, c.desktopHeight);
        HWND hwnd = CreateWindowExA(0, kTestClass, "held", c.style, 0, 0, kMax, kMax, nullptr, nullptr,
                                    GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(hwnd, nullptr);
        int w = 0, h = 0;
        Win32LargestClientSize(Win32FindWindow(hwnd), &w, &h);
        EXPECT_EQ((std::vector<int>{w, h}), (std::vector<int>{c.largestWidth, c.largestHeight}));
        NullWindow* native = NullWindowOf(hwnd);
        EXPECT_EQ((std::vector<int>{native->width, native->height}), (std::vector<int>{w, h})) << "made";
        // Shrunk first, so that the next call really has to size the window and can't pass by
        // leaving it as it was made.
        ASSERT_TRUE(SetWindowPos(hwnd, nullptr, 0, 0, 200, 100, SWP_NOZORDER | SWP_NOACTIVATE));
        ASSERT_TRUE(SetWindowPos(hwnd, nullptr, 0, 0, kMax, kMax, SWP_NOZORDER | SWP_NOACTIVATE));
        EXPECT_EQ((std::vector<int>{native->width, native->height}), (std::vector<int>{w, h})) << "sized";

        // A window manager's resize past it: the window is sized back and the
        // procedure hears of the size it has.
        ASSERT_TRUE(SetWindowPos(hwnd, nullptr, 0, 0, 200, 100, SWP_NOZORDER | SWP_NOACTIVATE));
        Drain();
        g_log.clear();
        // The event is just a report, so the record has to be changed by hand to look like a
        // window that the system has already resized.
        native->width = native->height = 32767;
        Event([hwnd] { Win32ResizedEvent(hwnd, 32767, 32767); });
        std::vector<Logged> sizes = Only(Drain(), WM_SIZE);
        ASSERT_EQ(sizes.size(), 1u);
        // WM_SIZE has 16 bits for each side. A limit below 32767 wins and the window is sized back
        // to it, as with 1280 x 1001; where the limit is higher, the reported size stands.
        EXPECT_EQ(sizes[0].lParam, (LPARAM)(std::min(w, 32767) | (std::min(h, 32767) << 16)));
        EXPECT_EQ((std::vector<int>{native->width, native->height}),
                  (std::vector<int>{std::min(w, 32767), std::min(h, 32767)}))
            << "sized back";
        EXPECT_TRUE(DestroyWindow(hwnd));
    }
}

// The style is stored as given and read back whole, while the driver follows its frame bits and
// WS_VISIBLE at once.
TEST_F(Win32WindowCalls, StyleIsKeptAndItsVisibleBitShows) {
    HWND hwnd = CreateLikeProgram(300, 200);
    ASSERT_NE(hwnd, nullptr);
    NullWindow* native = NullWindowOf(hwnd);
    EXPECT_TRUE(native->bordered);
    EXPECT_TRUE(native->resizable);

    g_log.clear();
    // WS_POPUP is the top bit, so as a LONG the style is negative. Both sides of the comparisons
    // below are cast in the same way.
    const LONG fullScreenStyle = (LONG)(WS_POPUP | WS_VISIBLE | WS_SYSMENU);
    EXPECT_EQ(SetWindowLongA(hwnd, GWL_STYLE, fullScreenStyle), (LONG)WS_OVERLAPPEDWINDOW) << "the previous style";
    EXPECT_EQ(GetWindowLongA(hwnd, GWL_STYLE), fullScreenStyle);
    EXPECT_FALSE(native->bordered);
    EXPECT_FALSE(native->resizable);
    EXPECT_TRUE(native->shown) << "WS_VISIBLE shows the window";
    EXPECT_EQ(Names(g_log), "") << "a style change sends none of these messages";

    // This style lacks WS_VISIBLE, so storing it also hides the window. A program that changes the
    // frame of a shown window has to keep the bit or show the window again.
    EXPECT_EQ(SetWindowLongA(hwnd, GWL_STYLE, (LONG)(WS_OVERLAPPED | WS_CAPTION)), fullScreenStyle);
    EXPECT_TRUE(native->bordered);
    EXPECT_FALSE(native->resizable) << "no sizing frame";
    EXPECT_FALSE(native->shown);
    // Setting another index gives 0 and stores nothing, and reading it back gives 0 as well.
    EXPECT_EQ(SetWindowLongA(hwnd, -21, 5), 0) << "only GWL_STYLE is kept";
    EXPECT_EQ(GetWindowLongA(hwnd, -21), 0);
    EXPECT_TRUE(DestroyWindow(hwnd));
}

// A box type, what the driver must be handed for it, and how the driver's answer becomes
// MessageBoxA's result.
struct BoxCase {
    const char* what;
    UINT type;
    Win32BoxIcon icon;
    std::vector<int> ids;  // the buttons, left to right
    const char* mnemonics;
    int answer;    // what the driver gives
    int expected;  // what MessageBoxA returns
};

TEST_F(Win32WindowCalls, MessageBoxTypesGiveTheirButtonsIconsAndAnswers) {
    // Closing a box counts as its refusal: No for Yes/No, but OK where that is the single button.
    // An answer that is not among the buttons is treated like a close, so IDOK from a Yes/No box
    // gives IDNO. Type bits that match nothing fall back to an OK box without an icon.
    const BoxCase cases[] = {
        {"OK, error", MB_OK | MB_ICONERROR, kWin32BoxError, {IDOK}, "", IDOK, IDOK},
        {"OK closed", MB_OK, kWin32BoxNoIcon, {IDOK}, "", kWin32BoxClosed, IDOK},
        {"Yes/No question", MB_YESNO | MB_ICONQUESTION, kWin32BoxQuestion, {IDYES, IDNO}, "YN", IDYES, IDYES},
        {"Yes/No answered No", MB_YESNO, kWin32BoxNoIcon, {IDYES, IDNO}, "YN", IDNO, IDNO},
        {"Yes/No closed is No",
         MB_YESNO | MB_ICONQUESTION,
         kWin32BoxQuestion,
         {IDYES, IDNO},
         "YN",
         kWin32BoxClosed,
         IDNO},
        {"OK/Cancel, warning",
         MB_OKCANCEL | MB_ICONEXCLAMATION,
         kWin32BoxWarning,
         {IDOK, IDCANCEL},
         "",
         IDCANCEL,
         IDCANCEL},
        {"information", MB_OK | MB_ICONINFORMATION, kWin32BoxInformation, {IDOK}, "", IDOK, IDOK},
        {"a button not of the box", MB_YESNO, kWin32BoxNoIcon, {IDYES, IDNO}, "YN", IDOK, IDNO},
        {"an unknown type is an OK box", 0x0000000FL | 0x000000F0L, kWin32BoxNoIcon, {IDOK}, "", IDOK, IDOK},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Set before the call, because the null driver answers at once and keeps a record of what
        // it was shown.
        NullAnswerBoxes(c.answer);
        EXPECT_EQ(MessageBoxA(nullptr, "First line\r\nSecond line\nThird", "Caption", c.type), c.expected);
        const NullBox& box = NullLastBox();
        EXPECT_EQ(box.caption, "Caption");
        EXPECT_EQ(box.text, "First line\nSecond line\nThird") << "line feeds only";
        EXPECT_EQ(box.icon, c.icon);
        std::vector<int> ids;
        std::string mnemonics;
        for (const Win32BoxButton& b : box.buttons) {
            ids.push_back(b.id);
            // OK and Cancel have a mnemonic of 0, which is left out here; appended, it would put a
            // null character into the string.
            if (b.mnemonic) mnemonics += b.mnemonic;
        }
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(mnemonics, c.mnemonics);
    }
    NullAnswerBoxes(IDOK);
    HWND owner = CreateLikeProgram(100, 100);
    // A null text becomes an empty one and a null caption gets a word of its own. The owner is
    // passed on to the driver as it is.
    MessageBoxA(owner, nullptr, nullptr, MB_OK);
    EXPECT_EQ(NullLastBox().caption, "Error") << "Windows' caption for none";
    EXPECT_EQ(NullLastBox().text, "");
    EXPECT_EQ(NullLastBox().owner, owner);
    EXPECT_TRUE(DestroyWindow(owner));
}

// Where no box can be shown, the text goes to standard error and the default
// button is the answer.
TEST_F(Win32WindowCalls, WithoutABoxTheTextGoesToStandardError) {
    // The default is the first button. Note the difference from a closed box: Yes/No gives No when
    // it is closed, but Yes when it could not be shown.
    const struct {
        UINT type;
        int expected;
    } cases[] = {{MB_OK | MB_ICONERROR, IDOK}, {MB_YESNO | MB_ICONQUESTION, IDYES}, {MB_OKCANCEL, IDOK}};
    NullAnswerBoxes(kWin32BoxNotShown);
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        int result = MessageBoxA(nullptr, "First line\r\nSecond line\nThird", "Caption 42", c.type);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(result, c.expected) << "type 0x" << std::hex << c.type;
        // Compared whole, so there must be one caption, the text with line feeds alone, and a
        // single line feed at the end.
        EXPECT_EQ(err, "Caption 42: First line\nSecond line\nThird\n");
    }
    EXPECT_EQ(NullBoxesShown(), 0);
}

// The window manager would give the focus back to whichever window had it:
// the main window (the newest) is raised and focused after a box, unless it
// is hidden or minimised, or no box was shown.
TEST_F(Win32WindowCalls, FocusGoesBackToTheMainWindowAfterABox) {
    // Made first, so that main is the newest and therefore the main window. The older one owns the
    // boxes, which shows that the focus goes to the main window and not to the owner.
    HWND older = CreateLikeProgram(100, 100);
    HWND main = CreateLikeProgram(100, 100);
    ASSERT_NE(main, nullptr);
    NullWindow* native = NullWindowOf(main);
    NullAnswerBoxes(IDOK);
    MessageBoxA(older, "text", "hidden", MB_OK);
    EXPECT_EQ(native->focused, 0) << "hidden";
    ShowWindow(main, SW_SHOW);
    // Showing the window may have raised it, so the counts are taken after that and compared as
    // differences.
    int raised = native->raised, focused = native->focused;
    MessageBoxA(older, "text", "shown", MB_OK);
    EXPECT_EQ(native->raised, raised + 1);
    EXPECT_EQ(native->focused, focused + 1);
    EXPECT_EQ(NullWindowOf(older)->focused, 0);
    NullAnswerBoxes(kWin32BoxNotShown);
    // Keeps the fallback text out of the test's own output; what was caught is thrown away.
    testing::internal::CaptureStderr();
    MessageBoxA(nullptr, "text", "no box", MB_OK);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(native->focused, focused + 1) << "no box, no focus to give back";
    NullAnswerBoxes(IDOK);
    // Giving the focus to a minimised window could bring it back up against the user's wish, so
    // the count must stay where it was.
    ShowWindow(main, SW_MINIMIZE);
    MessageBoxA(nullptr, "text", "minimised", MB_OK);
    EXPECT_EQ(native->focused, focused + 1) << "minimised";
    EXPECT_TRUE(DestroyWindow(main));
    EXPECT_TRUE(DestroyWindow(older));
}

TEST(Win32Cursor, ShownWhileTheCountIsNotNegative) {
    // The count starts at 0, which is shown. Two hides need two shows before the cursor is back:
    // -2, -1, 0. The steps end at 0 again, which matters because the count outlives the test.
    const struct {
        BOOL show;
        int count;
        bool shown;
    } steps[] = {{FALSE, -1, false}, {FALSE, -2, false}, {TRUE, -1, false},
                 {TRUE, 0, true},    {TRUE, 1, true},    {FALSE, 0, true}};
    for (const auto& s : steps) {
        EXPECT_EQ(ShowCursor(s.show), s.count);
        EXPECT_EQ(NullCursorShown(), s.shown) << "at count " << s.count;
        // Win32CursorHidden is the core's own answer, and it must agree with what the driver was
        // told.
        EXPECT_EQ(Win32CursorHidden(), !s.shown);
    }
}

// The position is the driver's, and the last one seen is what messages carry.
TEST(Win32Cursor, PositionIsTheDriversAndMessagesCarryTheLastSeen) {
    NullReset();
    POINT p = {-1, -1};
    EXPECT_FALSE(GetCursorPos(nullptr));
    ASSERT_TRUE(SetCursorPos(300, 200));
    ASSERT_TRUE(GetCursorPos(&p));
    EXPECT_EQ((std::vector<LONG>{p.x, p.y}), (std::vector<LONG>{300, 200}));
    // Moves the pointer without an event, as a user's hand would. GetCursorPos has to ask the
    // driver, since the position set before is out of date.
    NullMovePointer(315, 193);
    ASSERT_TRUE(GetCursorPos(&p));
    EXPECT_EQ((std::vector<LONG>{p.x, p.y}), (std::vector<LONG>{315, 193}));
    // A quit has no window and no position of its own, so its pt shows just what the core last
    // saw.
    PostQuitMessage(0);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ((std::vector<LONG>{msg.pt.x, msg.pt.y}), (std::vector<LONG>{315, 193}));
    EXPECT_EQ(Win32LastCursor().x, 315);
}

TEST(Win32Clocks, CountersAreTheDriversAndMillisecondsWrap) {
    LARGE_INTEGER frequency, count;
    // The milliseconds are 2 to the power 32 plus 5. timeGetTime keeps the low 32 bits and gives
    // 5, so callers should compare times by unsigned subtraction.
    NullSetClocks(123456789, 0x100000005ULL);
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    EXPECT_EQ(frequency.QuadPart, 1000000);
    ASSERT_TRUE(QueryPerformanceCounter(&count));
    EXPECT_EQ(count.QuadPart, 123456789);
    EXPECT_EQ(timeGetTime(), 5u) << "a 32-bit count";
    EXPECT_FALSE(QueryPerformanceFrequency(nullptr));
    EXPECT_FALSE(QueryPerformanceCounter(nullptr));
    // This test has no fixture to reset the driver, so it sets the clocks back itself.
    NullSetClocks(0, 0);
}

TEST(Win32Resources, ModuleHandleIsTheProgramsOwn) {
    HMODULE module = GetModuleHandleA(nullptr);
    EXPECT_NE(module, nullptr);
    EXPECT_EQ(GetModuleHandleA(nullptr), module) << "expected the same handle on every call";
    // A library by name gives null, so a program that looks for optional functions in it takes the
    // path without them.
    EXPECT_EQ(GetModuleHandleA("user32.dll"), nullptr) << "expected no other module loaded";
}

// Looks icons and cursors up by number and by owner: a null module means the system's, the
// program's handle its own. The two sets don't mix in either direction.
TEST(Win32Resources, IconAndCursorLookups) {
    HINSTANCE program = GetModuleHandleA(nullptr);
    HICON icon = LoadIconA(program, MAKEINTRESOURCEA(101));
    ASSERT_NE(icon, nullptr) << "expected icon resource 101";
    // The same handle again, so a program may load an icon as often as it likes and compare the
    // results.
    EXPECT_EQ(LoadIconA(program, MAKEINTRESOURCEA(101)), icon);
    // Turns the handle back into its resource number, with 0 for anything that isn't an icon of
    // the program.
    EXPECT_EQ(Win32IconId(icon), 101);
    EXPECT_EQ(Win32IconId(nullptr), 0);
    EXPECT_EQ(LoadIconA(program, MAKEINTRESOURCEA(32517)), nullptr)  // IDI_WINLOGO
        << "the program has no icon 32517";
    EXPECT_EQ(LoadIconA(program, MAKEINTRESOURCEA(102)), nullptr);
    EXPECT_EQ(LoadIconA(nullptr, MAKEINTRESOURCEA(101)), nullptr) << "101 is the program's, not the system's";
    EXPECT_EQ(LoadIconA(program, "ICON101"), nullptr) << "the icon has a number, no name";

    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    EXPECT_NE(arrow, nullptr);
    EXPECT_EQ(LoadCursorA(nullptr, IDC_ARROW), arrow);
    EXPECT_EQ(LoadCursorA(program, IDC_ARROW), nullptr) << "the program has no cursors";
    // The types differ just for the compiler, so a cursor can be passed as an icon by a cast. The
    // lookup has to tell them apart by the handle's value.
    EXPECT_EQ(Win32IconId(reinterpret_cast<HICON>(arrow)), 0) << "a cursor is no icon";
}

}  // namespace
