// SaveScreenshot end to end against the recording device in a temporary
// working directory: the file's bytes, the name search, what each failure
// releases, sizes refused, and a write cut short.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "globals/globals.h"
#include "screenshot/screenshot.h"
#include "tests/contract/scene_fixture.h"

namespace {

// Puts the four bytes together lowest first, so the result does not depend on the host's byte
// order: 36 F9 15 00 reads as 0x15F936, which is 1440054. There is no bounds check, so the caller
// must know that at + 3 lies inside the vector.
uint32_t Read32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// Leaves a file of zero length, emptying one that exists. The tests rely on that: a name that
// still reads back as 0 bytes was not written to. A failed ASSERT here leaves only this helper,
// not the calling test.
void Touch(const char* name) {
    FILE* f = std::fopen(name, "wb");
    ASSERT_NE(nullptr, f) << name;
    std::fclose(f);
}

// Must give the same names as the code under test, with three digits padded by zeros: 5 becomes
// screen005.bmp.
std::string Name(int n) {
    char name[16];
    std::snprintf(name, sizeof name, "screen%03d.bmp", n);
    return name;
}

class ScreenshotSave : public SceneTest {
protected:
    // The order matters: the base class makes the device that the Scene is built on, and the data
    // files must exist before the Scene is built. The live-object count is taken after that, so
    // the Scene's own objects belong to the baseline, and the logs are cleared last so that they
    // hold only the screenshot's calls.
    void SetUp() override {
        SceneTest::SetUp();
        WriteDataFiles();
        BuildScene();
        ASSERT_EQ(0, g_sceneFailed);
        liveBefore = device->liveObjects;
        ClearLogs();
    }
    // Device objects alive before the screenshot; the same count afterwards means the image
    // surface was released.
    int liveBefore = 0;
};

TEST_F(ScreenshotSave, WritesTheFrontBufferBottomUpAsBgr) {
    // 5 x 3, S = 16 (one zero byte per row), surface rows 8 bytes wider than 4 x W.
    const int w = 5, h = 3;
    device->displayMode.Width = w;
    device->displayMode.Height = h;
    // The locked pitch becomes 4 x 5 + 8 = 28 bytes, so a reader that steps by 20 bytes per row
    // goes wrong from the second row on.
    device->surfacePitchExtra = 8;
    device->frontBuffer.resize(4 * w * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Blue changes with x only, green with y only and red with both, so swapped channels,
            // mirrored columns and flipped rows each give different bytes. The pixel at x = 4, y =
            // 2 is 14 22 36 in hex.
            uint8_t* p = &device->frontBuffer[4 * (y * w + x)];
            p[0] = uint8_t(0x10 + x);      // blue
            p[1] = uint8_t(0x20 + y);      // green
            p[2] = uint8_t(0x30 + x + y);  // red
            p[3] = 0x99;                   // alpha, dropped
        }
    }
    scene->SaveScreenshot();

    // The whole log is compared, so an extra call fails as well as a missing one, and the unlock
    // has to come before the release.
    const std::vector<std::string> expectedLog = {"GetDisplayMode",   "CreateImageSurface 5 3 D3DFMT_A8R8G8B8",
                                                  "GetFrontBuffer",   "LockRect surf1 D3DLOCK_READONLY",
                                                  "UnlockRect surf1", "Release surf1"};
    EXPECT_EQ(expectedLog, device->log);
    EXPECT_EQ(liveBefore, device->liveObjects) << "surface not released";

    const std::vector<uint8_t> file = ReadWholeFile("screen000.bmp");
    // A row of 5 pixels takes 15 bytes, rounded up to a multiple of four: 16. Three rows and 54
    // bytes of headers make 102.
    ASSERT_EQ(54u + 16 * 3, file.size());
    uint8_t headers[54];
    // The expected bytes come from the program's own encoder, so this proves that the file carries
    // its output unchanged, not that the encoding itself is right.
    EncodeBmpHeaders(w, h, headers);
    EXPECT_EQ(0, std::memcmp(headers, file.data(), 54)) << "headers";
    for (int r = 0; r < h; ++r) {
        // BMP rows run from the bottom up: file row 0 is display row 2 here.
        const int y = h - 1 - r;
        std::vector<uint8_t> want;
        for (int x = 0; x < w; ++x) {
            want.push_back(uint8_t(0x10 + x));
            want.push_back(uint8_t(0x20 + y));
            want.push_back(uint8_t(0x30 + x + y));
        }
        want.push_back(0);
        const std::vector<uint8_t> got(file.begin() + 54 + 16 * r, file.begin() + 54 + 16 * (r + 1));
        EXPECT_EQ(want, got) << "file row " << r << " (display row " << y << ")";
    }
}

TEST_F(ScreenshotSave, DisplaySizesGiveTheirFileSizes) {
    // 800 pixels give 2400 bytes, already a multiple of four, so there is no padding: 2400 x 600 +
    // 54 = 1440054. 1366 pixels give 4098 bytes, padded to 4100: 4100 x 768 + 54 = 3148854.
    const struct {
        UINT width, height;
        size_t bytes;
    } cases[] = {{800, 600, 1440054}, {1366, 768, 3148854}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        device->displayMode.Width = c.width;
        device->displayMode.Height = c.height;
        device->frontBuffer.clear();
        device->frontBufferFill = 0xFF336699;
        // Frees number 0 again; otherwise the second size would go to screen001.bmp and the check
        // would read the first size's file.
        std::remove("screen000.bmp");
        scene->SaveScreenshot();
        const std::vector<uint8_t> file = ReadWholeFile("screen000.bmp");
        ASSERT_EQ(c.bytes, file.size());
        EXPECT_EQ(c.bytes, Read32(file, 2)) << "bfSize";
        const size_t stride = BmpRowStride(int(c.width));
        // Every pixel 0x99, 0x66, 0x33 (blue, green, red); padding zero.
        size_t wrong = 0;
        for (size_t r = 0; r < c.height; ++r) {
            const uint8_t* row = file.data() + 54 + r * stride;
            for (size_t x = 0; x < c.width; ++x) {
                // Mismatches are counted, at most one per pixel, and checked once at the end,
                // because an EXPECT for each of about a million pixels could flood the output.
                wrong += row[3 * x] != 0x99 || row[3 * x + 1] != 0x66 || row[3 * x + 2] != 0x33;
            }
            for (size_t pad = 3 * c.width; pad < stride; ++pad) {
                wrong += row[pad] != 0;
            }
        }
        EXPECT_EQ(0u, wrong) << "pixels or padding bytes wrong";
    }
}

TEST_F(ScreenshotSave, TakesTheFirstFreeNumber) {
    device->displayMode.Width = 4;
    device->displayMode.Height = 2;
    // Number 5 is the only gap below 6. Once the first screenshot fills it, 6 is still taken, so
    // the second one must go on to 7.
    for (int n : {0, 1, 2, 3, 4, 6}) {
        Touch(Name(n).c_str());
    }
    scene->SaveScreenshot();
    EXPECT_EQ(54u + 12 * 2, ReadWholeFile("screen005.bmp").size()) << "expected screen005.bmp, the first gap";
    scene->SaveScreenshot();
    EXPECT_EQ(54u + 12 * 2, ReadWholeFile("screen007.bmp").size());
    EXPECT_EQ(0u, ReadWholeFile("screen006.bmp").size()) << "an existing file was overwritten";
}

TEST_F(ScreenshotSave, AllNamesTakenOverwritesTheLast) {
    device->displayMode.Width = 4;
    device->displayMode.Height = 2;
    for (int n = 0; n <= 998; ++n) {
        Touch(Name(n).c_str());
    }
    // With every name taken the search still answers 998, so this result does not prove that the
    // name is free.
    EXPECT_EQ(998, ChooseScreenshotNumber());
    scene->SaveScreenshot();
    scene->SaveScreenshot();
    EXPECT_EQ(54u + 24, ReadWholeFile("screen998.bmp").size());
    EXPECT_EQ(0u, ReadWholeFile("screen997.bmp").size());
    EXPECT_FALSE(FileExists("screen999.bmp"));
}

TEST_F(ScreenshotSave, NamesTakenByAnythingAreSkippedWithoutOpeningThem) {
    device->displayMode.Width = 4;
    device->displayMode.Height = 2;
    // Opening a FIFO without a writer would block for good; a dangling link, a
    // file that cannot be read and a directory take their names just the same.
    ASSERT_EQ(0, mkfifo("screen000.bmp", 0644));
    // Nothing named elsewhere exists, so a check that follows links would report this name as
    // free.
    ASSERT_EQ(0, symlink("elsewhere/picture.bmp", "screen001.bmp"));
    Touch("screen002.bmp");
    ASSERT_EQ(0, chmod("screen002.bmp", 0));
    ASSERT_EQ(0, mkdir("screen003.bmp", 0755));
    scene->SaveScreenshot();
    EXPECT_EQ(54u + 12 * 2, ReadWholeFile("screen004.bmp").size()) << "expected screen004.bmp, the first free name";
    struct stat info;
    // lstat looks at the entry itself; stat would follow the link checked next and fail, as its
    // target does not exist.
    ASSERT_EQ(0, lstat("screen000.bmp", &info));
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    ASSERT_EQ(0, lstat("screen001.bmp", &info));
    EXPECT_TRUE(S_ISLNK(info.st_mode)) << "the dangling link is left alone";
    EXPECT_FALSE(FileExists("elsewhere")) << "nothing is written through the link";
}

TEST_F(ScreenshotSave, EmptyDirectoryStartsAtZero) { EXPECT_EQ(0, ChooseScreenshotNumber()); }

// Another program in the same directory may take the name the probe found free
// before this one's file is complete: the file goes to the next free name, and
// the other program's file stays as it was.
TEST_F(ScreenshotSave, NamesTakenAfterTheProbeArePassedOverNeverReplaced) {
    uint8_t headers[54];
    EncodeBmpHeaders(4, 2, headers);
    // Two rows of 12 bytes, matching the 4 x 2 headers.
    const uint8_t image[24] = {};
    const struct {
        const char* name;
        std::vector<int> taken;      // after a probe that found screen003.bmp free
        int expected;                // where the picture lands
        std::vector<int> untouched;  // the other program's files that must stay
    } cases[] = {
        {"the probed name", {3}, 4, {3}},
        {"the probed name and the next two", {3, 4, 5}, 6, {3, 4, 5}},
        {"every name to the last: the last is replaced", {}, 998, {997}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a directory of its own, since files left by the one before would already
        // hold the names.
        TempWorkDir dir("korvalen-claim");
        std::vector<int> taken = c.taken;
        // An empty list stands for all numbers from 3 to 998.
        if (taken.empty()) {
            for (int n = 3; n <= 998; ++n) taken.push_back(n);
        }
        for (int n : taken) {
            FILE* other = std::fopen(Name(n).c_str(), "wb");
            ASSERT_NE(nullptr, other);
            std::fputs("the other program's picture", other);
            std::fclose(other);
        }
        // Calling the writer directly with 3, after that name has been taken, replays the race
        // without any timing: 3 is the stale answer of the earlier probe.
        ASSERT_EQ(1, WriteScreenshotFile(3, headers, image, sizeof image));
        EXPECT_EQ(54u + sizeof image, ReadWholeFile(Name(c.expected).c_str()).size())
            << "expected " << Name(c.expected);
        for (int n : c.untouched) {
            const std::vector<uint8_t> bytes = ReadWholeFile(Name(n).c_str());
            EXPECT_EQ("the other program's picture", std::string(bytes.begin(), bytes.end())) << Name(n);
        }
        int strays = 0;
        // The temporary file's name starts with .screen, so any such entry left here was neither
        // moved nor removed.
        for (const auto& entry : std::filesystem::directory_iterator("."))
            if (entry.path().filename().string().rfind(".screen", 0) == 0) strays++;
        EXPECT_EQ(0, strays) << "the temporary file moved, nothing left beside";
    }
}

// Each log ends where the failure leaves it: no release when no surface was made, and no unlock
// when the lock was refused.
struct FailureCase {
    const char* name;
    bool failSurface, failFrontBuffer, failLock;
    std::vector<std::string> log;
};

TEST_F(ScreenshotSave, FailuresReleaseWhatWasMadeAndWriteNothing) {
    const FailureCase cases[] = {
        {"image surface not created",
         true,
         false,
         false,
         {"GetDisplayMode", "CreateImageSurface 800 600 D3DFMT_A8R8G8B8"}},
        {"front buffer not copied",
         false,
         true,
         false,
         {"GetDisplayMode", "CreateImageSurface 800 600 D3DFMT_A8R8G8B8", "GetFrontBuffer", "Release surf1"}},
        {"lock refused",
         false,
         false,
         true,
         {"GetDisplayMode", "CreateImageSurface 800 600 D3DFMT_A8R8G8B8", "GetFrontBuffer",
          "LockRect surf1 D3DLOCK_READONLY", "Release surf1"}},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new device per case starts with an empty log, no live objects and no failure flags
        // from the case before.
        RecordingDevice* capture = new RecordingDevice();  // its first surface is surf1
        capture->failCreateImageSurface = c.failSurface;
        capture->failGetFrontBuffer = c.failFrontBuffer;
        capture->failSurfaceLock = c.failLock;
        g_device = capture;
        scene->SaveScreenshot();
        // The fixture's device goes back before the checks, so that the Scene is later torn down
        // with the device it was built on.
        g_device = device;
        EXPECT_EQ(c.log, capture->log);
        EXPECT_EQ(0, capture->liveObjects);
        EXPECT_FALSE(FileExists("screen000.bmp"));
        capture->Release();
    }
}

// A device whose image surfaces describe themselves with a size of their own,
// as a broken driver might: the writer must refuse what the headers cannot hold.
class LyingSurface : public IDirect3DSurface8 {
public:
    // These have no initial value, so a test must set both before GetDesc is called.
    UINT width, height;
    std::vector<uint8_t> pixels = std::vector<uint8_t>(4096, 0x55);
    int locks = 0, unlocks = 0, refs = 1;
    ULONG AddRef() override { return ++refs; }
    // Only counts and never deletes, because the surface is a member of LyingDevice and is
    // destroyed with it.
    ULONG Release() override { return --refs; }
    HRESULT GetDesc(D3DSURFACE_DESC* desc) override {
        std::memset(desc, 0, sizeof *desc);
        desc->Format = D3DFMT_A8R8G8B8;
        desc->Width = width;
        desc->Height = height;
        return D3D_OK;
    }
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT*, DWORD) override {
        ++locks;
        // 64 bytes hold exactly 16 pixels of four bytes. A width of 17 needs 68, which makes the
        // pitch too short.
        locked->Pitch = 64;
        locked->pBits = pixels.data();
        return D3D_OK;
    }
    HRESULT UnlockRect() override {
        ++unlocks;
        return D3D_OK;
    }
};

class LyingDevice : public RecordingDevice {
public:
    LyingSurface surface;
    HRESULT CreateImageSurface(UINT, UINT, D3DFORMAT, IDirect3DSurface8** out) override {
        // The requested size is ignored and the one surface is handed out with an added reference,
        // so a caller that releases it once brings the count back to 1.
        ++surface.refs;
        *out = &surface;
        return D3D_OK;
    }
    HRESULT GetFrontBuffer(IDirect3DSurface8*) override { return D3D_OK; }
};

TEST_F(ScreenshotSave, SizesTheHeadersCannotHoldAreRefused) {
    // Zero sizes have no pixels, 70000 x 70000 needs about 14.7 billion bytes, beyond a 32-bit
    // size field, and 0x80000000 does not fit a signed 32-bit width.
    const struct { UINT width, height; } cases[] = {{0, 600}, {16, 0}, {0, 0}, {70000, 70000}, {0x80000000u, 1}};
    // Lives on the stack, so g_device must be set back before the test returns. The checks in
    // between are EXPECTs, which do not leave the function early.
    LyingDevice lying;
    g_device = &lying;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        lying.surface.width = c.width;
        lying.surface.height = c.height;
        lying.surface.refs = 1;
        lying.surface.locks = lying.surface.unlocks = 0;
        scene->SaveScreenshot();
        EXPECT_EQ(lying.surface.locks, lying.surface.unlocks) << "surface left locked";
        EXPECT_EQ(1, lying.surface.refs) << "surface not released";
        EXPECT_FALSE(FileExists("screen000.bmp"));
    }
    // A pitch shorter than a row of pixels is refused too: 16 pixels need 64 bytes.
    lying.surface.width = 17;
    lying.surface.height = 2;
    scene->SaveScreenshot();
    EXPECT_FALSE(FileExists("screen000.bmp"));
    // The same device with a sane size writes a file.
    lying.surface.width = 16;
    lying.surface.height = 4;
    scene->SaveScreenshot();
    // Shows that the refusals above came from the sizes and not from this device: 16 pixels take
    // 48 bytes per row, so the file has 246.
    EXPECT_EQ(54u + 48 * 4, ReadWholeFile("screen000.bmp").size());
    g_device = device;
}

TEST_F(ScreenshotSave, OutputThatCannotBeOpenedIsSkipped) {
    device->displayMode.Width = 4;
    device->displayMode.Height = 2;
    // Stops at 997 so that the test can put its own entry at 998, the name used when all are
    // taken.
    for (int n = 0; n < 998; ++n) {
        Touch(Name(n).c_str());
    }
    // A directory opens for reading but not with "wb".
    ASSERT_EQ(0, mkdir("screen998.bmp", 0755));
    scene->SaveScreenshot();  // LeakSanitizer checks the buffer is freed
    EXPECT_EQ(liveBefore, device->liveObjects);
    struct stat info;
    ASSERT_EQ(0, stat("screen998.bmp", &info));
    EXPECT_TRUE(S_ISDIR(info.st_mode));
}

TEST_F(ScreenshotSave, ALinkAtTheLastNameIsReplacedNotFollowed) {
    device->displayMode.Width = 4;
    device->displayMode.Height = 2;
    for (int n = 0; n < 998; ++n) {
        Touch(Name(n).c_str());
    }
    // The link's directory exists, so a write that followed the link would succeed and create
    // outside.bmp, which the last check would then find.
    ASSERT_EQ(0, mkdir("inside", 0755));
    ASSERT_EQ(0, symlink("inside/outside.bmp", "screen998.bmp"));
    scene->SaveScreenshot();
    struct stat info;
    ASSERT_EQ(0, lstat("screen998.bmp", &info));
    EXPECT_TRUE(S_ISREG(info.st_mode)) << "the link itself is replaced by the picture";
    EXPECT_EQ(54u + 24, ReadWholeFile("screen998.bmp").size());
    EXPECT_FALSE(FileExists("inside/outside.bmp")) << "the picture went through the link";
}

// A file-size limit makes the pixel write fail part-way, as a full disk would.
class WriteLimit {
public:
    explicit WriteLimit(rlim_t bytes) {
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        // By default this signal ends the process when a write passes the limit; ignored, the
        // write simply fails. It is set before the limit takes effect.
        sigaction(SIGXFSZ, &ignore, &previousAction);
        getrlimit(RLIMIT_FSIZE, &previousLimit);
        struct rlimit small = previousLimit;
        // Only the soft limit is lowered. The hard limit stays, so the destructor may raise the
        // soft one again without privileges.
        small.rlim_cur = bytes;
        EXPECT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
    }
    ~WriteLimit() {
        // Undone in reverse order, so the limit is never in force while the signal has its old
        // action. Both settings cover the whole process, which is why the tests keep this object
        // in a narrow block.
        setrlimit(RLIMIT_FSIZE, &previousLimit);
        sigaction(SIGXFSZ, &previousAction, nullptr);
    }

private:
    struct sigaction previousAction = {};
    struct rlimit previousLimit = {};
};

TEST_F(ScreenshotSave, AFailedWriteKeepsTheFileAlreadyThere) {
    for (int n = 0; n < 998; ++n) {
        Touch(Name(n).c_str());
    }
    FILE* mine = std::fopen("screen998.bmp", "wb");
    ASSERT_NE(nullptr, mine);
    std::fputs("the user's own picture", mine);
    std::fclose(mine);
    {
        // 100000 bytes leave room for the headers but not for the pixels, so the failure comes in
        // the middle of the image.
        WriteLimit limit(100000);
        scene->SaveScreenshot();  // 800 x 600: 1440054 bytes wanted
    }
    const std::vector<uint8_t> bytes = ReadWholeFile("screen998.bmp");
    EXPECT_EQ("the user's own picture", std::string(bytes.begin(), bytes.end()));
    int strays = 0;
    for (const auto& entry : std::filesystem::directory_iterator("."))
        if (entry.path().filename().string().rfind(".screen", 0) == 0) strays++;
    EXPECT_EQ(0, strays) << "the half-written file beside it was removed";
}

TEST_F(ScreenshotSave, ShortWriteLeavesNoFileAndKeepsTheNumberFree) {
    bool leftBehind;
    {
        // The file check is made inside the block but asserted after it, when the limit has been
        // lifted.
        WriteLimit limit(100000);
        scene->SaveScreenshot();  // 800 x 600: 1440054 bytes wanted
        leftBehind = FileExists("screen000.bmp");
    }
    EXPECT_FALSE(leftBehind) << "a short screenshot file was left behind";

    // Without the limit the same Scene must succeed, and landing on number 0 shows that the failed
    // attempt used up no name.
    scene->SaveScreenshot();
    EXPECT_EQ(1440054u, ReadWholeFile("screen000.bmp").size()) << "the next screenshot takes the freed number";
    EXPECT_FALSE(FileExists("screen001.bmp"));
}

}  // namespace
