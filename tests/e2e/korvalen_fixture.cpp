// The end-to-end fixture: display, working directory, program, screenshots.
#include "tests/e2e/korvalen_fixture.h"
#ifdef KORVALEN_WINE
#include "tests/windows/x_grab.h"
#endif

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#ifndef KORVALEN_BINARY
#error "KORVALEN_BINARY must name the program under test"
#endif
#ifndef KORVALEN_DATA_DIR
#error "KORVALEN_DATA_DIR must name the shipped data directory"
#endif

namespace e2e {

namespace fs = std::filesystem;

namespace {

// The length test comes first, so the compares at 6 and 9 stay in range: 6 letters, 3 digits and 4
// for the extension make 13. "screen007.bmp" passes, "screen1000.bmp" with its 14 does not.
bool IsScreenshotName(const std::string& name) {
    return name.size() == 13 && name.compare(0, 6, "screen") == 0 && name.compare(9, 4, ".bmp") == 0 &&
           std::all_of(name.begin() + 6, name.begin() + 9, [](char c) { return c >= '0' && c <= '9'; });
}

#ifndef KORVALEN_WINE
const int kShotTimeoutMs = 8000;
const int kStableMs = 200;

// -1 marks a file that is gone, which keeps it apart from one just created and still 0 bytes long.
long long FileSize(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}
#endif

}  // namespace

// The ASSERTs return from this function alone, so a derived SetUp has to wrap the call in
// ASSERT_NO_FATAL_FAILURE to stop as well. The data is copied so that a test can change its files
// without touching the shipped ones.
void KorvalenTest::SetUp() {
    binary_ = KORVALEN_BINARY;
    std::string error;
    ASSERT_TRUE(x_.Start(&error, xOptions_)) << error;
    std::error_code ec;
    fs::copy(KORVALEN_DATA_DIR, Path("data"), fs::copy_options::recursive, ec);
    ASSERT_FALSE(ec) << "copying " << KORVALEN_DATA_DIR << ": " << ec.message();
    // Each test decides whether there is a settings file.
    fs::remove(Path("data/init.txt"), ec);
    ASSERT_TRUE(fs::exists(Path("data/textura.JPG"))) << "data/ lacks textura.JPG";
    ASSERT_TRUE(fs::exists(Path("data/font.bmp"))) << "data/ lacks font.bmp";
}

// A positive pid_ means the exit has not been collected yet; WaitExit and Running reset it to -1.
// The program is stopped before the display it draws on.
void KorvalenTest::TearDown() {
    if (pid_ > 0) {
        Stop(pid_, 2000);
        pid_ = -1;
    }
#ifdef KORVALEN_WINE
    e2e::Run({"wineserver", "-k"}, {}, 10000);  // Wine's own processes go with the display
#endif
    if (HasFailure()) {
        std::string log = Log();
        if (!log.empty()) std::cerr << "---- korvalen output ----\n" << log << "---- end ----\n";
    }
    x_.Stop();
}

void KorvalenTest::WriteSettings(const std::string& text) { WriteDataFile("init.txt", text); }

// fs::remove returns false for a name that does not exist, so removing a missing file fails the
// test too.
void KorvalenTest::RemoveDataFile(const std::string& name) {
    std::error_code ec;
    ASSERT_TRUE(fs::remove(Path("data/" + name), ec)) << name;
}

void KorvalenTest::WriteDataFile(const std::string& name, const std::string& bytes) {
    // Binary mode matters for images such as a BMP, whose bytes must reach the file unchanged.
    std::ofstream out(Path("data/" + name), std::ios::binary | std::ios::trunc);
    out << bytes;
    ASSERT_TRUE(out.good()) << "writing data/" << name;
}

void KorvalenTest::StartProgram() {
    pid_ = SpawnProgram(x_, "korvalen.log");
    ASSERT_GT(pid_, 0) << "fork failed";
}

// The pid is returned and not stored: StartProgram keeps it in pid_, while another caller has to
// wait for or stop its process itself, since TearDown knows pid_ alone.
pid_t KorvalenTest::SpawnProgram(const XServer& display, const std::string& logName) {
    SpawnOptions options;
    options.cwd = dir_.Path();
    options.logPath = Path(logName);
    // A few rasteriser threads each: e2e tests may run side by side.
    // The working directory is also the configuration home: no settings of the user's own reach a test.
    options.env = {display.DisplayEnv(), "LP_NUM_THREADS=4", "XDG_CONFIG_HOME=" + dir_.Path()};
    options.env.insert(options.env.end(), env_.begin(), env_.end());
#ifdef KORVALEN_WINE
    // The Windows build under Wine, in the prefix scripts/test-windows.sh made.
    return Spawn({"wine", binary_}, options);
#else
    return Spawn({binary_}, options);
#endif
}

void KorvalenTest::StartWindowed(const std::string& settings) {
    ASSERT_NO_FATAL_FAILURE(WriteSettings(settings));
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    window_ = WaitMainWindow();
    ASSERT_NE(window_, 0u) << "no window \"Korvalen\" appeared";
    // The window is shown, then moved to its place: wait for the final geometry.
    long long deadline = NowMs() + 5000;
    WindowGeometry g;
    // If the window does not reach its place within 5 s the loop just ends; the check after it
    // asks for a viewable window, not for the position.
    do {
        g = x_.Geometry(window_);
        if (g.viewable && g.x == kClientX && g.y == kClientY) break;
        SleepMs(25);
    } while (NowMs() < deadline);
    ASSERT_TRUE(g.viewable) << "the main window is not viewable";
    Settle();
#ifdef KORVALEN_WINE
    // Wine shows the window before its first frames reach the X server.
    for (deadline = NowMs() + 10000; NowMs() < deadline; SleepMs(100)) {
        const Image screen = GrabScreen(x_.Display());
        // Enough is drawn once more than half of the client area, 240000 of 800 x 600 pixels, is
        // not pure black. Running out of time here is no failure.
        if (!screen.Empty() && CountIf(screen, {kClientX, kClientY, kClientWidth, kClientHeight}, [](const Rgb& p) {
                                   return p.r + p.g + p.b > 0;
                               }) > kClientWidth * kClientHeight / 2)
            break;
    }
#endif
}

// Looks before it checks the time, so even a timeout of 0 gets one look. Returns 0 early when the
// program has ended, and that check by Running() also uses up the exit code.
unsigned long KorvalenTest::WaitMainWindow(int timeoutMs) {
    long long deadline = NowMs() + timeoutMs;
    for (;;) {
        std::vector<unsigned long> windows = x_.FindWindows("Korvalen");
        if (!windows.empty()) return windows.back();
        if (!Running() || NowMs() >= deadline) return 0;
        SleepMs(25);
    }
}

// On a timeout pid_ is kept and the call can be repeated. After a success it is -1, so a second
// call returns false at once.
bool KorvalenTest::WaitExit(int timeoutMs, int* code) {
    if (pid_ <= 0) return false;
    if (!e2e::WaitExit(pid_, timeoutMs, code)) return false;
    pid_ = -1;
    return true;
}

// Polls with a timeout of 0. When the program turns out to have ended, its exit code is dropped
// here and a later WaitExit returns false, so a test that needs the code must call WaitExit first.
bool KorvalenTest::Running() {
    if (pid_ <= 0) return false;
    int code = 0;
    if (e2e::WaitExit(pid_, 0, &code)) {
        pid_ = -1;
        return false;
    }
    return true;
}

// A log that does not exist reads as an empty string. Output sent to another logName through
// SpawnProgram is not included.
std::string KorvalenTest::Log() const {
    std::ifstream in(Path("korvalen.log"));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The window is looked up again because its id may have changed while the key was down; the
// release then goes to the present window. If none is found, the old id stays in use.
void KorvalenTest::Release(const std::string& keys) {
    std::vector<unsigned long> windows = x_.FindWindows("Korvalen");
    if (!windows.empty()) window_ = windows.back();
    x_.KeyUp(window_, keys);
}

bool KorvalenTest::WaitGeometry(int x, int y, int width, int height, int timeoutMs, WindowGeometry* last) {
    long long deadline = NowMs() + timeoutMs;
    do {
        for (unsigned long w : x_.FindWindows("Korvalen")) {
            // *last takes the geometry of each window looked at, so after a failure it holds the
            // latest one for the message. It stays untouched if no window was found.
            WindowGeometry g = x_.Geometry(w);
            *last = g;
            if (g.viewable && g.x == x && g.y == y && g.width == width && g.height == height) {
                window_ = w;
                return true;
            }
        }
        SleepMs(20);
    } while (NowMs() < deadline && Running());
    return false;
}

// Keys go down in the given order and up in reverse: for {"ctrl", "l"}, l is released while ctrl
// is still down, so the program does not see l alone. The time counts from the last press.
void KorvalenTest::HoldFor(const std::vector<std::string>& keys, int ms) {
    for (const std::string& k : keys) Hold(k);
    SleepMs(ms);
    for (auto k = keys.rbegin(); k != keys.rend(); ++k) Release(*k);
}

std::vector<std::string> KorvalenTest::ScreenshotFiles() const {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir_.Path().c_str())) {
        while (dirent* e = readdir(d))
            if (IsScreenshotName(e->d_name)) names.push_back(e->d_name);
        closedir(d);
    }
    // readdir promises no order, but set_difference in Screenshot needs sorted lists. With three
    // fixed digits the text order is also the numeric one: screen009 before screen010.
    std::sort(names.begin(), names.end());
    return names;
}

Image KorvalenTest::Screenshot() {
#ifdef KORVALEN_WINE
    // Wine's GetFrontBuffer reads black on Xvfb: the picture comes from the X server.
    Image screen = GrabScreen(x_.Display());
    if (screen.Empty()) ADD_FAILURE() << "could not read the screen of " << x_.Display();
    return screen;
#else
    // New pictures are told by name against this list, so a file already present does not count
    // even if it is rewritten.
    std::vector<std::string> before = ScreenshotFiles();
    auto fresh = [&]() {
        std::vector<std::string> now = ScreenshotFiles(), added;
        std::set_difference(now.begin(), now.end(), before.begin(), before.end(), std::back_inserter(added));
        return added;
    };
    Hold("F12");
    // One deadline serves both waits: time spent until the first file appears is taken from the 8
    // s left for the files to settle.
    long long deadline = NowMs() + kShotTimeoutMs;
    while (fresh().empty() && NowMs() < deadline) SleepMs(10);
    Release("F12");
    // Wait until no file is added or grows any more.
    std::map<std::string, long long> last;
    long long stableSince = NowMs();
    while (NowMs() < deadline) {
        std::map<std::string, long long> sizes;
        for (const std::string& name : fresh()) sizes[name] = FileSize(Path(name));
        // Comparing the whole map catches a new name as well as a changed size; either restarts
        // the 200 ms of quiet that must pass before the file is read.
        if (sizes != last) {
            last = sizes;
            stableSince = NowMs();
        } else if (NowMs() - stableSince >= kStableMs) {
            break;
        }
        SleepMs(20);
    }
    std::vector<std::string> added = fresh();
    if (added.empty()) {
        ADD_FAILURE() << "F12 held for " << kShotTimeoutMs << " ms wrote no screenshot";
        return Image();
    }
    BmpHeader header;
    Image image;
    std::string error;
    // Holding F12 may write several pictures; the names are sorted, so the last has the highest
    // number. All of them are deleted even when reading fails, so none is left over for the next
    // call.
    bool ok = ReadBmp(Path(added.back()), &header, &image, &error);
    for (const std::string& name : added) fs::remove(Path(name));
    if (!ok) {
        ADD_FAILURE() << error;
        return Image();
    }
    return image;
#endif
}

// Fails without ending the test and returns an empty image, so callers check Empty() before
// measuring.
Image KorvalenTest::ClientShot() {
    Image desktop = Screenshot();
    if (desktop.Empty()) return desktop;
    WindowGeometry g = x_.Geometry(window_);
    // Crop needs the whole client area inside the picture: at x = 500 a width of 800 would end at
    // 1300, beyond a 1280 pixel desktop.
    if (!g.viewable || g.x < 0 || g.y < 0 || g.x + g.width > desktop.Width() || g.y + g.height > desktop.Height() ||
        g.width != kClientWidth || g.height != kClientHeight) {
        ADD_FAILURE() << "client area " << g.width << "x" << g.height << " at (" << g.x << "," << g.y
                      << ") does not fit an 800x600 picture inside the " << desktop.Width() << "x" << desktop.Height()
                      << " screenshot";
        return Image();
    }
    return desktop.Crop({g.x, g.y, g.width, g.height});
}

// The keys stay down while the picture is taken and are released even if it fails. The second
// Settle keeps their effect out of a picture taken right afterwards.
Image KorvalenTest::ShotHolding(const std::vector<std::string>& keys) {
    for (const std::string& k : keys) Hold(k);
    Settle();
    Image shot = ClientShot();
    for (auto k = keys.rbegin(); k != keys.rend(); ++k) Release(*k);
    Settle();
    return shot;
}

}  // namespace e2e
