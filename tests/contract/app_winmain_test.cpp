// WinMain and WindowProc against the fake Win32, the recording Direct3D and
// the fake Scene: the window procedure's table, the start-up question, and the
// main loop's order of drawing, Escape, the F4 switch and the end.
#include <functional>
#include <memory>

#include "tests/contract/app_fixture.h"
#include "tests/support/files.h"

namespace {

// The window procedure, one message at a time, on a window of class "DX".
struct ProcCase {
    // Becomes the test's name as well, so it must be unique and hold letters, digits or
    // underscores.
    const char* name;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    // True gives the test a Scene to receive WM_SIZE. False shows that the procedure copes with
    // g_scene being null, as it is during creation.
    bool withScene;
    BYTE keysBefore;  // every entry of g_keys before the message
    BYTE appActiveBefore;
    LRESULT result;
    // Entries expected to differ from keysBefore, each with its new value. All others must stay as
    // they were, so an empty list means that the message touches no key.
    std::vector<std::pair<int, BYTE>> keyChanges;
    BYTE appActiveAfter;
    bool toDefault;  // handed to DefWindowProcA
    bool quitPosted;
    // Width and height pairs the Scene is expected to be given, in order; empty when none should
    // reach it.
    std::vector<std::pair<int, int>> perspectives;
};

void PrintTo(const ProcCase& c, std::ostream* os) { *os << c.name; }

// Bit 29 of lParam, the context code that Windows sets in key messages while Alt is held.
const LPARAM kAltContext = 1 << 29;

// The odd values test boundaries. Code 0x141 would become 'A' (0x41) if cut to eight bits, so it
// must be ignored, not masked. For WM_ACTIVATE only bits 16 to 31 count: 0x10001 has 1 there and
// stops drawing, while 1 shifted by 32 has 0 there and counts as visible. Size words are unsigned,
// so 0xFFFFFFFF gives 65535 x 65535. The two swallowed system commands are compared whole: with a
// low bit added they go to the default processing.
const ProcCase kProcCases[] = {
    {"KeyDownLetter", WM_KEYDOWN, 'A', 0, false, 0, 1, 0, {{'A', 1}}, 1, false, false, {}},
    {"KeyDownHighestCode", WM_KEYDOWN, 255, 0, false, 0, 1, 0, {{255, 1}}, 1, false, false, {}},
    {"KeyDownCodeAbove255", WM_KEYDOWN, 256, 0, false, 0, 1, 0, {}, 1, false, false, {}},
    {"KeyDownWideCodeNotMasked", WM_KEYDOWN, 0x141, 0, false, 0, 1, 0, {}, 1, false, false, {}},
    {"KeyUpClears", WM_KEYUP, VK_F4, 0, false, 1, 1, 0, {{VK_F4, 0}}, 1, false, false, {}},
    {"KeyUpCodeAbove255", WM_KEYUP, 0x11B, 0, false, 1, 1, 0, {}, 1, false, false, {}},
    {"LeftButtonDown", WM_LBUTTONDOWN, 0, 0, false, 0, 1, 0, {{VK_LBUTTON, 1}}, 1, false, false, {}},
    {"LeftButtonUp", WM_LBUTTONUP, 0, 0, false, 1, 1, 0, {{VK_LBUTTON, 0}}, 1, false, false, {}},
    {"RightButtonDown", WM_RBUTTONDOWN, 0, 0, false, 0, 1, 0, {{VK_RBUTTON, 1}}, 1, false, false, {}},
    {"RightButtonUp", WM_RBUTTONUP, 0, 0, false, 1, 1, 0, {{VK_RBUTTON, 0}}, 1, false, false, {}},
    {"ActivateMinimised", WM_ACTIVATE, 0x10001, 0, false, 0, 1, 0, {}, 0, false, false, {}},
    {"ActivateMinimisedAnyHighWord", WM_ACTIVATE, 0xFFFF0002, 0, false, 0, 1, 0, {}, 0, false, false, {}},
    {"ActivateRestored", WM_ACTIVATE, WA_ACTIVE, 0, false, 0, 0, 0, {}, 1, false, false, {}},
    {"DeactivatedButVisibleKeepsDrawing", WM_ACTIVATE, WA_INACTIVE, 0, false, 0, 0, 0, {}, 1, false, false, {}},
    {"ActivateBitsAboveHighWordIgnored",
     WM_ACTIVATE,
     static_cast<WPARAM>(1) << 32,
     0,
     false,
     0,
     0,
     0,
     {},
     1,
     false,
     false,
     {}},
    {"CloseAsksToQuit", WM_CLOSE, 0, 0, false, 0, 1, 0, {}, 1, false, true, {}},
    {"ScreenSaverSwallowed", WM_SYSCOMMAND, SC_SCREENSAVE, 0, false, 0, 1, 0, {}, 1, false, false, {}},
    {"MonitorPowerSwallowed", WM_SYSCOMMAND, SC_MONITORPOWER, 2, false, 0, 1, 0, {}, 1, false, false, {}},
    {"ScreenSaverLowBitsPassOn", WM_SYSCOMMAND, SC_SCREENSAVE | 1, 0, false, 0, 1, 0, {}, 1, true, false, {}},
    {"MonitorPowerLowBitsPassOn", WM_SYSCOMMAND, SC_MONITORPOWER | 2, 0, false, 0, 1, 0, {}, 1, true, false, {}},
    {"OtherSysCommandPassesOn", WM_SYSCOMMAND, SC_MINIMIZE, 0, false, 0, 1, 0, {}, 1, true, false, {}},
    {"SizeWithScene", WM_SIZE, SIZE_RESTORED, (480 << 16) | 640, true, 0, 1, 0, {}, 1, false, false, {{640, 480}}},
    {"SizeWordsUnsigned",
     WM_SIZE,
     SIZE_RESTORED,
     static_cast<LPARAM>(0xFFFFFFFFu),
     true,
     0,
     1,
     0,
     {},
     1,
     false,
     false,
     {{65535, 65535}}},
    {"SizeMinimisedZero", WM_SIZE, SIZE_MINIMIZED, 0, true, 0, 1, 0, {}, 1, false, false, {{0, 0}}},
    {"SizeWithoutScene", WM_SIZE, SIZE_RESTORED, (480 << 16) | 640, false, 0, 1, 0, {}, 1, false, false, {}},
    {"SysKeySetsNoEntry", WM_SYSKEYDOWN, 'A', kAltContext, false, 0, 1, 0, {}, 1, true, false, {}},
    {"F10SetsNoEntry", WM_SYSKEYDOWN, VK_F10, 0, false, 0, 1, 0, {}, 1, true, false, {}},
    {"SysKeyUpClearsNoEntry", WM_SYSKEYUP, 'A', kAltContext, false, 1, 1, 0, {}, 1, true, false, {}},
    // Alt+F4: the default processing closes the window like the close box.
    {"AltF4Closes", WM_SYSKEYDOWN, VK_F4, kAltContext, false, 0, 1, 0, {}, 1, true, true, {}},
    {"MouseWheelDefault", WM_MOUSEWHEEL, 0x00780000, 0, false, 0, 1, 0, {}, 1, true, false, {}},
    {"DestroyDefaultNoQuit", WM_DESTROY, 0, 0, false, 0, 1, 0, {}, 1, true, false, {}},
    {"CharDefault", WM_CHAR, 'a', 0, false, 0, 1, 0, {}, 1, true, false, {}},
    // The default processing's result comes back unchanged (HTCLIENT here).
    {"DefaultResultReturned", 0x0084, 0, 0, false, 0, 1, 1, {}, 1, true, false, {}},
};

// Makes a bare window without CreateDisplay, so no Direct3D object or Scene exists unless the row
// asks for one.
class WindowProcTable : public ShellTest, public ::testing::WithParamInterface<ProcCase> {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        WNDCLASSEXA wc = {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = WindowProc;
        wc.hInstance = g_hinstance;
        wc.lpszClassName = "DX";
        // A window can be created only from a registered class, so without this the call below
        // would have nothing to build on.
        ASSERT_NE(RegisterClassExA(&wc), 0);
        window_ = CreateWindowExA(0, "DX", "Korvalen", WS_OVERLAPPEDWINDOW, 0, 0, 816, 639, nullptr, nullptr,
                                  g_hinstance, nullptr);
        ASSERT_NE(window_, nullptr);
        g_fake.calls.clear();
    }
    HWND window_ = nullptr;
};

TEST_P(WindowProcTable, StateAndResult) {
    const ProcCase& c = GetParam();
    // Stored in the global, which makes ShellTest::TearDown its owner; the test body need not
    // delete it.
    if (c.withScene) g_scene = new Scene();
    BYTE expectedKeys[256];
    // Fills the real table and the expected copy alike; the row's changes are then applied to the
    // copy alone. Starting key-up rows from 1 makes a wrongly cleared entry visible.
    for (int i = 0; i < 256; i++) g_keys.key[i] = expectedKeys[i] = c.keysBefore;
    for (const auto& change : c.keyChanges) expectedKeys[change.first] = change.second;
    // Set after the window was made, since activation messages during creation may change it.
    g_appActive = c.appActiveBefore;
    // Cleared again because building the Scene writes to the log, and the check below looks at the
    // very first entry.
    g_fake.calls.clear();

    // Called directly, not through the queue, so the return value can be compared as well.
    LRESULT result = WindowProc(window_, c.message, c.wParam, c.lParam);

    EXPECT_EQ(result, c.result);
    for (int i = 0; i < 256; i++)
        EXPECT_EQ(g_keys.key[i], expectedKeys[i])
            << "key entry " << i << ": expected " << int(expectedKeys[i]) << ", got " << int(g_keys.key[i]);
    EXPECT_EQ(g_appActive, c.appActiveAfter);
    char defaultCall[64];
    std::snprintf(defaultCall, sizeof defaultCall, "DefWindowProcA 0x%04x %llu", c.message,
                  static_cast<unsigned long long>(c.wParam));
    // Message and wParam must arrive unchanged. For the CharDefault row the entry is
    // "DefWindowProcA 0x0102 97".
    bool defaulted = !g_fake.calls.empty() && g_fake.calls[0] == defaultCall;
    EXPECT_EQ(defaulted, c.toDefault) << "expected " << (c.toDefault ? "" : "no ") << defaultCall << "; calls:\n"
                                      << Joined(g_fake.calls);
    // For Alt+F4 the quit comes indirectly: the default processing turns the key into a close
    // request, and the procedure answers that by posting the quit.
    EXPECT_EQ(CountCalls("PostQuitMessage 0"), c.quitPosted ? 1 : 0);
    EXPECT_EQ(CountCalls("DestroyWindow"), 0) << "closing leaves the window to DestroyDisplay";
    EXPECT_EQ(g_fakeScene.perspectives, c.perspectives);
}

INSTANTIATE_TEST_SUITE_P(Shell, WindowProcTable, ::testing::ValuesIn(kProcCases),
                         [](const ::testing::TestParamInfo<ProcCase>& info) { return std::string(info.param.name); });

// WinMain in a temporary working directory, with input scripted per turn:
// the script runs each time the loop finds the queue empty, just before the
// turn's frame.
std::function<void(int turn)> s_script;
// Counted when the queue runs empty, so messages pushed in turn n are handled at the start of turn
// n + 1, before frame n + 1.
int s_turns = 0;
// The turn number of each frame drawn. A gap shows a turn without a frame, a repeated number two
// frames in one turn.
std::vector<int> s_renderTurns;
const int kTurnLimit = 200;

// Hooked into the fake's message queue. The count rises before the script runs, so scripts see
// turns numbered from 1.
void OnQueueEmpty() {
    s_turns++;
    if (s_turns == kTurnLimit) {
        ADD_FAILURE() << "the loop did not end within " << kTurnLimit << " turns";
        // Ends the loop by the normal route, so that a loop which fails to stop is reported as a
        // failure and does not hang the test run.
        PushMessage(WM_CLOSE, 0, 0);
        return;
    }
    if (s_script) s_script(s_turns);
}

void OnRender() { s_renderTurns.push_back(s_turns); }

// Runs the real WinMain against the fakes. A test sets s_script, calls Run, which returns after
// the loop has ended, and then reads the logs and s_renderTurns.
class MainLoop : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        dir_.reset(new TempWorkDir("korvalen-app"));
        // These variables belong to the file, not to the fixture, and would otherwise carry over
        // from the previous test.
        s_script = nullptr;
        s_turns = 0;
        s_renderTurns.clear();
        // Installed after the base SetUp, because that resets the fakes and would remove the
        // hooks.
        g_fake.onQueueEmpty = OnQueueEmpty;
        g_fakeScene.onRender = OnRender;
        // Undoes the value set by ShellTest, so that a correct instance later on must have come
        // from WinMain.
        g_hinstance = nullptr;
    }
    void TearDown() override {
        s_script = nullptr;
        // The base cleans up the globals while the temporary directory still exists; only then is
        // the directory given up.
        ShellTest::TearDown();
        dir_.reset();
    }
    // The default settings choose a window and so avoid the start-up question. Null writes no
    // settings file, which makes WinMain ask.
    int Run(const char* settings = "fullscreen=n\n") {
        if (settings) dir_->WriteText("data/init.txt", settings);
        // WinMain takes a pointer to writable characters, so a string literal cannot be passed
        // directly.
        char commandLine[] = "";
        return WinMain(GetModuleHandleA(nullptr), nullptr, commandLine, SW_SHOWNORMAL);
    }
    void ExpectAllTornDown() {
        EXPECT_EQ(g_scene, nullptr);
        // Compared with each other, not with a fixed number, because each F4 switch adds another
        // Scene.
        EXPECT_EQ(g_fakeScene.destroyed, g_fakeScene.constructed);
        EXPECT_EQ(g_device, nullptr);
        EXPECT_EQ(g_d3d, nullptr);
        EXPECT_EQ(g_hwnd, nullptr);
        EXPECT_EQ(g_fakeD3d.alive, 0);
        EXPECT_EQ(g_fake.window, nullptr);
        EXPECT_FALSE(g_fake.classRegistered);
    }
    std::unique_ptr<TempWorkDir> dir_;
};

TEST_F(MainLoop, CloseEndsWithExitCodeZero) {
    // The close is queued in turn 3 and frame 3 is still drawn. The next drain takes it, the quit
    // message follows, and the loop ends without a fourth frame.
    s_script = [](int turn) {
        if (turn == 2) PushMessage(WM_KEYDOWN, 'A', 0);
        if (turn == 3) PushMessage(WM_CLOSE, 0, 0);
    };
    EXPECT_EQ(Run(), 0) << "expected the quit message's code";
    EXPECT_EQ(s_renderTurns, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(g_keys.key[int{'A'}], 1) << "the key message was dispatched to the window procedure";
    ExpectAllTornDown();
    EXPECT_EQ(g_fake.registeredClass.hInstance, GetModuleHandleA(nullptr)) << "WinMain stores its instance";
    // The Scene goes before the display, and only DestroyDisplay destroys the window.
    int quit = FindCall("PostQuitMessage 0");
    // Searched from the quit onwards, so what is found is the Scene's end after the loop.
    int sceneGone = FindCall("~Scene", quit);
    int windowGone = FindCall("DestroyWindow");
    EXPECT_GT(quit, 0);
    EXPECT_GT(sceneGone, quit);
    EXPECT_GT(windowGone, sceneGone);
    EXPECT_EQ(CountCalls("DestroyWindow"), 1);
    EXPECT_TRUE(g_fake.boxes.empty());
}

TEST_F(MainLoop, QuitCodeIsExitCode) {
    s_script = [](int turn) {
        // Posted directly, without a close message, so the 7 can reach the exit code only by way
        // of the quit message.
        if (turn == 2) PostQuitMessage(7);
    };
    EXPECT_EQ(Run(), 7);
    EXPECT_EQ(s_renderTurns, (std::vector<int>{1, 2}));
    ExpectAllTornDown();
}

// Escape ends the loop without a quit message, so the exit code is whatever wParam was taken last:
// here 'A', 65, from the release queued after Escape. Both messages are drained before frame 3,
// and the loop ends after that frame.
TEST_F(MainLoop, EscapeExitCodeIsLastMessagesWParam) {
    s_script = [](int turn) {
        if (turn == 2) {
            PushMessage(WM_KEYDOWN, VK_ESCAPE, 0);
            PushMessage(WM_KEYUP, 'A', 0);
        }
    };
    EXPECT_EQ(Run(), 'A') << "expected the wParam of the last message taken";
    EXPECT_EQ(s_renderTurns, (std::vector<int>{1, 2, 3})) << "Escape ends the loop after the frame of its turn";
    ExpectAllTornDown();
}

TEST_F(MainLoop, EscapeWithoutAnyMessageExitsWithZero) {
    s_script = [](int turn) {
        // Written straight into the table, so no message is ever taken and the exit code stays at
        // its initial 0.
        if (turn == 1) g_keys.key[VK_ESCAPE] = 1;
    };
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(s_renderTurns, (std::vector<int>{1}));
    EXPECT_EQ(CountCalls("DispatchMessageA"), 0);
    ExpectAllTornDown();
}

TEST_F(MainLoop, WaitingMessagesAllHandledBeforeNextFrame) {
    s_script = [](int turn) {
        if (turn == 1)
            for (int i = 0; i < 5; i++) PushMessage(WM_KEYDOWN, '1' + i, 0);
        if (turn == 2) {
            // The script runs again only once the queue is empty. If the loop took one message per
            // frame, some of these five entries would still be 0 here or the frames below would
            // number more than three.
            for (int i = 0; i < 5; i++) EXPECT_EQ(g_keys.key['1' + i], 1) << "key " << char('1' + i);
            PushMessage(WM_KEYDOWN, VK_ESCAPE, 0);
        }
    };
    EXPECT_EQ(Run(), VK_ESCAPE);
    EXPECT_EQ(s_renderTurns, (std::vector<int>{1, 2, 3}));
    // Five digit keys and one Escape make 6; 0x0100 is WM_KEYDOWN.
    EXPECT_EQ(CountCalls("TranslateMessage"), 6);
    EXPECT_EQ(CountCalls("DispatchMessageA 0x0100"), 6);
}

// The key queued in turn 2 is seen by frame 3, and the switch follows that frame. Turn 4 thus runs
// on the second display, and the press of turn 5 switches back after frame 6.
TEST_F(MainLoop, F4SwitchesOncePerKeyDown) {
    static std::vector<std::string> afterFirstSwitch;
    afterFirstSwitch.clear();
    s_script = [](int turn) {
        if (turn == 2) {
            PushMessage(WM_KEYDOWN, VK_F4, 0);
            PushMessage(WM_KEYDOWN, 'W', 0);
            // The settings are not read again on a switch.
            FILE* file = std::fopen("data/init.txt", "wb");
            // A width of 640 would show up in the next SetRect if the file were read again. The
            // three calls with 800 x 600 checked below show that it is not.
            std::fputs("width=640\nfullscreen=n\n", file);
            std::fclose(file);
        }
        if (turn == 4) {
            // If the entry stayed set, the next frame would switch back again without a new press.
            EXPECT_EQ(g_keys.key[VK_F4], 0) << "expected the F4 entry cleared by the switch";
            EXPECT_EQ(g_keys.key[int{'W'}], 1) << "other entries carry over";
            EXPECT_EQ(g_fakeScene.constructed, 2);
        }
        if (turn == 5) PushMessage(WM_KEYDOWN, VK_F4, 0);  // a fresh press or an auto-repeat
        if (turn == 7) PushMessage(WM_CLOSE, 0, 0);
    };
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(s_renderTurns, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    ASSERT_EQ(g_fakeScene.builds.size(), 3u);
    EXPECT_FALSE(g_fakeScene.builds[0].fullscreen);
    EXPECT_TRUE(g_fakeScene.builds[1].fullscreen);
    EXPECT_FALSE(g_fakeScene.builds[2].fullscreen);
    for (const FakeSceneSnapshot& build : g_fakeScene.builds) EXPECT_EQ(build.scene, nullptr);
    EXPECT_EQ(g_fakeD3d.sdkVersions.size(), 3u);
    EXPECT_EQ(CountCalls("SetRect 0 0 800 600"), 3);
    EXPECT_FALSE(g_config.fullscreen);
    ExpectAllTornDown();

    // One switch: the old Scene, the old display, then a whole new display in the other mode.
    int firstRender3 = -1;
    // Finds the log position of the third frame, the one after which the first switch takes place.
    for (int i = 0, renders = 0; i < static_cast<int>(g_fake.calls.size()); i++)
        if (g_fake.calls[i] == "Render" && ++renders == 3) firstRender3 = i;
    ASSERT_GE(firstRender3, 0);
    std::vector<std::string> switchCalls;
    // Collects the calls from that frame to the next poll of the queue. Everything a switch does
    // must therefore happen within one turn.
    for (size_t i = firstRender3 + 1; i < g_fake.calls.size() && g_fake.calls[i] != "PeekMessageA"; i++)
        if (g_fake.calls[i].rfind("DefWindowProcA", 0) != 0) switchCalls.push_back(g_fake.calls[i]);
    const std::vector<std::string> expected = {"~Scene",
                                               "DestroyWindow",
                                               "UnregisterClassA DX",
                                               "LoadIconA module 32517",
                                               "LoadCursorA null 32512",
                                               "LoadIconA module 101",
                                               "RegisterClassExA DX",
                                               "SetRect 0 0 800 600",
                                               "AdjustWindowRect 0xcf0000 0",
                                               "CreateWindowExA DX Korvalen",
                                               "SetWindowLongA -16 0x90080000",
                                               "ShowWindow 5",
                                               "SetForegroundWindow",
                                               "SetFocus",
                                               "Scene"};
    EXPECT_EQ(switchCalls, expected) << "got:\n" << Joined(switchCalls);
}

// Key messages as the loop finds them: a batch is queued in one turn and
// handled in the next turn's drain, before that turn's frame.
struct KeyMessage {
    // Also used for mouse buttons, whose table entry is chosen by the message itself, so their
    // wParam is left at 0.
    UINT message;
    WPARAM wParam;
};

struct TapCase {
    const char* name;
    int entry;                                   // the g_keys entry watched
    std::vector<std::vector<KeyMessage>> turns;  // turns[i] queued in turn i + 1
    std::vector<int> seen;                       // the entry in the frames of turns 2, 3, ...
};

void PrintTo(const TapCase& c, std::ostream* os) { *os << c.name; }

// Shared building blocks, so that the batches in the table read as sequences of presses and
// releases.
const KeyMessage kHDown{WM_KEYDOWN, 'H'}, kHUp{WM_KEYUP, 'H'};
const KeyMessage kCtrlDown{WM_KEYDOWN, VK_CONTROL}, kCtrlUp{WM_KEYUP, VK_CONTROL};
const KeyMessage kLDown{WM_KEYDOWN, 'L'}, kLUp{WM_KEYUP, 'L'};

// The first row traced: H goes down and up in turn 1, frame 2 must see 1, frames 3 and 4 see 0. A
// release is held back if its press has not been in a frame yet. The rows with Ctrl extend this: a
// release queued after a tap waits for the same frame (1, 1, 0), one queued before it does not (1,
// 0, 0). In RepeatAndReleaseOfAHeldKeyInOneTurn frame 2 has already seen the key, so the release
// takes effect at once.
const TapCase kTapCases[] = {
    // A press released before the frame that follows it still counts as held in that frame.
    {"TapInOneTurnReachesOneFrame", 'H', {{kHDown, kHUp}}, {1, 0, 0}},
    {"TwoTapsInOneTurnReachOneFrame", 'H', {{kHDown, kHUp, kHDown, kHUp}}, {1, 0}},
    {"LeftButtonTap", VK_LBUTTON, {{{WM_LBUTTONDOWN, 0}, {WM_LBUTTONUP, 0}}}, {1, 0}},
    {"RightButtonTap", VK_RBUTTON, {{{WM_RBUTTONDOWN, 0}, {WM_RBUTTONUP, 0}}}, {1, 0}},
    {"TapThenPressAgainStaysHeld", 'H', {{kHDown, kHUp, kHDown}, {}, {kHUp}}, {1, 1, 0, 0}},
    // Ctrl held, then L tapped and Ctrl let go in one turn: the frame sees Ctrl+L.
    {"KeyHeldAtATapStaysForItsFrame", VK_CONTROL, {{kCtrlDown}, {kLDown, kLUp, kCtrlUp}}, {1, 1, 0}},
    {"KeyReleasedBeforeATapDoesNot", VK_CONTROL, {{kCtrlDown}, {kCtrlUp, kLDown, kLUp}}, {1, 0, 0}},
    // A key held across frames behaves as it always did.
    {"HeldAcrossFrames", 'H', {{kHDown}, {}, {kHUp}}, {1, 1, 0, 0}},
    {"RepeatAndReleaseOfAHeldKeyInOneTurn", 'H', {{kHDown}, {kHDown, kHUp}}, {1, 0, 0}},
    {"ReleaseWithoutPress", 'H', {{kHUp}}, {0, 0}},
};

// The render hook is a plain function without arguments, so the current row is handed to it
// through this pointer.
const TapCase* s_tap = nullptr;
std::vector<int> s_seen;

void RecordTapEntry() { s_seen.push_back(g_keys.key[s_tap->entry]); }

class KeyTaps : public MainLoop, public ::testing::WithParamInterface<TapCase> {};

TEST_P(KeyTaps, EveryPressReachesAFrame) {
    s_tap = &GetParam();
    s_seen.clear();
    // Takes the place of OnRender, so s_renderTurns stays empty in these tests and s_seen has one
    // entry per frame instead.
    g_fakeScene.onRender = RecordTapEntry;
    // The list seen starts at turn 2, so three values end at turn 4. The close is queued in that
    // turn, whose frame is still drawn, which gives 3 + 1 = 4 recorded frames.
    const int lastTurn = 1 + static_cast<int>(s_tap->seen.size());
    s_script = [lastTurn](int turn) {
        // Turns count from 1 and the batches from 0. After the last batch the script queues
        // nothing until the close.
        if (turn <= static_cast<int>(s_tap->turns.size()))
            for (const KeyMessage& m : s_tap->turns[turn - 1]) PushMessage(m.message, m.wParam, 0);
        if (turn == lastTurn) PushMessage(WM_CLOSE, 0, 0);
    };
    EXPECT_EQ(Run(), 0);
    // Checked first, because the lines below read element 0 and step past it.
    ASSERT_EQ(s_seen.size(), s_tap->seen.size() + 1);
    EXPECT_EQ(s_seen[0], 0) << "the first frame comes before any message";
    EXPECT_EQ(std::vector<int>(s_seen.begin() + 1, s_seen.end()), s_tap->seen);
}

INSTANTIATE_TEST_SUITE_P(Shell, KeyTaps, ::testing::ValuesIn(kTapCases),
                         [](const ::testing::TestParamInfo<TapCase>& info) { return std::string(info.param.name); });

// If the release took effect before the frame, Escape would go unseen and the loop would run on to
// kTurnLimit.
TEST_F(MainLoop, EscapeTappedInOneTurnEndsTheLoop) {
    s_script = [](int turn) {
        if (turn == 2) {
            PushMessage(WM_KEYDOWN, VK_ESCAPE, 0);
            PushMessage(WM_KEYUP, VK_ESCAPE, 0);
        }
    };
    EXPECT_EQ(Run(), VK_ESCAPE) << "expected the wParam of the release, the last message taken";
    EXPECT_EQ(s_renderTurns, (std::vector<int>{1, 2, 3})) << "Escape ends the loop after the frame of its turn";
    ExpectAllTornDown();
}

TEST_F(MainLoop, F4TappedInOneTurnSwitchesOnce) {
    s_script = [](int turn) {
        // Frames 3 and 6 see these taps, and each is followed by a switch: to fullscreen and then
        // back to the window.
        if (turn == 2 || turn == 5) {
            PushMessage(WM_KEYDOWN, VK_F4, 0);
            PushMessage(WM_KEYUP, VK_F4, 0);
        }
        if (turn == 4) {
            EXPECT_EQ(g_keys.key[VK_F4], 0) << "the tap is over after its switch";
        }
        if (turn == 7) PushMessage(WM_CLOSE, 0, 0);
    };
    EXPECT_EQ(Run(), 0);
    ASSERT_EQ(g_fakeScene.builds.size(), 3u) << "one switch a tap";
    EXPECT_TRUE(g_fakeScene.builds[1].fullscreen);
    EXPECT_FALSE(g_fakeScene.builds[2].fullscreen);
    ExpectAllTornDown();
}

// The first construction belongs to the start of the program, the second to the rebuild after F4;
// Escape is cleared in the latter alone.
void ClearEscapeInSecondBuild(Scene*) {
    if (g_fakeScene.constructed == 2) g_keys.key[VK_ESCAPE] = 0;
}

TEST_F(MainLoop, EscapeAndF4InOneTurnSwitchThenEnd) {
    // Escape is noted before the switch: clearing it during the rebuild changes nothing.
    g_fakeScene.onConstruct = ClearEscapeInSecondBuild;
    s_script = [](int turn) {
        if (turn == 2) {
            // Both entries are set directly, so frame 2 of the same turn is the one that meets
            // them, and no message gives the exit code a value.
            g_keys.key[VK_ESCAPE] = 1;
            g_keys.key[VK_F4] = 1;
        }
    };
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(s_turns, 2) << "expected the loop to end in the turn of the switch";
    EXPECT_EQ(s_renderTurns, (std::vector<int>{1, 2}));
    ASSERT_EQ(g_fakeScene.builds.size(), 2u);
    EXPECT_TRUE(g_fakeScene.builds[1].fullscreen);
    // One for the display given up by the switch, one for the rebuilt display at the end of the
    // program.
    EXPECT_EQ(CountCalls("DestroyWindow"), 2);
    ExpectAllTornDown();
}

TEST_F(MainLoop, MinimisedDrawsNoFrames) {
    s_script = [](int turn) {
        if (turn == 2) ShowWindow(g_hwnd, SW_MINIMIZE);
        if (turn == 5) ShowWindow(g_hwnd, SW_RESTORE);
        if (turn == 6) PushMessage(WM_CLOSE, 0, 0);
    };
    EXPECT_EQ(Run(), 0);
    // Turn 2 minimises before its frame, so frames 2, 3 and 4 are missing. Turn 5 restores the
    // window, also before its frame, and drawing resumes there.
    EXPECT_EQ(s_renderTurns, (std::vector<int>{1, 5, 6})) << "the loop polls on without drawing while minimised";
    // Minimising reports a size of 0 x 0, which is passed to the Scene like any other; restoring
    // brings back the full client size.
    EXPECT_EQ(g_fakeScene.perspectives, (std::vector<std::pair<int, int>>{{0, 0}, {800, 600}}));
}

TEST_F(MainLoop, FailedRebuildEndsAtOnce) {
    s_script = [](int turn) {
        if (turn == 2) {
            // Set in turn 2, when the first window already exists, so the fault strikes the
            // rebuild.
            g_fake.failCreateWindow = true;
            g_keys.key[VK_F4] = 1;
        }
    };
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(s_turns, 2);
    ASSERT_EQ(g_fake.boxes.size(), 1u);
    EXPECT_EQ(g_fake.boxes[0].text, "Window Creation Error.");
    EXPECT_EQ(g_fake.calls.back(), "MessageBoxA ERROR") << "expected nothing after the message";
    EXPECT_EQ(CountCalls("UnregisterClassA"), 2) << "the switch's teardown and the failure's, no third";
    ExpectAllTornDown();
}

TEST_F(MainLoop, FailedStartReturnsZeroWithoutLoop) {
    g_fakeD3d.failCreate = true;
    EXPECT_EQ(Run(), 0);
    // The queue must not be polled at all when the first display could not be made.
    EXPECT_EQ(CountCalls("PeekMessageA"), 0);
    ASSERT_EQ(g_fake.boxes.size(), 1u);
    EXPECT_EQ(g_fake.boxes[0].caption, "Error");
}

// The start-up question: when it is asked, in which language, and what the answer does.
struct QuestionCase {
    const char* name;
    const char* settings;  // null: no settings file
    // Queued as the reply even in rows that expect no question. There it contradicts the setting,
    // so a box shown by mistake could change the mode.
    int answer;
    bool asked;
    bool english;
    // The mode in which the Scene must find the configuration once the question, if any, has been
    // answered.
    bool fullscreen;
};

void PrintTo(const QuestionCase& c, std::ostream* os) { *os << c.name; }

// IDNO alone chooses the window; IDCANCEL gives fullscreen just as IDYES does. With two fullscreen
// lines the later one counts, so N followed by M still asks. The language is taken from the whole
// file before the question is put, hence the row with language=1 on the last line.
const QuestionCase kQuestionCases[] = {
    {"NoFileNoGivesWindow", nullptr, IDNO, true, true, false},
    {"NoFileYesGivesFullscreen", nullptr, IDYES, true, true, true},
    {"NoFileOtherAnswerGivesFullscreen", nullptr, IDCANCEL, true, true, true},
    {"AskAfterNoYesGivesFullscreen", "fullscreen=N\nfullscreen=M\n", IDYES, true, true, true},
    {"SlovakQuestion", "language=1\nfullscreen=m\n", IDNO, true, false, false},
    {"LanguageLaterInFileStillCounts", "fullscreen=m\nlanguage=1\n", IDYES, true, false, true},
    {"NoQuestionForWindow", "fullscreen=n\n", IDYES, false, true, false},
    {"NoQuestionForFullscreen", "fullscreen=y\nlanguage=1\n", IDNO, false, false, true},
};

class StartupQuestion : public MainLoop, public ::testing::WithParamInterface<QuestionCase> {};

TEST_P(StartupQuestion, AskedAndAnswered) {
    const QuestionCase& c = GetParam();
    g_fake.boxAnswers.push_back(c.answer);
    // Ends the loop after its first frame, since only the start is of interest here.
    s_script = [](int) { g_keys.key[VK_ESCAPE] = 1; };
    EXPECT_EQ(Run(c.settings), 0);
    if (c.asked) {
        ASSERT_EQ(g_fake.boxes.size(), 1u);
        const FakeMessageBox& box = g_fake.boxes[0];
        EXPECT_EQ(box.owner, nullptr);
        // MB_YESNO is 4 and MB_ICONQUESTION 0x20.
        EXPECT_EQ(box.type, 0x24u) << "expected MB_YESNO | MB_ICONQUESTION";
        EXPECT_EQ(box.caption, c.english ? "Start FullScreen?" : "Nastavenie obrazovky (pocas behu pomocou F4)");
        EXPECT_EQ(box.text, c.english ? "Would You Like To Run In Fullscreen Mode?" : "Cela obrazovka?");
        EXPECT_LT(FindCall("MessageBoxA"), FindCall("LoadIconA")) << "expected the question before the display";
    } else {
        EXPECT_TRUE(g_fake.boxes.empty()) << "expected no question";
    }
    ASSERT_EQ(g_fakeScene.builds.size(), 1u);
    EXPECT_EQ(g_fakeScene.builds[0].fullscreen, c.fullscreen);
    // This style is applied in fullscreen creation alone, so the count confirms that the chosen
    // mode reached the window and not just the configuration.
    EXPECT_EQ(CountCalls("SetWindowLongA -16 0x90080000"), c.fullscreen ? 1 : 0);
    ExpectAllTornDown();
}

INSTANTIATE_TEST_SUITE_P(Shell, StartupQuestion, ::testing::ValuesIn(kQuestionCases),
                         [](const ::testing::TestParamInfo<QuestionCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
