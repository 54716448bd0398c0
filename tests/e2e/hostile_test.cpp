// Hostile sizes, signals and no display: settings near INT_MAX or beyond what
// the device takes, a window manager's resize to 32767 x 32767, SIGTERM,
// SIGINT, SIGHUP and SIGKILL at the question box and while running, a start
// without any display, and one without a usable OpenGL driver.
#include <gtest/gtest.h>
#include <signal.h>

#include <dirent.h>

#include <fstream>
#include <sstream>

#include "tests/e2e/korvalen_fixture.h"

namespace e2e {
namespace {

const char kQuestion[] = "Start FullScreen?";
// The largest client area of a window on the 1280 x 1024 desktop: its width,
// and its height less the Win32 layer's 23-pixel caption.
const int kLargestWidth = XServer::kScreenWidth, kLargestHeight = XServer::kScreenHeight - 23;

class HostileTest : public KorvalenTest {
protected:
    // Ids of the processes in the program's process group (itself and what it forked).
    std::vector<pid_t> GroupProcesses(pid_t group) const {
        std::vector<pid_t> found;
        DIR* proc = opendir("/proc");
        if (!proc) return found;
        while (dirent* e = readdir(proc)) {
            pid_t pid = (pid_t)std::atoi(e->d_name);
            if (pid <= 0) continue;
            std::ifstream in(std::string("/proc/") + e->d_name + "/stat");
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            size_t close = text.rfind(')');
            if (close == std::string::npos) continue;
            std::istringstream fields(text.substr(close + 2));
            std::string state;
            long parent = 0, pgrp = 0;
            fields >> state >> parent >> pgrp;
            if (pgrp == group && state != "Z") found.push_back(pid);
        }
        closedir(proc);
        return found;
    }

    bool WaitGroupGone(pid_t group, int timeoutMs) const {
        long long deadline = NowMs() + timeoutMs;
        while (!GroupProcesses(group).empty()) {
            if (NowMs() >= deadline) return false;
            SleepMs(20);
        }
        return true;
    }

    // Waits for the error box of that caption with the display already torn
    // down, answers it, and expects the program to end with exit code 0.
    void ExpectErrorBoxThenExitZero(const std::string& caption) {
        unsigned long box = x_.WaitWindow(caption, 15000);
        ASSERT_NE(box, 0u) << "no box \"" << caption << "\" appeared";
        EXPECT_TRUE(x_.FindWindows("Korvalen").empty()) << "the display is torn down before the message";
        x_.KeyToActive(box, "Return");
        int code = -1;
        ASSERT_TRUE(WaitExit(5000, &code)) << "still running 5 s after the box was dismissed";
        EXPECT_EQ(code, 0);
    }

    void CloseAndExpectExitZero() {
        ASSERT_EQ(x_.Tool({"wmctrl", "-c", "Korvalen"}).status, 0);
        int code = -1;
        ASSERT_TRUE(WaitExit(10000, &code)) << "still running 10 s after the close request";
        EXPECT_EQ(code, 0);
    }

    // The client width and height of the main window, once it is viewable.
    WindowGeometry MainGeometry() {
        window_ = WaitMainWindow();
        WindowGeometry g;
        long long deadline = NowMs() + 5000;
        do {
            g = x_.Geometry(window_);
            if (g.viewable) break;
            SleepMs(25);
        } while (NowMs() < deadline);
        return g;
    }
};

class HugeResizeTest : public HostileTest, public ::testing::WithParamInterface<bool> {
protected:
    HugeResizeTest() { xOptions_.windowManager = GetParam(); }
};

// Resized to 32767 x 32767 (openbox keeps to the largest size the program
// gives it; a bare X session applies the request as it is, and the program
// sizes the window back): the window is no larger than the desktop allows, the
// program keeps drawing, and a tap of Escape ends it within a second.
TEST_P(HugeResizeTest, WindowIsHeldToTheDesktopAndEscapeStillEnds) {
    ASSERT_NO_FATAL_FAILURE(StartWindowed());
    ASSERT_EQ(x_.Tool({"xdotool", "windowsize", WindowId(window_), "32767", "32767"}).status, 0);
    // Long enough for several frames presented at the new size.
    SleepMs(2000);
    ASSERT_TRUE(Running()) << "the program ended after the resize";
    WindowGeometry g = x_.Geometry(window_);
    EXPECT_EQ((std::vector<int>{g.width, g.height}), (std::vector<int>{kLargestWidth, kLargestHeight}));
    Tap("Escape");
    int code = -1;
    ASSERT_TRUE(WaitExit(1000, &code)) << "still running 1 s after Escape";
    EXPECT_EQ(code, 27) << "the wParam of the last message, Escape's VK_ESCAPE";
}

INSTANTIATE_TEST_SUITE_P(WindowManager, HugeResizeTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Openbox" : "BareSession");
                         });

TEST_F(HostileTest, WidthOfIntMaxGivesTheLargestWindow) {
    WriteSettings("fullscreen=n\nwidth=2147483647\n");
    StartProgram();
    WindowGeometry g = MainGeometry();
    ASSERT_TRUE(g.viewable) << "no main window";
    EXPECT_EQ(g.width, kLargestWidth);
    EXPECT_EQ(g.height, kClientHeight);
    SleepMs(500);
    ASSERT_TRUE(Running());
    CloseAndExpectExitZero();
}

struct RefusedCase {
    const char* name;
    const char* settings;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class DeviceRefusesTest : public HostileTest, public ::testing::WithParamInterface<RefusedCase> {};

// The window is made; Direct3D refuses the device: message 5, whose English
// caption is "Error" (message 3, the window's, has "ERROR").
TEST_P(DeviceRefusesTest, EndsWithMessageFive) {
    WriteSettings(GetParam().settings);
    StartProgram();
    ExpectErrorBoxThenExitZero("Error");
    EXPECT_TRUE(x_.FindWindows("ERROR").empty()) << "a box \"ERROR\" (another message) was shown";
}

INSTANTIATE_TEST_SUITE_P(
    Settings, DeviceRefusesTest,
    ::testing::Values(RefusedCase{"FullScreen100000", "fullscreen=y\nwidth=100000\nheight=100000\n"},
                      RefusedCase{"FullScreenWidthIntMax", "fullscreen=y\nwidth=2147483647\n"},
                      RefusedCase{"MultisampleMinusOne", "fullscreen=n\nmultisample=-1\n"}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

struct SignalCase {
    const char* name;
    int signal;
    bool atQuestion;  // sent while the start-up question is shown; else while the scene runs
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

class SignalTest : public HostileTest, public ::testing::WithParamInterface<SignalCase> {};

// The program ends as after a close: exit code 0, no box or window left, and
// no process of its group (the box runs in a child) outlives it.
TEST_P(SignalTest, EndsTheProgramAndAllItsProcesses) {
    const SignalCase& c = GetParam();
    pid_t group = -1;
    if (c.atQuestion) {
        StartProgram();  // no settings file: the question comes
        unsigned long box = x_.WaitWindow(kQuestion, 10000);
        ASSERT_NE(box, 0u) << "no question box appeared";
    } else {
        ASSERT_NO_FATAL_FAILURE(StartWindowed());
    }
    group = pid_;
    ASSERT_EQ(kill(pid_, c.signal), 0);
    int code = -1;
    ASSERT_TRUE(WaitExit(5000, &code)) << "still running 5 s after the signal";
    if (c.signal == SIGKILL)
        EXPECT_EQ(code, 128 + SIGKILL);
    else
        EXPECT_EQ(code, 0);
    EXPECT_TRUE(WaitGroupGone(group, 3000)) << "a process of the program outlived it";
    EXPECT_TRUE(x_.WaitNoWindow(kQuestion, 3000)) << "the question box stayed";
    EXPECT_TRUE(x_.FindWindows("Korvalen").empty());
}

INSTANTIATE_TEST_SUITE_P(
    Signals, SignalTest,
    ::testing::Values(SignalCase{"TermAtTheQuestion", SIGTERM, true}, SignalCase{"IntAtTheQuestion", SIGINT, true},
                      SignalCase{"HupAtTheQuestion", SIGHUP, true}, SignalCase{"KillAtTheQuestion", SIGKILL, true},
                      SignalCase{"TermWhileRunning", SIGTERM, false}, SignalCase{"HupWhileRunning", SIGHUP, false}),
    [](const ::testing::TestParamInfo<SignalCase>& info) { return std::string(info.param.name); });

// A 24-bit BMP of width x height in grey: a valid image of any size in a few bytes a pixel.
std::string GreyBmp(int width, int height) {
    const int rowBytes = (width * 3 + 3) / 4 * 4;
    const int dataBytes = rowBytes * height;
    std::string b;
    auto put = [&](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) b += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    b += "BM";
    put(14 + 40 + dataBytes, 4);
    put(0, 4);
    put(14 + 40, 4);
    put(40, 4);
    put(static_cast<uint32_t>(width), 4);
    put(static_cast<uint32_t>(height), 4);
    put(1, 2);
    put(24, 2);
    put(0, 4);
    put(static_cast<uint32_t>(dataBytes), 4);
    put(2835, 4);
    put(2835, 4);
    put(0, 4);
    put(0, 4);
    b.append(static_cast<size_t>(dataBytes), '\x80');
    return b;
}

// The cube texture (recognised by its bytes, whatever its name) one pixel wider
// than the device's largest texture, 4096: refused before its pixels are
// decoded, so the scene fails: message 6, "Couldn't initialize scene.".
TEST_F(HostileTest, TextureBeyondTheLargestEndsWithMessageSix) {
    ASSERT_NO_FATAL_FAILURE(WriteDataFile("textura.JPG", GreyBmp(4097, 2)));
    WriteSettings("fullscreen=n\n");
    StartProgram();
    ExpectErrorBoxThenExitZero("ERROR");
}

class NoGlDriverTest : public HostileTest, public ::testing::WithParamInterface<const char*> {};

// A display whose OpenGL cannot be had: the DRI driver missing, or only
// indirect GLX, which the X server refuses with an X error. Message 1, whose
// Slovak caption is "Error" (message 5's is "ERROR"), before any window, and
// exit code 0.
TEST_P(NoGlDriverTest, EndsWithMessageOne) {
    env_ = {GetParam()};
    WriteSettings("fullscreen=n\nlanguage=1\n");
    StartProgram();
    ExpectErrorBoxThenExitZero("Error");
    EXPECT_TRUE(x_.FindWindows("ERROR").empty()) << "a box \"ERROR\" (another message) was shown";
    EXPECT_EQ(Log().find("X Error of failed request"), std::string::npos) << Log();
}

INSTANTIATE_TEST_SUITE_P(Environment, NoGlDriverTest,
                         ::testing::Values("LIBGL_DRIVERS_PATH=/nonexistent", "LIBGL_ALWAYS_INDIRECT=1"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.index == 0 ? "NoDriDriver" : "IndirectOnly");
                         });

TEST_F(HostileTest, WithoutADisplayMessageOneGoesToStandardErrorAndExitCodeIsZero) {
    WriteSettings("fullscreen=n\n");
    SpawnOptions options;
    options.cwd = dir_.Path();
    options.logPath = Path("korvalen.log");
    options.env = {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="};
    pid_ = Spawn({KORVALEN_BINARY}, options);
    ASSERT_GT(pid_, 0);
    int code = -1;
    ASSERT_TRUE(WaitExit(10000, &code)) << "still running 10 s after a start without a display";
    EXPECT_EQ(code, 0);
    EXPECT_NE(Log().find("Error: Couldn't initialize Direct3D\nMake sure you have DirectX 8.1 or later installed."),
              std::string::npos)
        << Log();
}

}  // namespace
}  // namespace e2e
