// The quickest taps (press and release with no delay, so both reach the
// program in one turn of its loop) act as a held key does for one frame:
// F12 saves one picture, Ctrl+L and 3 act once, F4 switches, Escape ends.
#include <gtest/gtest.h>

#include "tests/e2e/korvalen_fixture.h"

namespace e2e {
namespace {

bool IsWhite(const Rgb& p) { return p.r >= 200 && p.g >= 200 && p.b >= 200; }

// White pixels in one text row of the help (16 pixels high, row 0 at the top).
int WhiteInRow(const Image& shot, int row) { return CountIf(shot, {0, row * 16, kClientWidth, 16}, IsWhite); }

std::string Describe(const WindowGeometry& g) {
    return std::to_string(g.width) + "x" + std::to_string(g.height) + " at (" + std::to_string(g.x) + "," +
           std::to_string(g.y) + ")";
}

class TapsTest : public KorvalenTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(KorvalenTest::SetUp());
        ASSERT_NO_FATAL_FAILURE(StartWindowed());
    }
};

TEST_F(TapsTest, EachTapOfF12SavesOnePicture) {
    const int kTaps = 10;
    for (int i = 0; i < kTaps; ++i) {
        Tap("F12");
        Settle();
    }
    SleepMs(500);  // the last picture is written
    const std::vector<std::string> files = ScreenshotFiles();
    ASSERT_EQ(files.size(), static_cast<size_t>(kTaps)) << "one picture a tap";
    for (const std::string& name : files) {
        BmpHeader header;
        Image image;
        std::string error;
        EXPECT_TRUE(ReadBmp(Path(name), &header, &image, &error)) << name << ": " << error;
    }
}

TEST_F(TapsTest, TappedCtrlLSwitchesTheLanguageAndTappedThreeTheFog) {
    Image english = ShotHolding({"h"});
    Tap("ctrl+l");
    Settle();
    Image slovak = ShotHolding({"h"});
    ASSERT_FALSE(english.Empty() || slovak.Empty());
    // "Equation for fog:" has 17 characters, its Slovak line 49.
    EXPECT_GT(WhiteInRow(slovak, 16), 2 * WhiteInRow(english, 16)) << "the help is in Slovak after the tap";

    // 10 units back the faces lie 20 to 50 deep: the linear fog keeps far more colour.
    HoldFor({"Down"}, 400);
    Settle();
    Image exp = ClientShot();
    Tap("3");
    Settle();
    Image linear = ClientShot();
    ASSERT_FALSE(exp.Empty() || linear.Empty());
    double mExp = MeanGreyDistance(exp, kSceneRegion), mLinear = MeanGreyDistance(linear, kSceneRegion);
    EXPECT_GT(mLinear, 1.5 * mExp) << "linear " << mLinear << " against exp " << mExp;
}

TEST_F(TapsTest, TappedF4SwitchesEachTime) {
    WindowGeometry g;
    for (int i = 0; i < 2; ++i) {
        Tap("F4");
        ASSERT_TRUE(WaitFullScreen(&g)) << "tap " << 2 * i + 1 << ": " << Describe(g);
        Settle();
        Tap("F4");
        ASSERT_TRUE(WaitWindowed(&g)) << "tap " << 2 * i + 2 << ": " << Describe(g);
        Settle();
    }
}

TEST_F(TapsTest, TappedEscapeEnds) {
    Tap("Escape");
    int code = -1;
    ASSERT_TRUE(WaitExit(5000, &code)) << "still running 5 s after the tap";
    EXPECT_EQ(code, 27) << "the wParam of the release, the last message taken";
}

}  // namespace
}  // namespace e2e
