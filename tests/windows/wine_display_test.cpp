// korvalen.exe's full screen under Wine on Xvfb, which has a single display
// mode (its own size): F4 between that full screen and a window, and a size
// no display mode has ending in message 5 after a clean teardown (exit code 0).
#include <gtest/gtest.h>

#include "tests/windows/wine_e2e.h"

namespace e2e {
namespace {

class WineDisplayTest : public WineTest {
protected:
    // Polls until the main window's geometry satisfies done; the last one seen in *g.
    bool WaitGeometry(bool (*done)(const WindowGeometry&), WindowGeometry* g) {
        for (long long deadline = NowMs() + 10000; NowMs() < deadline; SleepMs(50)) {
            const std::vector<unsigned long> windows = x_.FindWindows("Korvalen");
            if (windows.empty()) continue;
            window_ = windows.back();
            *g = x_.Geometry(window_);
            if (done(*g)) return true;
        }
        return false;
    }
    static bool FullScreen(const WindowGeometry& g) {
        return g.viewable && g.x == 0 && g.y == 0 && g.width == XServer::kScreenWidth &&
               g.height == XServer::kScreenHeight;
    }
    static bool Windowed(const WindowGeometry& g) { return g.viewable && g.x == kClientX && g.y == kClientY; }
};

TEST_F(WineDisplayTest, F4SwitchesBetweenTheDesktopModeAndAWindow) {
    WriteSettings("fullscreen=y\nwidth=1280\nheight=1024\ncolorbit=32\n");
    StartProgram();
    WindowGeometry g;
    ASSERT_TRUE(WaitGeometry(FullScreen, &g))
        << "not full screen: " << g.width << "x" << g.height << " at (" << g.x << "," << g.y << ")";
    Settle();
    PressFocused("F4");
    ASSERT_TRUE(WaitGeometry(Windowed, &g))
        << "after F4: " << g.width << "x" << g.height << " at (" << g.x << "," << g.y << ")";
    Settle();
    PressFocused("F4");
    ASSERT_TRUE(WaitGeometry(FullScreen, &g)) << "after the second F4";
    Settle();
    PressFocused("F4");
    ASSERT_TRUE(WaitGeometry(Windowed, &g)) << "after the third F4";
    Settle();
    // In the window, as on Linux, the last message taken is Escape's own key message.
    PressFocused("Escape");
    int code = -1;
    ASSERT_TRUE(WaitExit(10000, &code)) << "still running after Escape";
    EXPECT_EQ(27, code);
}

TEST_F(WineDisplayTest, ASizeNoModeHasEndsInMessageFive) {
    const struct {
        const char* language;
        const char* caption;
    } cases[] = {{"0", "Error"}, {"1", "ERROR"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        WriteSettings(std::string("fullscreen=y\nwidth=1234\nheight=777\nlanguage=") + c.language + "\n");
        StartProgram();
        const unsigned long box = x_.WaitWindow(c.caption, 20000);
        ASSERT_NE(0u, box) << "no message box \"" << c.caption << "\"";
        EXPECT_TRUE(x_.FindWindows("Korvalen").empty()) << "the window is gone before the message";
        x_.KeyToActive(box, "Return");
        int code = -1;
        ASSERT_TRUE(WaitExit(10000, &code)) << "still running after the message";
        EXPECT_EQ(0, code);
    }
}

}  // namespace
}  // namespace e2e
