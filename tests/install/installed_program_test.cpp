// The installed korvalen, started as a menu would start it: from an empty working
// directory, on its own Xvfb with openbox, finding its data in the installation
// and its settings in the user's configuration home, never writing settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/bmp_image.h"
#include "tests/e2e/process.h"
#include "tests/e2e/x_server.h"

#ifndef KORVALEN_INSTALLED_PROGRAM
#error "KORVALEN_INSTALLED_PROGRAM must name the program in the test's install prefix"
#endif

namespace e2e {
namespace {

namespace fs = std::filesystem;

const char kQuestion[] = "Start FullScreen?";
// Where the window manager puts the client area of the program's window.
const int kClientX = 20;
const int kClientY = 30;

// The program under test: KORVALEN_PROGRAM when set (a path, or a bare name looked
// up in PATH as a desktop entry's Exec line is), else the one in the install prefix.
std::string Program() {
    const char* program = std::getenv("KORVALEN_PROGRAM");
    return program && program[0] ? program : KORVALEN_INSTALLED_PROGRAM;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool IsFogGrey(const Rgb& p) { return p.r == 128 && p.g == 128 && p.b == 128; }
bool IsColoured(const Rgb& p) { return Chroma(p) > 8; }
bool IsWhite(const Rgb& p) { return p.r >= 200 && p.g >= 200 && p.b >= 200; }

class InstalledProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(x_.Start(&error)) << error;
        char pattern[] = "/tmp/korvalen-installed-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        fs::create_directories(Work());
        fs::create_directories(Home());
    }
    void TearDown() override {
        if (pid_ > 0) Stop(pid_, 2000);
        if (HasFailure())
            std::cerr << "---- korvalen output ----\n" << ReadAll(root_ + "/korvalen.log") << "---- end ----\n";
        x_.Stop();
        std::error_code ec;
        if (!root_.empty()) fs::remove_all(root_, ec);
    }

    std::string Work() const { return root_ + "/cwd"; }  // the working directory, empty at the start
    std::string Home() const { return root_ + "/home"; }

    void WriteFile(const std::string& path, const std::string& text) {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
        ASSERT_EQ(ReadAll(path), text) << path;
    }

    // Starts the program in cwd (Work() when empty) with HOME and XDG_CONFIG_HOME as given.
    void Start(const std::string& xdgConfigHome, const std::string& program = Program(), const std::string& cwd = "") {
        SpawnOptions options;
        options.cwd = cwd.empty() ? Work() : cwd;
        options.logPath = root_ + "/korvalen.log";
        options.env = {x_.DisplayEnv(), "LP_NUM_THREADS=4", "HOME=" + Home(), "XDG_CONFIG_HOME=" + xdgConfigHome};
        pid_ = Spawn({program}, options);
        ASSERT_GT(pid_, 0) << "fork failed";
    }
    // A configuration home whose settings ask for the default window, without the question.
    std::string WindowSettingsHome() {
        const std::string home = root_ + "/config";
        WriteFile(home + "/korvalen/init.txt", "fullscreen = n\n");
        return home;
    }

    // Waits for the main window at its place with the client size expected.
    void ExpectWindow(int width, int height) {
        long long deadline = NowMs() + 10000;
        WindowGeometry g;
        while (NowMs() < deadline) {
            std::vector<unsigned long> windows = x_.FindWindows("Korvalen");
            if (!windows.empty()) {
                window_ = windows.back();
                g = x_.Geometry(window_);
                if (g.viewable && g.x == kClientX && g.y == kClientY && g.width == width && g.height == height) break;
            }
            int code = 0;
            ASSERT_FALSE(WaitExit(pid_, 0, &code)) << "the program ended with " << code;
            SleepMs(25);
        }
        ASSERT_NE(window_, 0u) << "no window \"Korvalen\" appeared";
        EXPECT_TRUE(g.viewable);
        EXPECT_EQ(g.x, kClientX);
        EXPECT_EQ(g.y, kClientY);
        EXPECT_EQ(g.width, width);
        EXPECT_EQ(g.height, height);
    }

    std::vector<std::string> WorkFiles() const {
        std::vector<std::string> names;
        for (const fs::directory_entry& e : fs::directory_iterator(Work())) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Holds F12 until a screenshot has landed in the working directory and checks
    // the window's part of it: the cubes with their texture in fog, the frame rate
    // in the font. Only screenshots are ever written there.
    void ExpectPictureInScreenshot(int width, int height) {
        x_.KeyDown(window_, "F12");
        long long deadline = NowMs() + 8000;
        while (WorkFiles().empty() && NowMs() < deadline) SleepMs(10);
        x_.KeyUp(window_, "F12");
        SleepMs(500);  // the frames still being written finish
        std::vector<std::string> files = WorkFiles();
        ASSERT_FALSE(files.empty()) << "F12 wrote nothing into the working directory";
        EXPECT_EQ(files.front(), "screen000.bmp");
        for (const std::string& name : files)
            EXPECT_TRUE(name.size() == 13 && name.compare(0, 6, "screen") == 0 && name.compare(9, 4, ".bmp") == 0)
                << "the working directory holds " << name;
        BmpHeader header;
        Image desktop;
        std::string error;
        ASSERT_TRUE(ReadBmp(Work() + "/screen000.bmp", &header, &desktop, &error)) << error;
        ASSERT_GE(desktop.Width(), kClientX + width);
        ASSERT_GE(desktop.Height(), kClientY + height);
        Image client = desktop.Crop({kClientX, kClientY, width, height});
        const Rect scene{0, 20, width, height - 20};
        const int scenePixels = scene.width * scene.height;
        EXPECT_GT(CountIf(client, scene, IsFogGrey), scenePixels / 20) << "fog-grey background";
        EXPECT_GT(CountIf(client, scene, IsColoured), scenePixels / 50) << "the installed texture on the cubes";
        EXPECT_GT(CountIf(client, {0, 0, 60, 16}, IsWhite), 10) << "the frame rate in the installed font";
    }

    XServer x_;
    std::string root_;
    pid_t pid_ = -1;
    unsigned long window_ = 0;
};

TEST_F(InstalledProgramTest, StartsFromAnEmptyDirectoryAsksAndShowsThePicture) {
    // No settings anywhere: the question, then the default window.
    ASSERT_NO_FATAL_FAILURE(Start(""));
    unsigned long box = x_.WaitWindow(kQuestion, 10000);
    ASSERT_NE(box, 0u) << "no question box \"" << kQuestion << "\" appeared";
    x_.KeyToActive(box, "Escape");  // No: a window
    ASSERT_TRUE(x_.WaitNoWindow(kQuestion, 5000));
    ASSERT_NO_FATAL_FAILURE(ExpectWindow(800, 600));
    SleepMs(300);
    ASSERT_NO_FATAL_FAILURE(ExpectPictureInScreenshot(800, 600));
    std::vector<std::string> homeFiles;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(Home()))
        if (e.path().string().find("korvalen") != std::string::npos) homeFiles.push_back(e.path());
    EXPECT_TRUE(homeFiles.empty()) << "the program wrote " << homeFiles.front();
}

// The settings come from the configuration home: $XDG_CONFIG_HOME when it is an
// absolute directory, else $HOME/.config; an empty or relative variable is passed over.
TEST_F(InstalledProgramTest, SettingsComeFromTheUsersConfigurationHome) {
    const std::string homeSettings = "fullscreen = n\nwidth = 640\nheight = 480\n";
    const std::string xdgSettings = "fullscreen = n\nwidth = 720\nheight = 400\n";
    const struct {
        const char* xdg;  // "@" the absolute path of the test's xdg directory
        int width, height;
    } cases[] = {
        {"", 640, 480},
        {"../xdg", 640, 480},  // relative: it would reach the xdg directory from the working directory
        {"@", 720, 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "XDG_CONFIG_HOME \"" << c.xdg << "\"");
        ASSERT_NO_FATAL_FAILURE(WriteFile(Home() + "/.config/korvalen/init.txt", homeSettings));
        ASSERT_NO_FATAL_FAILURE(WriteFile(root_ + "/xdg/korvalen/init.txt", xdgSettings));
        ASSERT_NO_FATAL_FAILURE(Start(std::string(c.xdg) == "@" ? root_ + "/xdg" : c.xdg));
        ASSERT_NO_FATAL_FAILURE(ExpectWindow(c.width, c.height));
        EXPECT_TRUE(x_.FindWindows(kQuestion).empty()) << "the settings say: a window, no question";
        SleepMs(300);
        ASSERT_NO_FATAL_FAILURE(ExpectPictureInScreenshot(c.width, c.height));
        Stop(pid_, 2000);
        pid_ = -1;
        window_ = 0;
        EXPECT_EQ(ReadAll(Home() + "/.config/korvalen/init.txt"), homeSettings) << "settings are never written";
        EXPECT_EQ(ReadAll(root_ + "/xdg/korvalen/init.txt"), xdgSettings) << "settings are never written";
        for (const std::string& name : WorkFiles()) fs::remove(Work() + "/" + name);
    }
}

// A plain file named data in the working directory stands neither for the
// settings nor for the texture and the font: they come from their next places.
TEST_F(InstalledProgramTest, APlainFileNamedDataInTheWorkingDirectoryHidesNothing) {
    ASSERT_NO_FATAL_FAILURE(WriteFile(Work() + "/data", "not a directory"));
    ASSERT_NO_FATAL_FAILURE(WriteFile(root_ + "/xdg/korvalen/init.txt", "fullscreen = n\nwidth = 720\nheight = 400\n"));
    ASSERT_NO_FATAL_FAILURE(Start(root_ + "/xdg"));
    ASSERT_NO_FATAL_FAILURE(ExpectWindow(720, 400));
    EXPECT_TRUE(x_.FindWindows("ERROR").empty()) << "the installed texture and font were not found";
}

// The prefix copied elsewhere: the program reads the data beside itself, and a
// missing or damaged file there ends in the error box as in a working directory.
TEST_F(InstalledProgramTest, AMovedPrefixReadsTheDataBesideItAndEndsInTheErrorBoxWhenThatIsBroken) {
    const fs::path installed = fs::path(KORVALEN_INSTALLED_PROGRAM).parent_path().parent_path();
    const struct {
        const char* name;
        const char* file;     // in share/korvalen/data
        const char* content;  // nullptr: removed
    } cases[] = {
        {"intact", nullptr, nullptr},
        {"texture damaged", "textura.JPG", "\xFF\xD8\xFF\xE0 truncated"},
        {"font missing", "font.bmp", nullptr},
    };
    const std::string settings = WindowSettingsHome();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string moved = root_ + "/moved";
        std::error_code ec;
        fs::remove_all(moved, ec);
        fs::copy(installed, moved, fs::copy_options::recursive, ec);
        ASSERT_FALSE(ec) << "copying " << installed << ": " << ec.message();
        if (c.file && c.content) {
            ASSERT_NO_FATAL_FAILURE(WriteFile(moved + "/share/korvalen/data/" + c.file, c.content));
        } else if (c.file) {
            ASSERT_TRUE(fs::remove(moved + "/share/korvalen/data/" + c.file));
        }
        ASSERT_NO_FATAL_FAILURE(Start(settings, moved + "/bin/korvalen"));
        if (!c.file) {
            ASSERT_NO_FATAL_FAILURE(ExpectWindow(800, 600));
            SleepMs(300);
            ASSERT_NO_FATAL_FAILURE(ExpectPictureInScreenshot(800, 600));
            Stop(pid_, 2000);
        } else {
            unsigned long box = x_.WaitWindow("ERROR", 10000);
            ASSERT_NE(box, 0u) << "no message box \"ERROR\" appeared";
            EXPECT_TRUE(x_.FindWindows("Korvalen").empty());
            x_.KeyToActive(box, "Return");
            int code = -1;
            ASSERT_TRUE(WaitExit(pid_, 5000, &code)) << "still running 5 s after the box was dismissed";
            EXPECT_EQ(code, 0);
        }
        pid_ = -1;
        window_ = 0;
        for (const std::string& name : WorkFiles()) fs::remove(Work() + "/" + name);
    }
}

// Started where nothing can be written (as a menu may start it): F12 saves
// nothing, and the program goes on and ends normally.
TEST_F(InstalledProgramTest, InADirectoryThatCannotBeWrittenF12DoesNothingAndItGoesOn) {
    // Not even root may create files in /proc.
    ASSERT_NO_FATAL_FAILURE(Start(WindowSettingsHome(), Program(), "/proc"));
    ASSERT_NO_FATAL_FAILURE(ExpectWindow(800, 600));
    x_.KeyDown(window_, "F12");
    SleepMs(1000);
    x_.KeyUp(window_, "F12");
    int code = -1;
    ASSERT_FALSE(WaitExit(pid_, 500, &code)) << "the program ended with " << code;
    EXPECT_EQ(x_.FindWindows("Korvalen").size(), 1u);
    x_.KeyDown(window_, "Escape");
    SleepMs(120);
    x_.KeyUp(window_, "Escape");
    ASSERT_TRUE(WaitExit(pid_, 5000, &code)) << "Escape did not end the program";
    pid_ = -1;
    EXPECT_EQ(code, 27) << "the ending of Escape: the wParam of its key message, VK_ESCAPE";
}

}  // namespace
}  // namespace e2e
