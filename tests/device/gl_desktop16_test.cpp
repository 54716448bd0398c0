// The Direct3D 8 device on an X display of depth 16, on each pipeline, whose 5-6-5 TrueColor visual
// is the exact mode of an R5G6B5 back buffer: full screen in that mode and a
// window on that desktop draw into the window itself, a scaled mode is
// copied, and GetFrontBuffer widens the server's 16-bit pixels to A8R8G8B8.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/device/gl_desktop_fixture.h"

namespace {

using gltest::DeviceOnWindow;
using gltest::Pump;

const int kScreenWidth = 640, kScreenHeight = 480;
// The desktop in 5-6-5: red 8, green 16, blue 24; widened 0x42, 0x41, 0xC5.
const unsigned long kDesktop565 = (8ul << 11) | (16ul << 5) | 24ul;
const DWORD kDesktopPixel = 0xFF4241C5u;

class GlDesktop16 : public gltest::XvfbSuite<16, kDesktop565, kScreenWidth, kScreenHeight> {};

// Each path an R5G6B5 back buffer takes on this display, with four quarters
// of colours 5-6-5 holds exactly (the grey is red and blue 16, green 32: the
// widening must round, 16 of 31 is 0x84, as OpenGL reads it back).
TEST_P(GlDesktop16, R5G6B5IsDirectInItsModeAndTheFrontBufferIsWidened) {
    g_glCheck = true;
    unsigned errorsBefore = GlErrorCount();
    struct Case {
        const char* what;
        bool windowed;
        int width, height;
        const char* path;
    } cases[] = {
        {"full screen in the display's 5-6-5 mode", false, kScreenWidth, kScreenHeight, "direct"},
        {"full screen scaled into the mode", false, kScreenWidth / 2, kScreenHeight / 2, "copy"},
        {"window on the 16-bit desktop", true, gltest::kWidth, gltest::kHeight, "direct"},
    };
    const DWORD kQuarters[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF848284u};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceOnWindow s;
        if (c.windowed) {
            ASSERT_TRUE(s.Open(false));
            ASSERT_EQ(D3DFMT_R5G6B5, s.desktop.Format);
            ASSERT_EQ(D3D_OK, s.Create(s.Windowed(D3DFMT_D16)));
        } else {
            ASSERT_TRUE(s.OpenShownLikeTheProgram(c.width, c.height));
            Pump();
            ASSERT_EQ(D3D_OK, s.CreateFullScreen((UINT)c.width, (UINT)c.height, D3DFMT_R5G6B5, D3DFMT_D16));
        }
        EXPECT_STREQ(c.path, GlPathName(s.Path()));
        EXPECT_EQ((std::vector<GLint>{5, 6, 5, 0, 16, 0, 0}), s.FramebufferBits());
        D3DDISPLAYMODE mode = {};
        ASSERT_EQ(D3D_OK, s.device->GetDisplayMode(&mode));
        EXPECT_EQ(D3DFMT_R5G6B5, mode.Format);

        const LONG w = c.width, h = c.height;
        const D3DRECT quarters[4] = {
            {0, 0, w / 2, h / 2}, {w / 2, 0, w, h / 2}, {0, h / 2, w / 2, h}, {w / 2, h / 2, w, h}};
        for (int i = 0; i < 4; ++i) s.device->Clear(1, &quarters[i], D3DCLEAR_TARGET, kQuarters[i], 1, 0);
        s.device->Present(nullptr, nullptr, nullptr, nullptr);
        s.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1, 0);  // not presented
        Pump();

        int width = 0;
        std::vector<DWORD> front = s.Front(&width);
        ASSERT_EQ((size_t)kScreenWidth * kScreenHeight, front.size());
        // Where the back buffer shows: the window, or the whole display.
        int left = c.windowed ? gltest::kX : 0, top = c.windowed ? gltest::kY : 0;
        int shownWidth = c.windowed ? c.width : kScreenWidth, shownHeight = c.windowed ? c.height : kScreenHeight;
        for (int i = 0; i < 4; ++i) {
            int x = left + shownWidth / 4 + (i % 2) * shownWidth / 2,
                y = top + shownHeight / 4 + (i / 2) * shownHeight / 2;
            EXPECT_EQ(kQuarters[i], front[(size_t)y * width + x]) << std::hex << "quarter " << i;
        }
        if (c.windowed) {
            EXPECT_EQ(kDesktopPixel, front[5 * (size_t)width + 5]) << std::hex << "the desktop";
            EXPECT_EQ(kDesktopPixel, front[(size_t)(top + 10) * width + left - 1]) << std::hex << "left of the window";
        }
    }
    EXPECT_EQ(errorsBefore, GlErrorCount()) << "OpenGL reported errors";
}

INSTANTIATE_TEST_SUITE_P(Pipelines, GlDesktop16, gltest::kCompatibilityCases, gltest::PipelineCaseName);

}  // namespace
