// The frame timer on the fake clocks: the clock chosen at construction, the
// seconds since the mark, and the millisecond difference across the wrap.
#include <gtest/gtest.h>

#include "scene/frame_timer.h"
#include "tests/fakes/fake_win32.h"

namespace {

// Runs a FrameTimer on fake clocks, so that each expected time follows from the values a test
// writes into g_fake. SetUp resets the fakes and zeroes both steps before each test. A test must
// set up the fake clock before it constructs the timer, because construction chooses the clock and
// takes the first mark. Later changes to the fake then show in Elapsed, and Mark moves the point
// it measures from.
class FrameTimerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetFakeWin32();
        g_fake.counterStep = 0;
        g_fake.millisStep = 0;
    }
};

TEST_F(FrameTimerTest, CounterMeasuresFromTheMarkAndMarkRestarts) {
    g_fake.hasCounter = true;
    g_fake.frequency = 3000000;
    g_fake.counter = 5000000000LL;  // beyond 32 bits
    FrameTimer timer;
    EXPECT_TRUE(timer.usesCounter);
    EXPECT_EQ(3000000, timer.frequency);
    EXPECT_EQ(static_cast<float>(1.0 / 3000000.0), timer.secondsPerTick);
    EXPECT_EQ(5000000000LL, timer.lastCount);

    g_fake.counter += 45000;  // 15 ms
    // 45000 / 3000000 = 0.015 s. The tolerance leaves room for the float secondsPerTick, whose
    // rounding costs at most about 9e-10 s here.
    EXPECT_NEAR(0.015, timer.Elapsed(), 1e-9);
    g_fake.counter += 45000;
    EXPECT_NEAR(0.030, timer.Elapsed(), 1e-9) << "Elapsed must leave the mark alone";
    timer.Mark();
    EXPECT_EQ(5000090000LL, timer.lastCount);
    EXPECT_NEAR(0.0, timer.Elapsed(), 1e-12);
    g_fake.counter += 3000000 * 120LL;  // a long pause is measured whole
    EXPECT_NEAR(120.0, timer.Elapsed(), 1e-4);
}

TEST_F(FrameTimerTest, MillisecondClockWithoutCounter) {
    g_fake.hasCounter = false;
    g_fake.millis = 1000;
    FrameTimer timer;
    EXPECT_FALSE(timer.usesCounter);
    EXPECT_EQ(1000, timer.frequency);
    EXPECT_EQ(0.001f, timer.secondsPerTick);
    EXPECT_EQ(1000u, timer.lastMillis);

    g_fake.millis = 1016;
    EXPECT_NEAR(0.016, timer.Elapsed(), 1e-6);
    timer.Mark();
    EXPECT_EQ(1016u, timer.lastMillis);
    EXPECT_EQ(0.0, timer.Elapsed()) << "a frame within one millisecond measures 0";
}

TEST_F(FrameTimerTest, MillisecondDifferenceAcrossTheWrap) {
    const struct {
        uint32_t mark, now;
        double seconds;
    } cases[] = {
        {0xFFFFFFF0u, 0x00000010u, 0.032},  // 16 ms before the wrap, 16 after
        {0xFFFFFFFFu, 0x00000000u, 0.001},
        {0xFFFFFF00u, 0xFFFFFF05u, 0.005},  // no wrap
        {0x80000000u, 0x80000BB8u, 3.0},
    };
    for (const auto& c : cases) {
        // Each case starts from fresh fakes, so the zero step has to be set again after the reset.
        ResetFakeWin32();
        g_fake.hasCounter = false;
        g_fake.millisStep = 0;
        g_fake.millis = c.mark;
        FrameTimer timer;
        // The difference is taken modulo 2^32: 0x00000010 - 0xFFFFFFF0 = 0x20, which is 32 ms.
        g_fake.millis = c.now;
        EXPECT_NEAR(c.seconds, timer.Elapsed(), 1e-6) << std::hex << "mark 0x" << c.mark << " now 0x" << c.now;
    }
}

}  // namespace
