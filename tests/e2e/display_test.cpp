// Displays beside Xvfb with openbox: a server with real display modes (Xorg's
// dummy driver), with a window manager and in a bare X session, where full
// screen must cover the screen from its origin with the camera still; and a
// deep-colour screen (depth 30), where the program runs with its picture.
#include <gtest/gtest.h>

#include <sstream>

#include "tests/e2e/korvalen_fixture.h"

namespace e2e {
namespace {

// A pixel belongs to the cube block when it stands out of the fog grey.
const int kBlockThreshold = 4;

std::string Describe(const WindowGeometry& g) {
    return std::to_string(g.width) + "x" + std::to_string(g.height) + " at (" + std::to_string(g.x) + "," +
           std::to_string(g.y) + ")" + (g.viewable ? "" : ", not viewable");
}

class DisplayModesTest : public KorvalenTest, public ::testing::WithParamInterface<bool> {
protected:
    DisplayModesTest() {
        xOptions_.displayModes = true;
        xOptions_.windowManager = GetParam();
    }

    // The mode the output shows now, as xrandr marks it: "800x600".
    std::string CurrentMode() const {
        std::istringstream lines(x_.Tool({"xrandr"}).out);
        std::string line;
        while (std::getline(lines, line)) {
            std::istringstream fields(line);
            std::string mode, rate;
            fields >> mode;
            while (fields >> rate)
                if (rate.find('*') != std::string::npos) return mode;
        }
        return "";
    }

    bool WaitMode(const std::string& mode, int timeoutMs) const {
        long long deadline = NowMs() + timeoutMs;
        while (CurrentMode() != mode) {
            if (NowMs() >= deadline) return false;
            SleepMs(50);
        }
        return true;
    }

    // Two pictures a second apart: the cube block is in view in both, at about
    // one place. (Its cubes spin about their own axes, which moves its centre
    // a little; a camera that turns a tenth of a degree per pixel the cursor
    // is off takes it out of view within the second.)
    void ExpectTheBlockStill(const Rect& scene) {
        Image first = Screenshot();
        ASSERT_FALSE(first.Empty());
        SleepMs(1000);
        Image second = Screenshot();
        ASSERT_FALSE(second.Empty());
        ASSERT_EQ((std::vector<int>{first.Width(), first.Height()}), (std::vector<int>{800, 600}))
            << "the screenshot is the display in its mode";
        for (const Image* shot : {&first, &second})
            EXPECT_GT(CountNotGrey(*shot, scene, kBlockThreshold), 10000) << "the block is out of view";
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        ASSERT_TRUE(Centroid(first, scene, kBlockThreshold, &x1, &y1)) << "no cube in the picture: flat grey";
        ASSERT_TRUE(Centroid(second, scene, kBlockThreshold, &x2, &y2)) << "no cube in the later picture";
        EXPECT_NEAR(x1, x2, 40) << "the camera turned with the mouse still";
        EXPECT_NEAR(y1, y2, 40) << "the camera pitched with the mouse still";
    }
};

// Full screen at 800 x 600 switches the display to that mode, the window
// covers it from (0, 0), the cursor read back is where the program put it, so
// the camera keeps still; F4 gives the desktop's mode and the window back.
TEST_P(DisplayModesTest, FullScreenCoversTheModeFromTheOriginWithTheCameraStill) {
    ASSERT_EQ(CurrentMode(), "1280x1024") << "the server starts in its largest mode";
    WriteSettings("fullscreen=y\nwidth=800\nheight=600\n");
    StartProgram();
    WindowGeometry g;
    ASSERT_TRUE(WaitMode("800x600", 10000)) << "the display stays at " << CurrentMode();
    ASSERT_TRUE(WaitGeometry(0, 0, 800, 600, 5000, &g)) << "the full-screen window is " << Describe(g);
    Settle();
    ASSERT_NO_FATAL_FAILURE(ExpectTheBlockStill({0, 20, 800, 580}));

    Press("F4");
    ASSERT_TRUE(WaitWindowed(&g)) << "after F4 the window is " << Describe(g);
    EXPECT_TRUE(WaitMode("1280x1024", 5000)) << "the display stays at " << CurrentMode();
    Settle();
    Image shot = ClientShot();
    ASSERT_FALSE(shot.Empty());
    EXPECT_GT(CountNotGrey(shot, kSceneRegion, kBlockThreshold), 10000) << "the cubes are drawn in the window";
    Tap("Escape");
    int code = -1;
    EXPECT_TRUE(WaitExit(5000, &code));
}

INSTANTIATE_TEST_SUITE_P(WindowManager, DisplayModesTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Openbox" : "BareSession");
                         });

class DeepColourTest : public KorvalenTest {
protected:
    DeepColourTest() { xOptions_.depth = 30; }
};

// SDL knows no pixel format for a screen of depth 30: the desktop is reported
// as X8R8G8B8 and the program runs, in a window and in full screen, with the
// cubes in its pictures.
TEST_F(DeepColourTest, RunsInAWindowAndInFullScreenWithItsPicture) {
    ASSERT_NO_FATAL_FAILURE(StartWindowed());
    Image shot = ClientShot();
    ASSERT_FALSE(shot.Empty());
    EXPECT_GT(CountNotGrey(shot, kSceneRegion, kBlockThreshold), 10000) << "the cubes are drawn in the window";
    double x = 0, y = 0;
    ASSERT_TRUE(Centroid(shot, kSceneRegion, kBlockThreshold, &x, &y));
    EXPECT_NEAR(x, kClientWidth / 2, 80) << "the block stands in the middle";

    Press("F4");
    WindowGeometry g;
    ASSERT_TRUE(WaitFullScreen(&g)) << "after F4 the window is " << Describe(g);
    Settle();
    Image screen = Screenshot();
    ASSERT_FALSE(screen.Empty());
    EXPECT_GT(CountNotGrey(screen, {0, 40, screen.Width(), screen.Height() - 40}, kBlockThreshold), 10000)
        << "the cubes are drawn in full screen";
    Tap("Escape");
    int code = -1;
    EXPECT_TRUE(WaitExit(5000, &code));
}

}  // namespace
}  // namespace e2e
