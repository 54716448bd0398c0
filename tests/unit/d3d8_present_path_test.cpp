// The desktop platform's choices that need no context: the present path a
// device tries from the video driver and the parameters, the window bits the
// direct path asks for, and the desktop's format by its colour depth.
#include <gtest/gtest.h>

#include <vector>

#include "platform/d3d8/desktop/desktop_private.h"
#include "platform/win32/sdl/sdl_backend.h"

namespace {

// Window or full screen (exact mode or scaled), back-buffer formats,
// multisampling, swap effects and video drivers, and the path each one takes.
TEST(D3d8Desktop, PresentPathByDriverModeFormatAndSamples) {
    struct Case {
        const char* driver;
        bool windowed, exactMode;
        D3DFORMAT format;
        DWORD samples;
        D3DSWAPEFFECT swapEffect;
        GlPresentPath path;
    } cases[] = {
        {"x11", true, false, D3DFMT_X8R8G8B8, 0, D3DSWAPEFFECT_DISCARD, GlPresentPath::kDirect},
        {"x11", true, false, D3DFMT_A8R8G8B8, 0, D3DSWAPEFFECT_FLIP, GlPresentPath::kDirect},
        {"x11", false, true, D3DFMT_X8R8G8B8, 0, D3DSWAPEFFECT_DISCARD, GlPresentPath::kDirect},
        {"x11", false, false, D3DFMT_X8R8G8B8, 0, D3DSWAPEFFECT_DISCARD, GlPresentPath::kCopy},  // scaled mode
        // 5-6-5 is tried on the window where the display has such a visual
        // (one of depth 16), and copied where it has none; 5-5-5 always copied.
        {"x11", false, true, D3DFMT_R5G6B5, 0, D3DSWAPEFFECT_DISCARD, GlPresentPath::kDirect},
        {"x11", true, false, D3DFMT_R5G6B5, 0, D3DSWAPEFFECT_DISCARD, GlPresentPath::kDirect},
        {"x11", false, false, D3DFMT_R5G6B5, 0, D3DSWAPEFFECT_DISCARD, GlPresentPath::kCopy},  // scaled mode
        {"x11", false, true, D3DFMT_R5G6B5, 2, D3DSWAPEFFECT_DISCARD, GlPresentPath::kDirect},
        {"x11", false, true, D3DFMT_R5G6B5, 0, D3DSWAPEFFECT_COPY, GlPresentPath::kCopy},
        {"x11", false, true, D3DFMT_X1R5G5B5, 0, D3DSWAPEFFECT_DISCARD, GlPresentPath::kCopy},
        {"x11", false, true, D3DFMT_A1R5G5B5, 0, D3DSWAPEFFECT_DISCARD, GlPresentPath::kCopy},
        // Multisampled: direct where the window offers a visual of that count.
        {"x11", true, false, D3DFMT_X8R8G8B8, 4, D3DSWAPEFFECT_DISCARD, GlPresentPath::kDirect},
        {"x11", false, false, D3DFMT_X8R8G8B8, 4, D3DSWAPEFFECT_DISCARD, GlPresentPath::kCopy},
        {"x11", true, false, D3DFMT_X8R8G8B8, 0, D3DSWAPEFFECT_COPY, GlPresentPath::kCopy},
        {"offscreen", true, false, D3DFMT_X8R8G8B8, 0, D3DSWAPEFFECT_DISCARD, GlPresentPath::kFlip},
        {"offscreen", false, false, D3DFMT_R5G6B5, 0, D3DSWAPEFFECT_FLIP, GlPresentPath::kFlip},
        {"offscreen", true, false, D3DFMT_X8R8G8B8, 4, D3DSWAPEFFECT_DISCARD, GlPresentPath::kFlip},
        {"offscreen", true, false, D3DFMT_X8R8G8B8, 0, D3DSWAPEFFECT_COPY, GlPresentPath::kCopy},
        {"wayland", true, false, D3DFMT_X8R8G8B8, 0, D3DSWAPEFFECT_DISCARD, GlPresentPath::kCopy},
        {"KMSDRM", false, true, D3DFMT_X8R8G8B8, 0, D3DSWAPEFFECT_DISCARD, GlPresentPath::kCopy},
        {nullptr, true, false, D3DFMT_X8R8G8B8, 0, D3DSWAPEFFECT_DISCARD, GlPresentPath::kCopy},
    };
    for (const Case& c : cases) {
        GlPathQuery q = {c.driver, c.windowed, c.exactMode, c.format, c.samples, c.swapEffect};
        EXPECT_STREQ(GlPathName(c.path), GlPathName(GlChoosePath(q)))
            << (c.driver ? c.driver : "no driver")
            << (c.windowed    ? " window"
                : c.exactMode ? " exact"
                              : " scaled")
            << " format " << c.format << " samples " << c.samples << " swap effect " << c.swapEffect;
    }
}

// The window framebuffer the direct path asks the display for: the back
// buffer's colour and alpha bits, the depth buffer's depth and stencil bits,
// the multisample type's sample count.
TEST(D3d8Desktop, WindowBitsFollowTheBackBufferAndDepthFormats) {
    struct Case {
        D3DFORMAT color;
        BOOL autoDepth;
        D3DFORMAT depth;
        D3DMULTISAMPLE_TYPE multisample;
        SdlGlBits bits;
    } cases[] = {
        {D3DFMT_X8R8G8B8, FALSE, D3DFMT_UNKNOWN, D3DMULTISAMPLE_NONE, {8, 8, 8, 0, 0, 0, 0}},
        {D3DFMT_A8R8G8B8, TRUE, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, {8, 8, 8, 8, 24, 8, 0}},
        {D3DFMT_X8R8G8B8, TRUE, D3DFMT_D24X8, D3DMULTISAMPLE_4_SAMPLES, {8, 8, 8, 0, 24, 0, 4}},
        {D3DFMT_R5G6B5, TRUE, D3DFMT_D16, D3DMULTISAMPLE_NONE, {5, 6, 5, 0, 16, 0, 0}},
        {D3DFMT_R5G6B5, TRUE, D3DFMT_D24S8, D3DMULTISAMPLE_2_SAMPLES, {5, 6, 5, 0, 24, 8, 2}},
        {D3DFMT_R5G6B5, FALSE, D3DFMT_D16, D3DMULTISAMPLE_NONE, {5, 6, 5, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        D3DPRESENT_PARAMETERS p = {};
        p.BackBufferFormat = c.color;
        p.EnableAutoDepthStencil = c.autoDepth;
        p.AutoDepthStencilFormat = c.depth;
        p.MultiSampleType = c.multisample;
        SdlGlBits got = GlWindowBits(p);
        const int gotBits[] = {got.red, got.green, got.blue, got.alpha, got.depth, got.stencil, got.samples};
        const int wantBits[] = {c.bits.red,   c.bits.green,   c.bits.blue,   c.bits.alpha,
                                c.bits.depth, c.bits.stencil, c.bits.samples};
        EXPECT_EQ(std::vector<int>(wantBits, wantBits + 7), std::vector<int>(gotBits, gotBits + 7))
            << "format " << c.color << " depth " << c.autoDepth << " " << c.depth;
    }
}

TEST(D3d8Desktop, DisplayFormatsByColourDepth) {
    EXPECT_EQ(D3DFMT_X8R8G8B8, GlDisplayFormat(24));
    EXPECT_EQ(D3DFMT_X8R8G8B8, GlDisplayFormat(32));
    EXPECT_EQ(D3DFMT_X8R8G8B8, GlDisplayFormat(30)) << "deep colour, as Direct3D 8 reports it";
    EXPECT_EQ(D3DFMT_R5G6B5, GlDisplayFormat(16));
    EXPECT_EQ(D3DFMT_X1R5G5B5, GlDisplayFormat(15));
    EXPECT_EQ(D3DFMT_UNKNOWN, GlDisplayFormat(8));
}

}  // namespace
