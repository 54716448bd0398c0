// The free-flying camera: keys, mouse and buttons move the cube block in the
// picture the way the camera moves; Shift slows the keys down; R resets.
#include <gtest/gtest.h>

#include "tests/e2e/korvalen_fixture.h"

namespace e2e {
namespace {

// A pixel belongs to the block when it stands out of the fog grey.
const int kBlockThreshold = 4;

struct BlockView {
    double cx = 0, cy = 0;  // centre of the block's pixels
    int pixels = 0;
};

class CameraTest : public KorvalenTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(KorvalenTest::SetUp());
        ASSERT_NO_FATAL_FAILURE(StartWindowed());
    }
    // From the start the near layer is wider than the picture, and its columns
    // repeat: 7.5 units back (300 ms of Down) the whole block lies inside it,
    // so its centre follows every turn.
    void BackOff() {
        HoldFor({"Down"}, 300);
        Settle();
    }
    void View(BlockView* v) {
        Image shot = ClientShot();
        ASSERT_FALSE(shot.Empty());
        v->pixels = CountNotGrey(shot, kSceneRegion, kBlockThreshold);
        ASSERT_TRUE(Centroid(shot, kSceneRegion, kBlockThreshold, &v->cx, &v->cy))
            << "the cube block is not in the picture";
    }
};

std::string Describe(const BlockView& v) {
    return "centre (" + std::to_string(int(v.cx)) + ", " + std::to_string(int(v.cy)) + "), " +
           std::to_string(v.pixels) + " pixels";
}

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
    BackOff();
    ASSERT_NO_FATAL_FAILURE(View(&before));
    Act(c);
    Settle();
    ASSERT_NO_FATAL_FAILURE(View(&after));
    // Turning by 15 to 22 degrees moves the block by 190 to 300 pixels, the
    // other way across or up and down, and not along the other axis.
    std::string seen = "from " + Describe(before) + " to " + Describe(after);
    switch (c.effect) {
    case Effect::kMovesLeft:
        EXPECT_LT(after.cx, before.cx - 80) << seen;
        EXPECT_NEAR(after.cy, before.cy, 25) << seen;
        break;
    case Effect::kMovesRight:
        EXPECT_GT(after.cx, before.cx + 80) << seen;
        EXPECT_NEAR(after.cy, before.cy, 25) << seen;
        break;
    case Effect::kMovesUp:
        EXPECT_LT(after.cy, before.cy - 60) << seen;
        EXPECT_NEAR(after.cx, before.cx, 25) << seen;
        break;
    case Effect::kMovesDown:
        EXPECT_GT(after.cy, before.cy + 60) << seen;
        EXPECT_NEAR(after.cx, before.cx, 25) << seen;
        break;
    case Effect::kGrows:
        EXPECT_GT(after.pixels, before.pixels * 3 / 2) << seen;
        EXPECT_NEAR(after.cx, before.cx, 25) << seen;
        break;
    case Effect::kShrinks:
        EXPECT_LT(after.pixels, before.pixels * 3 / 4) << seen;
        EXPECT_NEAR(after.cx, before.cx, 25) << seen;
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Inputs, CameraMoveTest,
                         ::testing::Values(Keys("RightTurnsRight", {"Right"}, 300, Effect::kMovesLeft),
                                           Keys("LeftTurnsLeft", {"Left"}, 300, Effect::kMovesRight),
                                           Keys("PageDownLooksDown", {"Next"}, 300, Effect::kMovesUp),
                                           Keys("PageUpLooksUp", {"Prior"}, 300, Effect::kMovesDown),
                                           Keys("UpFliesForward", {"Up"}, 250, Effect::kGrows),
                                           Keys("DownFliesBack", {"Down"}, 250, Effect::kShrinks),
                                           Pointer("PointerRightTurnsRight", 150, 0, Effect::kMovesLeft),
                                           Pointer("PointerLeftTurnsLeft", -150, 0, Effect::kMovesRight),
                                           Pointer("PointerDownLooksDown", 0, 150, Effect::kMovesUp),
                                           Pointer("PointerUpLooksUp", 0, -150, Effect::kMovesDown),
                                           Button("LeftButtonFliesForward", 1, 250, Effect::kGrows),
                                           Button("RightButtonFliesBack", 3, 250, Effect::kShrinks)),
                         [](const ::testing::TestParamInfo<CameraCase>& info) { return std::string(info.param.name); });

TEST_F(CameraTest, ShiftSlowsTheKeys) {
    // 300 ms of Right: 22.5 degrees, or 4.5 with Shift (about 300 and 57 pixels).
    BlockView start, slow, reset, fast;
    BackOff();
    ASSERT_NO_FATAL_FAILURE(View(&start));
    HoldFor({"shift", "Right"}, 300);
    Settle();
    ASSERT_NO_FATAL_FAILURE(View(&slow));
    Press("r");
    BackOff();
    ASSERT_NO_FATAL_FAILURE(View(&reset));
    HoldFor({"Right"}, 300);
    Settle();
    ASSERT_NO_FATAL_FAILURE(View(&fast));
    double slowShift = start.cx - slow.cx, fastShift = reset.cx - fast.cx;
    EXPECT_GT(slowShift, 20) << "with Shift the camera still turns";
    EXPECT_GT(fastShift, 2.5 * slowShift) << "slow " << slowShift << " px, fast " << fastShift << " px";
}

TEST_F(CameraTest, RPutsTheCameraBack) {
    BlockView start, reset;
    ASSERT_NO_FATAL_FAILURE(View(&start));
    // Turn far to the right and fly on: the block leaves the picture.
    HoldFor({"Right"}, 1400);
    HoldFor({"Up"}, 200);
    Settle();
    Image away = ClientShot();
    ASSERT_FALSE(away.Empty());
    EXPECT_LT(CountNotGrey(away, kSceneRegion, kBlockThreshold), start.pixels / 20);
    Press("r");
    Settle();
    ASSERT_NO_FATAL_FAILURE(View(&reset));
    EXPECT_NEAR(reset.cx, start.cx, 20) << Describe(start) << " at the start, " << Describe(reset) << " after R";
    EXPECT_NEAR(reset.cy, start.cy, 20) << Describe(start) << " at the start, " << Describe(reset) << " after R";
    EXPECT_NEAR(reset.pixels, start.pixels, start.pixels / 10);
}

}  // namespace
}  // namespace e2e
