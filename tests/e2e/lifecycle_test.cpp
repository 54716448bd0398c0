// Switching between window and full screen with F4, and the ways out:
// Escape, the close box, and a failed start with its "ERROR" box.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "tests/e2e/korvalen_fixture.h"

namespace e2e {
namespace {

class LifecycleTest : public KorvalenTest {
protected:
    // F4 held until the window has switched, as a hand holds it: the key is
    // seen once, since the program clears it when it rebuilds and nothing
    // repeats it (a tap is taps_test.cpp's).
    bool SwitchWithF4(bool toFullScreen, WindowGeometry* g) {
        Hold("F4");
        bool switched = toFullScreen ? WaitFullScreen(g) : WaitWindowed(g);
        Release("F4");
        return switched;
    }
};

std::string Describe(const WindowGeometry& g) {
    return std::to_string(g.width) + "x" + std::to_string(g.height) + " at (" + std::to_string(g.x) + "," +
           std::to_string(g.y) + ")" + (g.viewable ? "" : ", not viewable");
}

TEST_F(LifecycleTest, EscapeEndsTheProgram) {
    ASSERT_NO_FATAL_FAILURE(StartWindowed());
    Press("Escape");
    int code = -1;
    ASSERT_TRUE(WaitExit(5000, &code)) << "still running 5 s after Escape";
    // After Escape the exit code is the wParam of the last message taken from
    // the queue: here the key messages of Escape itself, VK_ESCAPE.
    EXPECT_EQ(code, 27);
}

TEST_F(LifecycleTest, CloseBoxEndsWithExitCodeZero) {
    ASSERT_NO_FATAL_FAILURE(StartWindowed());
    // wmctrl -c asks politely (_NET_CLOSE_WINDOW, then WM_DELETE_WINDOW), as the close box does.
    ASSERT_EQ(x_.Tool({"wmctrl", "-c", "Korvalen"}).status, 0);
    int code = -1;
    ASSERT_TRUE(WaitExit(5000, &code)) << "still running 5 s after the close request";
    EXPECT_EQ(code, 0);
}

TEST_F(LifecycleTest, F4SwitchesToFullScreenAndBack) {
    ASSERT_NO_FATAL_FAILURE(StartWindowed());
    WindowGeometry g;
    ASSERT_TRUE(SwitchWithF4(true, &g)) << "after F4: " << Describe(g);
    Settle();
    ASSERT_TRUE(SwitchWithF4(false, &g)) << "after the second F4: " << Describe(g);
    Settle();
    // The program draws on after the rebuild: F12 still captures its picture.
    Image shot = ClientShot();
    ASSERT_FALSE(shot.Empty());
    EXPECT_GT(CountNotGrey(shot, kSceneRegion, 6), 10000) << "the cubes are drawn again";
    EXPECT_TRUE(Running());
}

TEST_F(LifecycleTest, TwentySwitchesInARow) {
    ASSERT_NO_FATAL_FAILURE(StartWindowed());
    WindowGeometry g;
    for (int i = 1; i <= 20; ++i) {
        bool full = i % 2 == 1;
        ASSERT_TRUE(SwitchWithF4(full, &g))
            << "switch " << i << " to " << (full ? "full screen" : "window") << ": " << Describe(g);
        ASSERT_EQ(x_.FindWindows("Korvalen").size(), 1u) << "one main window after switch " << i;
        // A new device compiles its shaders in its first frames: let them pass.
        SleepMs(250);
    }
    ASSERT_TRUE(Running());
    g = x_.Geometry(window_);
    EXPECT_EQ(Describe(g), "800x600 at (20,30)");
    ASSERT_EQ(x_.Tool({"wmctrl", "-c", "Korvalen"}).status, 0);
    int code = -1;
    ASSERT_TRUE(WaitExit(5000, &code));
    EXPECT_EQ(code, 0);
}

bool IsBright(const Rgb& p) { return p.r >= 200 && p.g >= 200 && p.b >= 200; }

TEST_F(LifecycleTest, RebuildKeepsFogAndLanguageAndResetsTheCamera) {
    ASSERT_NO_FATAL_FAILURE(StartWindowed());
    Image start = ClientShot();
    ASSERT_FALSE(start.Empty());
    double startX = 0, startY = 0;
    ASSERT_TRUE(Centroid(start, kSceneRegion, 4, &startX, &startY));
    // Linear fog, Slovak texts, the camera turned and moved away.
    HoldFor({"3"}, 100);
    HoldFor({"ctrl", "l"}, 100);
    HoldFor({"Left", "Up"}, 300);
    WindowGeometry g;
    ASSERT_TRUE(SwitchWithF4(true, &g)) << Describe(g);
    SleepMs(250);
    ASSERT_TRUE(SwitchWithF4(false, &g)) << Describe(g);
    SleepMs(250);
    Image after = ClientShot();
    Image help = ShotHolding({"h"});
    ASSERT_FALSE(after.Empty() || help.Empty());
    // The camera is back at its start: the block stands where it stood.
    double afterX = 0, afterY = 0;
    ASSERT_TRUE(Centroid(after, kSceneRegion, 4, &afterX, &afterY));
    EXPECT_NEAR(afterX, startX, 20);
    EXPECT_NEAR(afterY, startY, 20);
    // The linear fog leaves near faces more colour than the exponential one of the start.
    EXPECT_GT(MeanGreyDistance(after, kSceneRegion), 1.3 * MeanGreyDistance(start, kSceneRegion));
    // Row 16 of the Slovak help runs to column 63 (x 704); the English line ends at x 352.
    EXPECT_GT(CountIf(help, {400, 16 * 16, 300, 16}, IsBright), 50) << "the help is still in Slovak";
}

struct BrokenDataCase {
    const char* name;
    const char* file;     // in data/
    const char* content;  // nullptr: the file is removed
    bool fifo;            // replaced by a FIFO nobody writes to, which a plain open would wait on for good
};

void PrintTo(const BrokenDataCase& c, std::ostream* os) { *os << c.name; }

class BrokenDataTest : public LifecycleTest, public ::testing::WithParamInterface<BrokenDataCase> {};

TEST_P(BrokenDataTest, EndsInTheErrorBoxAndExitCodeZero) {
    const BrokenDataCase& c = GetParam();
    if (c.content) {
        ASSERT_NO_FATAL_FAILURE(WriteDataFile(c.file, c.content));
    } else {
        ASSERT_NO_FATAL_FAILURE(RemoveDataFile(c.file));
    }
    if (c.fifo) {
        ASSERT_EQ(0, mkfifo(dir_.Path(std::string("data/") + c.file).c_str(), 0644));
    }
    WriteSettings("fullscreen=n\n");
    StartProgram();
    unsigned long box = x_.WaitWindow("ERROR", 10000);
    ASSERT_NE(box, 0u) << "no message box \"ERROR\" appeared";
    // The display is torn down before the message is shown.
    EXPECT_TRUE(x_.FindWindows("Korvalen").empty());
    EXPECT_TRUE(Running()) << "the box is modal: the program waits for it";
    x_.KeyToActive(box, "Return");
    int code = -1;
    ASSERT_TRUE(WaitExit(5000, &code)) << "still running 5 s after the box was dismissed";
    EXPECT_EQ(code, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Files, BrokenDataTest,
    ::testing::Values(BrokenDataCase{"MissingTexture", "textura.JPG", nullptr, false},
                      BrokenDataCase{"CorruptFont", "font.bmp", "BM this is no bitmap at all", false},
                      BrokenDataCase{"TextureNotAnImage", "textura.JPG", "\xFF\xD8\xFF\xE0 truncated", false},
                      BrokenDataCase{"MissingFont", "font.bmp", nullptr, false},
                      BrokenDataCase{"TextureIsAFifo", "textura.JPG", nullptr, true},
                      BrokenDataCase{"FontIsAFifo", "font.bmp", nullptr, true}),
    [](const ::testing::TestParamInfo<BrokenDataCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
