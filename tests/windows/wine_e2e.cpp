// The shared part of the Windows program's e2e tests under Wine.
#include "tests/windows/wine_e2e.h"

#include <cstdlib>
#include <filesystem>

#include "tests/windows/x_grab.h"

namespace e2e {

namespace {

// The fog grey, and what the cubes show through it: clearly off the grey, and not the black of no frame.
bool IsNearFog(const Rgb& p) { return GreyDistance(p) <= 12; }
bool IsCubeColour(const Rgb& p) { return GreyDistance(p) > 24 && p.r + p.g + p.b > 60; }

}  // namespace

void WineTest::PressFocused(const std::string& key, int ms) {
    // F4 gives the program a new window: the one shown now takes the key.
    const std::vector<unsigned long> shown = x_.FindWindows("Korvalen");
    if (!shown.empty()) window_ = shown.back();
    x_.Tool({"xdotool", "windowactivate", "--sync", WindowId(window_)});
    SleepMs(300);
    // Down and up on the keyboard itself (XTEST). Sent to a window that has
    // lost the focus (xdotool's --window does so), the release would be an
    // XSendEvent, which Wine ignores and which leaves the keyboard's key down:
    // the server's autorepeat then presses it again and again (F4 switching
    // for as long as the program runs).
    x_.KeyboardDown(key);
    SleepMs(ms);
    x_.KeyboardUp(key);
}

void WineTest::ExpectMessageThenExitZero(const std::string& caption, const std::string& text) {
    const unsigned long box = x_.WaitWindow(caption, 20000);
    ASSERT_NE(0u, box) << "no message box \"" << caption << "\"";
    x_.KeyToActive(box, "Return");
    int code = -1;
    ASSERT_TRUE(WaitExit(10000, &code)) << "still running after the message";
    EXPECT_EQ(0, code);
    // Wine's message-box trace: MSGBOX_OnInit L"<text>"
    EXPECT_NE(std::string::npos, Log().find("MSGBOX_OnInit L\"" + text)) << "the message is not \"" << text << "...\"";
}

void WineTest::ExpectScenePicture() {
    const WindowGeometry g = x_.Geometry(window_);
    ASSERT_TRUE(g.viewable && g.width == kClientWidth && g.height == kClientHeight)
        << "client area " << g.width << "x" << g.height;
    // Wine shows the window before its first frames reach the X server.
    Image client;
    for (long long deadline = NowMs() + 10000; NowMs() < deadline; SleepMs(100)) {
        const Image screen = GrabScreen(x_.Display());
        ASSERT_FALSE(screen.Empty()) << "could not read the screen of " << x_.Display();
        client = screen.Crop({g.x, g.y, g.width, g.height});
        if (CountIf(client, kSceneRegion, IsNearFog) > kSceneRegion.width * kSceneRegion.height / 4) break;
    }
    const int pixels = kSceneRegion.width * kSceneRegion.height;
    const int fog = CountIf(client, kSceneRegion, IsNearFog), cubes = CountIf(client, kSceneRegion, IsCubeColour);
    EXPECT_GT(fog, pixels / 4) << "fog grey: " << fog << " of " << pixels << " pixels";
    EXPECT_GT(cubes, pixels / 100) << "cube colours: " << cubes << " of " << pixels << " pixels";
}

std::string WineTest::DllOverrides(const std::string& overrides) {
    const char* run = std::getenv("WINEDLLOVERRIDES");
    return "WINEDLLOVERRIDES=" + (run && *run ? std::string(run) + ";" : std::string()) + overrides;
}

std::set<std::string> WineTest::FileNames(const std::string& directory) {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(directory, ec))
        names.insert(std::filesystem::relative(entry.path(), directory, ec).generic_string());
    return names;
}

}  // namespace e2e
