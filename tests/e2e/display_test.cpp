// Displays beside Xvfb with openbox: a deep-colour screen (depth 30), where
// the program runs with its picture.
#include <gtest/gtest.h>

#include "tests/e2e/korvalen_fixture.h"

namespace e2e {
namespace {

// A pixel belongs to the cube block when it stands out of the fog grey.
const int kBlockThreshold = 4;

std::string Describe(const WindowGeometry& g) {
    return std::to_string(g.width) + "x" + std::to_string(g.height) + " at (" + std::to_string(g.x) + "," +
           std::to_string(g.y) + ")" + (g.viewable ? "" : ", not viewable");
}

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
