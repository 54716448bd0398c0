// The free-flying camera: keys, mouse and buttons move the cube block in the
// picture the way the camera moves; Shift slows the keys down; R resets.
#include <gtest/gtest.h>

#include "tests/e2e/korvalen_fixture.h"

namespace e2e {
namespace {

// A pixel belongs to the block when it stands out of the fog grey.
const int kBlockThreshold = 6;

struct BlockView {
    double cx = 0, cy = 0;  // centre of the block's pixels
    int pixels = 0;
};

bool Measure(const Image& shot, BlockView* v) {
    v->pixels = CountNotGrey(shot, kSceneRegion, kBlockThreshold);
    return Centroid(shot, kSceneRegion, kBlockThreshold, &v->cx, &v->cy);
}

class CameraTest : public KorvalenTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(KorvalenTest::SetUp());
        ASSERT_NO_FATAL_FAILURE(StartWindowed());
    }
    void View(BlockView* v) {
        Image shot = ClientShot();
        ASSERT_FALSE(shot.Empty());
        ASSERT_TRUE(Measure(shot, v)) << "the cube block is not in the picture";
    }
};

enum class Effect { kMovesLeft, kMovesRight, kMovesUp, kMovesDown, kGrows, kShrinks };

// One input: keys held for ms, or the pointer moved by (dx, dy) from the centre
// point (400, 300) where the program pins it, or a button held for ms.
struct CameraCase {
    const char* name;
    std::vector<std::string> keys;
    int dx, dy;
    int button;
    int ms;
    Effect effect;
};

void PrintTo(const CameraCase& c, std::ostream* os) { *os << c.name; }


CameraCase Keys(const char* name, std::vector<std::string> keys, int ms, Effect e) {
    return {name, std::move(keys), 0, 0, 0, ms, e};
}
CameraCase Pointer(const char* name, int dx, int dy, Effect e) { return {name, {}, dx, dy, 0, 0, e}; }
CameraCase Button(const char* name, int button, int ms, Effect e) { return {name, {}, 0, 0, button, ms, e}; }

class CameraMoveTest : public CameraTest, public ::testing::WithParamInterface<CameraCase> {
protected:
    void Act(const CameraCase& c) {
        if (!c.keys.empty()) {
            HoldFor(c.keys, c.ms);
        } else if (c.button != 0) {
            x_.MouseDown(c.button);
            SleepMs(c.ms);
            x_.MouseUp(c.button);
        } else {
            x_.MouseMove(400 + c.dx, 300 + c.dy);
        }
    }
};

TEST_P(CameraMoveTest, MovesTheBlockInThePicture) {
    const CameraCase& c = GetParam();
    BlockView before, after;
    ASSERT_NO_FATAL_FAILURE(View(&before));
    Act(c);
    Settle();
    ASSERT_NO_FATAL_FAILURE(View(&after));
    switch (c.effect) {
    case Effect::kMovesLeft:
        EXPECT_LT(after.cx, before.cx - 40) << "centre x from " << before.cx << " to " << after.cx;
        break;
    case Effect::kMovesRight:
        EXPECT_GT(after.cx, before.cx + 40) << "centre x from " << before.cx << " to " << after.cx;
        break;
    case Effect::kMovesUp:
        EXPECT_LT(after.cy, before.cy - 30) << "centre y from " << before.cy << " to " << after.cy;
        break;
    case Effect::kMovesDown:
        EXPECT_GT(after.cy, before.cy + 30) << "centre y from " << before.cy << " to " << after.cy;
        break;
    case Effect::kGrows:
        EXPECT_GT(after.pixels, before.pixels * 6 / 5) << "pixels from " << before.pixels << " to " << after.pixels;
        break;
    case Effect::kShrinks:
        EXPECT_LT(after.pixels, before.pixels * 4 / 5) << "pixels from " << before.pixels << " to " << after.pixels;
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, CameraMoveTest,
    ::testing::Values(Keys("RightTurnsRight", {"Right"}, 300, Effect::kMovesLeft),
                      Keys("LeftTurnsLeft", {"Left"}, 300, Effect::kMovesRight),
                      Keys("PageDownLooksDown", {"Next"}, 300, Effect::kMovesUp),
                      Keys("PageUpLooksUp", {"Prior"}, 300, Effect::kMovesDown),
                      Keys("UpFliesForward", {"Up"}, 250, Effect::kGrows),
                      Keys("DownFliesBack", {"Down"}, 300, Effect::kShrinks),
                      Pointer("PointerRightTurnsRight", 150, 0, Effect::kMovesLeft),
                      Pointer("PointerLeftTurnsLeft", -150, 0, Effect::kMovesRight),
                      Pointer("PointerDownLooksDown", 0, 150, Effect::kMovesUp),
                      Button("LeftButtonFliesForward", 1, 250, Effect::kGrows),
                      Button("RightButtonFliesBack", 3, 300, Effect::kShrinks)),
    [](const ::testing::TestParamInfo<CameraCase>& info) { return std::string(info.param.name); });

TEST_F(CameraTest, ShiftSlowsTheKeys) {
    BlockView start, slow, reset, fast;
    ASSERT_NO_FATAL_FAILURE(View(&start));
    HoldFor({"shift", "Right"}, 400);
    Settle();
    ASSERT_NO_FATAL_FAILURE(View(&slow));
    HoldFor({"r"}, 100);
    Settle();
    ASSERT_NO_FATAL_FAILURE(View(&reset));
    HoldFor({"Right"}, 400);
    Settle();
    ASSERT_NO_FATAL_FAILURE(View(&fast));
    double slowShift = start.cx - slow.cx, fastShift = reset.cx - fast.cx;
    EXPECT_GT(slowShift, 10) << "with Shift the camera still turns";
    EXPECT_GT(fastShift, 2.5 * slowShift) << "slow " << slowShift << " px, fast " << fastShift << " px";
}

TEST_F(CameraTest, RPutsTheCameraBack) {
    BlockView start, reset;
    ASSERT_NO_FATAL_FAILURE(View(&start));
    // Turn far to the right and fly: the block leaves the picture.
    HoldFor({"Right"}, 1400);
    HoldFor({"Up"}, 200);
    Settle();
    Image away = ClientShot();
    ASSERT_FALSE(away.Empty());
    EXPECT_LT(CountNotGrey(away, kSceneRegion, kBlockThreshold), start.pixels / 20);
    HoldFor({"r"}, 100);
    Settle();
    ASSERT_NO_FATAL_FAILURE(View(&reset));
    EXPECT_NEAR(reset.cx, start.cx, 30);
    EXPECT_NEAR(reset.cy, start.cy, 30);
    EXPECT_NEAR(reset.pixels, start.pixels, start.pixels / 4);
}

}  // namespace
}  // namespace e2e
