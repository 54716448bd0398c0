// The same frame from both builds: the frame probe (time stopped, fixed spin)
// of the Linux build and of the Windows build under Wine, each on a fresh
// Xvfb with openbox, its client area read from the X server and compared
// below the frame-rate line: at least 99.9 % of the pixels within 3 levels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/e2e/bmp_image.h"
#include "tests/e2e/process.h"
#include "tests/e2e/x_server.h"
#include "tests/windows/x_grab.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

const Rect kClient{20, 30, 800, 600};
const Rect kBelowRate{0, 20, 800, 580};  // the frame-rate text depends on time

// The probe's client area once its window "Korvalen" has been shown a while.
Image ProbeFrame(const std::vector<std::string>& argv, const std::string& workDir, std::string* error) {
    XServer x;
    if (!x.Start(error)) return Image();
    SpawnOptions options;
    options.cwd = workDir;
    options.logPath = workDir + "/probe.log";
    options.env = {x.DisplayEnv(), "LP_NUM_THREADS=4"};
    const pid_t pid = Spawn(argv, options);
    Image frame;
    const unsigned long window = x.WaitWindow("Korvalen", 30000);
    if (window == 0) {
        *error = "no window \"Korvalen\" from " + argv.back();
    } else {
        SleepMs(1500);  // placed, and many frames drawn
        const WindowGeometry g = x.Geometry(window);
        if (g.x != kClient.x || g.y != kClient.y || g.width != kClient.width || g.height != kClient.height) {
            *error = "client area " + std::to_string(g.width) + "x" + std::to_string(g.height) + " at (" +
                     std::to_string(g.x) + "," + std::to_string(g.y) + ")";
        } else {
            const Image screen = GrabScreen(x.Display());
            if (!screen.Empty()) frame = screen.Crop(kClient);
        }
    }
    x.Tool({"wmctrl", "-c", "Korvalen"});
    int code = 0;
    if (!WaitExit(pid, 10000, &code)) Stop(pid, 1000);
    return frame;
}

TEST(FrameCompare, WindowsFrameMatchesTheLinuxFrame) {
    char pattern[] = "/tmp/korvalen-frame-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    const std::string dir = pattern;
    fs::copy(KORVALEN_DATA_DIR, dir + "/data", fs::copy_options::recursive);
    std::ofstream(dir + "/data/init.txt", std::ios::trunc) << "fullscreen=n\ncolorbit=32\n";
    std::string error;
    const Image linux = ProbeFrame({KORVALEN_LINUX_PROBE}, dir, &error);
    ASSERT_FALSE(linux.Empty()) << "Linux: " << error;
    const Image windows = ProbeFrame({"wine", KORVALEN_WINDOWS_PROBE}, dir, &error);
    e2e::Run({"wineserver", "-k"}, {}, 10000);
    ASSERT_FALSE(windows.Empty()) << "Windows: " << error;
    const int total = kBelowRate.width * kBelowRate.height;
    const int different = CountDifferent(linux, windows, kBelowRate, 3);
    const int grossly = CountDifferent(linux, windows, kBelowRate, 32);
    std::printf("%d of %d pixels differ by more than 3 levels, %d by more than 32\n", different, total, grossly);
    EXPECT_LE(different, total / 1000) << "more than 0.1 % of the pixels differ by more than 3 levels";
    EXPECT_GT(CountNotGrey(windows, kBelowRate, 20), total / 20) << "the Windows frame shows the cubes";
    fs::remove_all(dir);
}

}  // namespace
}  // namespace e2e
