// The frame-rate meter of a Scene on the fake clocks: sequences of frame
// times in, the displayed rate and the averaging window out.
#include <cmath>

#include "globals/globals.h"
#include "tests/contract/scene_fixture.h"

namespace {

struct Checkpoint {
    int frame;  // 1-based: the state after this many frames
    float displayRate, rateFrames, rateTime;
};

struct MeterCase {
    const char* name;
    bool counter;                // performance counter, else the millisecond clock
    int64_t frequency;           // counter ticks per second
    std::vector<int64_t> ticks;  // each frame's duration in clock ticks
    std::vector<Checkpoint> checks;
};

using SceneMeter = SceneTest;

TEST_F(SceneMeter, FrameSequencesGiveTheDisplayedRate) {
    const std::vector<int64_t> fifteen(15, 15000);
    std::vector<int64_t> zeroThen21(5, 0);
    zeroThen21.insert(zeroThen21.end(), 10, 21);
    const MeterCase cases[] = {
        {"frames of 0.015 s average over 14 frames",
         true,
         1000000,
         fifteen,
         {{1, 0, 1, 0.015f}, {13, 0, 13, 0.195f}, {14, 14 / 0.21f, 0, 0}, {15, 14 / 0.21f, 1, 0.015f}}},
        {"a 0.05 s frame shows 20 at once and empties the window",
         true,
         1000000,
         {15000, 15000, 15000, 50000, 15000},
         {{3, 0, 3, 0.045f}, {4, 20, 0, 0}, {5, 20, 1, 0.015f}}},
        {"exactly 0.04 s is averaged, more is shown", true, 25, {1, 2}, {{1, 0, 1, 0.04f}, {2, 12.5f, 0, 0}}},
        {"0 ms frames count as frames without time",
         false,
         1000,
         zeroThen21,
         {{5, 0, 5, 0}, {14, 0, 14, 0.189f}, {15, 15 / 0.21f, 0, 0}}},
        // 2^26 ticks a second: every sum here is exact in float, and six frames
        // make exactly the float 0.2, which is not more than 0.2.
        {"a window of exactly 0.2 s waits for one more frame",
         true,
         67108864,
         {2236962, 2236962, 2236962, 2236962, 2236962, 2236963, 2236962},
         {{6, 0, 6, 0.2f}, {7, 7 / (15658735 / 67108864.0f), 0, 0}}},
        {"a two-minute pause is one slow frame", true, 1000000, {15000, 120000000}, {{2, 1 / 120.0f, 0, 0}}},
    };
    WriteDataFiles();
    for (const MeterCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResetWin32();
        g_fake.hasCounter = c.counter;
        g_fake.frequency = c.frequency;
        g_fake.counter = 1234567;
        g_fake.millis = 0xFFFFFF80u;  // the millisecond case runs across the 32-bit wrap
        BuildScene();
        ASSERT_EQ(0, g_sceneFailed);
        EXPECT_EQ(0.0f, scene->displayRate) << "before the first update";
        size_t next = 0;
        for (size_t f = 0; f < c.ticks.size(); ++f) {
            if (c.counter) {
                g_fake.counter += c.ticks[f];
            } else {
                g_fake.millis += uint32_t(c.ticks[f]);
            }
            scene->UpdateFrameRate();
            const double seconds = double(c.ticks[f]) / double(c.frequency);
            EXPECT_NEAR(seconds, scene->frameTime, seconds * 1e-6 + 1e-12) << "frame time of frame " << f + 1;
            if (next < c.checks.size() && c.checks[next].frame == int(f + 1)) {
                const Checkpoint& k = c.checks[next++];
                SCOPED_TRACE(testing::Message() << "after frame " << k.frame);
                EXPECT_NEAR(k.displayRate, scene->displayRate, k.displayRate * 1e-5);
                EXPECT_EQ(k.rateFrames, scene->rateFrames);
                EXPECT_NEAR(k.rateTime, scene->rateTime, 1e-6);
            }
        }
        EXPECT_EQ(c.checks.size(), next) << "checkpoints not reached";
        DestroyScene();
    }
}

TEST_F(SceneMeter, ExactlyPointZeroFourIsAFloatFrame) {
    // Guards the case above: one tick at 25 Hz is the float 0.04 itself.
    WriteDataFiles();
    g_fake.frequency = 25;
    BuildScene();
    g_fake.counter += 1;
    scene->UpdateFrameRate();
    EXPECT_EQ(0.04f, scene->frameTime);
    EXPECT_EQ(1.0f, scene->rateFrames) << "a frame of exactly 0.04 is averaged, not shown";
}

}  // namespace
