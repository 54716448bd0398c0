// The F4 rebuild on a real X display with a window manager, as the main loop
// does it: the Scene deleted, the display torn down, the mode inverted and the
// display built again, fifty times in a row, with messages pumped and frames
// drawn in every state, on each present path. Needs DISPLAY (the test command
// starts Xvfb and openbox, with a screen of 1280 x 1024, or of the full-screen
// size for full screen in an exact mode) or SDL's offscreen driver; fails
// without either. A message box would block on a real display, so a watchdog
// ends the run when a step does not return.
#include <gtest/gtest.h>

#include <SDL.h>

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/app.h"
#include "platform/d3d8/desktop/desktop_private.h"
#include "platform/win32/sdl/sdl_backend.h"
#include "scene/scene.h"
#include "tests/support/files.h"
#include "tests/support/pinned_libraries.h"

namespace {

const int kCycles = 50;
const int kWidth = 800, kHeight = 600;
const int kClientX = 20, kClientY = 30;  // where CreateDisplay puts a window's client area
const unsigned kStepSeconds = 20;        // one rebuild with its frames takes well under a second

volatile sig_atomic_t g_cycle = 0;

void Blocked(int) {
    char text[160];
    int length = snprintf(text, sizeof text,
                          "\nwatchdog: rebuild cycle %d did not return within %u s (a message box waiting?)\n",
                          int(g_cycle), kStepSeconds);
    if (length > 0) (void)!write(STDERR_FILENO, text, size_t(length));
    _exit(1);
}

int Open() {
    return CreateDisplay("Korvalen", g_config.width, g_config.height, g_config.colorBits, g_config.fullscreen);
}

// The main loop's turn: empty the queue, then draw while the window is active.
int PumpAndRender(int frames) {
    int drawn = 0;
    for (int i = 0; i < frames; ++i) {
        MSG msg = {};
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            EXPECT_NE(UINT(WM_QUIT), msg.message) << "the window was closed";
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (g_appActive && g_scene) {
            g_scene->Render();
            ++drawn;
        }
    }
    return drawn;
}

// The presented frame's centre, seen through the front-buffer copy: at the
// start pose it looks down the gap between the cubes, so it is the clear grey.
bool CentreIsGrey(std::string* got) {
    D3DDISPLAYMODE mode = {};
    if (FAILED(g_device->GetDisplayMode(&mode))) return false;
    IDirect3DSurface8* surface = nullptr;
    if (FAILED(g_device->CreateImageSurface(mode.Width, mode.Height, D3DFMT_A8R8G8B8, &surface))) return false;
    bool grey = false;
    D3DLOCKED_RECT locked = {};
    if (SUCCEEDED(g_device->GetFrontBuffer(surface)) &&
        SUCCEEDED(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
        // A window shows its client area where it lies; full screen shows the
        // frame centred on the display (scaled where the mode cannot be set).
        const int x = g_config.fullscreen ? int(mode.Width) / 2 : kClientX + kWidth / 2;
        const int y = g_config.fullscreen ? int(mode.Height) / 2 : kClientY + kHeight / 2;
        const BYTE* p = static_cast<const BYTE*>(locked.pBits) + size_t(y) * locked.Pitch + size_t(x) * 4;
        *got = std::to_string(p[2]) + " " + std::to_string(p[1]) + " " + std::to_string(p[0]);
        grey = std::abs(p[2] - 128) <= 2 && std::abs(p[1] - 128) <= 2 && std::abs(p[0] - 128) <= 2;
        surface->UnlockRect();
    }
    surface->Release();
    return grey;
}

class AppDisplayCycle : public ::testing::Test {
protected:
    void SetUp() override {
        const char* display = getenv("DISPLAY");
        const char* driver = getenv("SDL_VIDEODRIVER");
        ASSERT_TRUE((display && display[0]) || (driver && !strcmp(driver, "offscreen")))
            << "DISPLAY is not set: this test needs an X server with a window manager";
        // Failures must be out before the watchdog ends the process.
        setvbuf(stdout, nullptr, _IOLBF, 0);
        signal(SIGALRM, Blocked);
        std::filesystem::copy(KORVALEN_DATA_DIR, "data", std::filesystem::copy_options::recursive);
        g_hinstance = GetModuleHandleA(nullptr);
        g_config = AppConfig{kWidth, kHeight, 32, false, 0, 0};
        g_keys = KeyState{};
        g_english = 1;
        g_sceneFailed = 0;
    }
    void TearDown() override {
        // After a failure mid-cycle: a second DestroyDisplay would report the
        // class already unregistered, in a box.
        if (g_scene || g_device || g_d3d || g_hwnd) {
            delete g_scene;
            g_scene = nullptr;
            DestroyDisplay();
        }
        alarm(0);
    }

    // The state one CreateDisplay leaves, in the mode of g_config.fullscreen.
    void ExpectBuilt(int cycle) {
        ASSERT_NE(nullptr, g_scene) << "cycle " << cycle;
        SDL_Window* window = SdlWindowFromHwnd(g_hwnd);
        ASSERT_NE(nullptr, window) << "cycle " << cycle;
        const bool fullscreen = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
        EXPECT_EQ(g_config.fullscreen, fullscreen) << "cycle " << cycle;
        if (!g_config.fullscreen) {
            // The size asked for, held to what the desktop shows with the
            // frame: on an 800 x 600 screen, less the 23-pixel caption.
            SDL_Rect desktop = {};
            SDL_GetDisplayBounds(0, &desktop);
            RECT client = {};
            EXPECT_TRUE(GetClientRect(g_hwnd, &client));
            EXPECT_EQ(std::min(kWidth, desktop.w), client.right) << "cycle " << cycle;
            EXPECT_EQ(std::min(kHeight, desktop.h - 23), client.bottom) << "cycle " << cycle;
        }
        // The present path: on X11 a window is drawn into directly, full
        // screen in a mode the display lacks (800 x 600 on a 1280 x 1024
        // screen) is scaled by copy, full screen in the display's own mode
        // (an 800 x 600 screen) is drawn into its shown window, re-created on
        // the exact visual; the offscreen driver flips.
        const char* driver = SDL_GetCurrentVideoDriver();
        SDL_DisplayMode desktop = {};
        SDL_GetDesktopDisplayMode(0, &desktop);
        const bool exactMode = desktop.w == kWidth && desktop.h == kHeight;
        const char* path = std::strcmp(driver, "offscreen") == 0 ? "flip"
                           : g_config.fullscreen && !exactMode   ? "copy"
                                                                 : "direct";
        EXPECT_STREQ(path, GlPathName(static_cast<D3d8Device*>(g_device)->Output()->swapChain.Path()))
            << "cycle " << cycle << (g_config.fullscreen ? " full screen" : " window") << " on " << driver;
        EXPECT_EQ(2, PumpAndRender(2)) << "cycle " << cycle << ": frames were not drawn (window inactive)";
        std::string got;
        EXPECT_TRUE(CentreIsGrey(&got)) << "cycle " << cycle << (g_config.fullscreen ? " full screen" : " window")
                                        << ": centre of the frame " << got;
        // The one Scene hides the cursor once: the display count is -1.
        EXPECT_EQ(0, ShowCursor(TRUE)) << "cycle " << cycle;
        EXPECT_EQ(-1, ShowCursor(FALSE)) << "cycle " << cycle;
    }

    TempWorkDir workDir{"korvalen-cycle"};  // the working directory, with a copy of data/
};

TEST_F(AppDisplayCycle, FiftyRebuildsInARowBetweenWindowAndFullScreen) {
    alarm(kStepSeconds);
    ASSERT_EQ(1, Open()) << "the first display";
    PinLoadedLibraries();
    ExpectBuilt(0);
    for (int cycle = 1; cycle <= kCycles && !HasFatalFailure(); ++cycle) {
        g_cycle = cycle;
        alarm(kStepSeconds);
        // As the main loop handles F4.
        delete g_scene;
        g_scene = nullptr;
        DestroyDisplay();
        // Torn down with no failure: a refused unregistration would have emptied the instance.
        ASSERT_EQ(nullptr, g_device);
        ASSERT_EQ(nullptr, g_d3d);
        ASSERT_EQ(nullptr, g_hwnd);
        ASSERT_NE(nullptr, g_hinstance) << "cycle " << cycle << ": the window class could not be unregistered";
        g_config.fullscreen = !g_config.fullscreen;
        ASSERT_EQ(1, Open()) << "cycle " << cycle << (g_config.fullscreen ? ": full screen" : ": window");
        PumpAndRender(1);
        ExpectBuilt(cycle);
    }
    EXPECT_FALSE(g_config.fullscreen) << "an even number of switches ends in a window";

    delete g_scene;
    g_scene = nullptr;
    DestroyDisplay();
    alarm(0);
    // Every Scene showed the cursor again: the count is back at 0.
    EXPECT_EQ(1, ShowCursor(TRUE));
    EXPECT_EQ(0, ShowCursor(FALSE));
}

}  // namespace
