// F12: numbered 24-bit BMP files of the whole display, in the working directory.
#include <gtest/gtest.h>

#include <algorithm>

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

}  // namespace
}  // namespace e2e
