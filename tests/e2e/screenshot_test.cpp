// F12: numbered 24-bit BMP files of the whole display, in the working directory.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <set>

#include "tests/e2e/korvalen_fixture.h"

namespace e2e {
namespace {

const int kDesktopStride = XServer::kScreenWidth * 3;  // 3840, already a multiple of 4
const long long kDesktopFileSize = 54 + (long long)kDesktopStride * XServer::kScreenHeight;

std::string ScreenshotName(size_t n) {
    std::string digits = std::to_string(n);
    return "screen" + std::string(3 - std::min<size_t>(3, digits.size()), '0') + digits + ".bmp";
}

bool IsFogGrey(const Rgb& p) { return p.r == 128 && p.g == 128 && p.b == 128; }
bool IsWhite(const Rgb& p) { return p.r >= 200 && p.g >= 200 && p.b >= 200; }

// Every picture that lands under a screenshot name, counted from the
// directory's own events: a move to the name (IN_MOVED_TO) or a new link to it
// (IN_CREATE). A picture that replaces another lands under a name twice.
class Arrivals {
public:
    explicit Arrivals(const std::string& dir) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (fd_ >= 0 && inotify_add_watch(fd_, dir.c_str(), IN_MOVED_TO | IN_CREATE) < 0) {
            close(fd_);
            fd_ = -1;
        }
    }
    ~Arrivals() {
        if (fd_ >= 0) close(fd_);
    }
    Arrivals(const Arrivals&) = delete;
    Arrivals& operator=(const Arrivals&) = delete;
    bool Watching() const { return fd_ >= 0; }
    // Takes the events that came since the last call.
    void Collect() {
        alignas(inotify_event) char buffer[64 * 1024];
        ssize_t got;
        while (fd_ >= 0 && (got = read(fd_, buffer, sizeof buffer)) > 0) {
            for (char* p = buffer; p < buffer + got;) {
                const inotify_event* e = reinterpret_cast<const inotify_event*>(p);
                if (e->mask & IN_Q_OVERFLOW) overflowed = true;
                // The temporary files beside the names start with a dot and hold
                // their writer's process id: .screenNNN.bmp.<pid>.<n>.tmp
                const std::string name = e->len > 0 ? e->name : "";
                if (name.rfind("screen", 0) == 0) ++counts[name];
                if (name.rfind(".screen", 0) == 0 && name.size() > 15)
                    writers.insert(name.substr(15, name.find('.', 15) - 15));
                p += sizeof(inotify_event) + e->len;
            }
        }
    }
    std::map<std::string, int> counts;
    std::set<std::string> writers;  // process ids
    bool overflowed = false;

private:
    int fd_;
};

class ScreenshotTest : public KorvalenTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(KorvalenTest::SetUp());
        ASSERT_NO_FATAL_FAILURE(StartWindowed());
    }
    // Holds F12 until the first new file appears, releases it and waits until
    // the program writes no more files.
    void ShootUntilFirstFile(size_t filesBefore) {
        Hold("F12");
        long long deadline = NowMs() + 8000;
        while (ScreenshotFiles().size() <= filesBefore && NowMs() < deadline) SleepMs(5);
        Release("F12");
        WaitQuiet();
    }
    void WaitQuiet() {
        std::vector<std::string> last;
        long long since = NowMs(), deadline = NowMs() + 8000;
        while (NowMs() < deadline) {
            std::vector<std::string> now = ScreenshotFiles();
            if (now != last) {
                last = now;
                since = NowMs();
            } else if (NowMs() - since >= 300) {
                return;
            }
            SleepMs(20);
        }
    }
};

TEST_F(ScreenshotTest, WritesTheWholeDesktopAsA24BitBmp) {
    ShootUntilFirstFile(0);
    std::vector<std::string> files = ScreenshotFiles();
    ASSERT_FALSE(files.empty());
    EXPECT_EQ(files.front(), "screen000.bmp");
    BmpHeader h;
    Image image;
    std::string error;
    ASSERT_TRUE(ReadBmp(Path(files.front()), &h, &image, &error)) << error;
    EXPECT_EQ(h.type[0], 'B');
    EXPECT_EQ(h.type[1], 'M');
    EXPECT_EQ(h.fileSize, kDesktopFileSize);
    EXPECT_EQ((long long)ReadWholeFile(Path(files.front())).size(), kDesktopFileSize);
    EXPECT_EQ(h.reserved1, 0);
    EXPECT_EQ(h.reserved2, 0);
    EXPECT_EQ(h.offBits, 54u);
    EXPECT_EQ(h.infoSize, 40u);
    EXPECT_EQ(h.width, XServer::kScreenWidth);
    EXPECT_EQ(h.height, XServer::kScreenHeight);
    EXPECT_EQ(h.planes, 1);
    EXPECT_EQ(h.bitCount, 24);
    EXPECT_EQ(h.compression, 0u);
    EXPECT_EQ(h.sizeImage, (uint32_t)kDesktopStride * XServer::kScreenHeight);
    EXPECT_EQ(h.xPelsPerMeter, 0);
    EXPECT_EQ(h.yPelsPerMeter, 0);
    EXPECT_EQ(h.clrUsed, 0u);
    EXPECT_EQ(h.clrImportant, 0u);
    // The window's picture lies at its client area: fog-grey background around
    // the cubes, the white frame rate in its top-left corner.
    Image client = image.Crop({kClientX, kClientY, kClientWidth, kClientHeight});
    EXPECT_GT(CountIf(client, {0, 0, kClientWidth, kClientHeight}, IsFogGrey), 20000);
    EXPECT_GT(CountIf(client, {0, 0, 60, 16}, IsWhite), 10) << "the frame rate is in the picture";
    EXPECT_EQ(CountIf(client, {100, 0, 600, 16}, IsWhite), 0) << "and nothing else is on the top line";
}

TEST_F(ScreenshotTest, TakesTheFirstFreeNumber) {
    const std::string text = "not a bitmap, kept as it is";
    const Bytes marker(text.begin(), text.end());
    ASSERT_TRUE(WriteWholeFile(Path("screen000.bmp"), marker));
    ASSERT_TRUE(WriteWholeFile(Path("screen002.bmp"), marker));
    ShootUntilFirstFile(2);
    std::vector<std::string> files = ScreenshotFiles();
    ASSERT_GE(files.size(), 3u);
    EXPECT_EQ(files[1], "screen001.bmp");
    EXPECT_EQ((long long)ReadWholeFile(Path("screen001.bmp")).size(), kDesktopFileSize);
    EXPECT_EQ(ReadWholeFile(Path("screen000.bmp")), marker);
    EXPECT_EQ(ReadWholeFile(Path("screen002.bmp")), marker);
    // Further frames with F12 still held go on after the taken numbers.
    for (size_t i = 3; i < files.size(); ++i) {
        EXPECT_EQ(files[i], ScreenshotName(i));
    }
}

TEST_F(ScreenshotTest, HeldWritesOneFilePerFrame) {
    HoldFor({"F12"}, 800);
    WaitQuiet();
    std::vector<std::string> files = ScreenshotFiles();
    EXPECT_GE(files.size(), 3u) << "F12 held for 800 ms";
    for (size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(files[i], ScreenshotName(i));
        EXPECT_EQ((long long)ReadWholeFile(Path(files[i])).size(), kDesktopFileSize) << files[i];
    }
}

// Two programs in one working directory, both holding F12: each picture gets
// a name of its own, none replaces one the other program saved meanwhile. The
// second runs on a display of its own, where its window has the keyboard.
TEST_F(ScreenshotTest, TwoProgramsInOneDirectoryNeverReplaceEachOthersPictures) {
    Arrivals arrivals(dir_.Path());
    ASSERT_TRUE(arrivals.Watching());
    XServer otherDisplay;
    std::string error;
    ASSERT_TRUE(otherDisplay.Start(&error)) << error;
    struct Second {
        pid_t pid;
        ~Second() {
            if (pid > 0) Stop(pid, 2000);
        }
    } second{SpawnProgram(otherDisplay, "second.log")};
    ASSERT_GT(second.pid, 0) << "fork failed";
    const unsigned long otherWindow = otherDisplay.WaitWindow("Korvalen", 10000);
    ASSERT_NE(otherWindow, 0u) << "the second program's window did not appear";
    SleepMs(500);

    Hold("F12");
    otherDisplay.KeyDown(otherWindow, "F12");
    for (long long until = NowMs() + 2000; NowMs() < until; SleepMs(100)) arrivals.Collect();
    otherDisplay.KeyUp(otherWindow, "F12");
    Release("F12");
    WaitQuiet();
    arrivals.Collect();

    ASSERT_FALSE(arrivals.overflowed);
    EXPECT_EQ(arrivals.writers.size(), 2u) << "both programs saved pictures";
    int saved = 0;
    for (const auto& arrival : arrivals.counts) {
        saved += arrival.second;
        EXPECT_EQ(arrival.second, 1) << arrival.first << " was written " << arrival.second << " times";
    }
    EXPECT_EQ(ScreenshotFiles().size(), static_cast<size_t>(saved)) << "every picture saved is still there";
}

}  // namespace
}  // namespace e2e
