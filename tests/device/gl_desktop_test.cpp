// The Direct3D 8 device on a real X display, on each pipeline: the front-buffer copy with the
// desktop's own pixels around the presented frame (read with XGetImage), and
// the direct present path (the window's own framebuffer with exactly the
// requested bits, the front buffer as the server shows it, the fall-back to
// the copy, a shown window re-created on the visual unheard). The test starts
// a private 24-bit Xvfb with a coloured root window.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/device/gl_desktop_fixture.h"

namespace {

using gltest::DeviceOnWindow;
using gltest::kHeight;
using gltest::kWidth;
using gltest::kX;
using gltest::kY;
using gltest::Pump;

const unsigned long kDesktop = 0x3366CC;
const int kScreenWidth = 640, kScreenHeight = 480;

class GlDesktop : public gltest::XvfbSuite<24, kDesktop, kScreenWidth, kScreenHeight> {};

const DWORD kDesktopPixel = 0xFF000000u | (DWORD)kDesktop;

// The direct path's window framebuffer for each depth format: the window,
// hidden when the device is made, is put on a visual with exactly the bits
// asked for, and the device draws into it.
TEST_P(GlDesktop, DirectPathWindowFramebufferHasTheRequestedBits) {
    g_glCheck = true;
    unsigned errorsBefore = GlErrorCount();
    struct Case {
        D3DFORMAT format;
        GLint depth, stencil;
        D3DMULTISAMPLE_TYPE multisample;  // llvmpipe's windows offer 4 samples
    } cases[] = {{D3DFMT_D16, 16, 0, D3DMULTISAMPLE_NONE},
                 {D3DFMT_D24X8, 24, 0, D3DMULTISAMPLE_NONE},
                 {D3DFMT_D24S8, 24, 8, D3DMULTISAMPLE_NONE},
                 {D3DFMT_D24X8, 24, 0, D3DMULTISAMPLE_4_SAMPLES}};
    for (const Case& c : cases) {
        SCOPED_TRACE("depth format " + std::to_string(c.format) + ", multisample " + std::to_string(c.multisample));
        DeviceOnWindow s;
        ASSERT_TRUE(s.Open(false));
        D3DPRESENT_PARAMETERS p = s.Windowed(c.format);
        p.MultiSampleType = c.multisample;
        ASSERT_EQ(D3D_OK, s.Create(p));
        EXPECT_STREQ("direct", GlPathName(s.Path()));
        static_cast<D3d8Device*>(s.device)->MakeCurrent();
        GLint bound = -1;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
        EXPECT_EQ(0, bound) << "the back buffer is the window's framebuffer";
        EXPECT_EQ((std::vector<GLint>{8, 8, 8, 0, c.depth, c.stencil, (GLint)c.multisample}), s.FramebufferBits());
        // What the device clears and presents is what the window shows.
        s.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | (c.stencil ? D3DCLEAR_STENCIL : 0), 0xFF336699,
                        1, 0);
        s.device->Present(nullptr, nullptr, nullptr, nullptr);
        int width = 0;
        std::vector<DWORD> front = s.Front(&width);
        ASSERT_FALSE(front.empty());
        EXPECT_EQ(0xFF336699u, front[(size_t)(kY + kHeight / 2) * width + kX + kWidth / 2]);
    }
    EXPECT_EQ(errorsBefore, GlErrorCount()) << "OpenGL reported errors";
}

// GetFrontBuffer on each path the X display offers gives the last presented
// frame where the window is and the desktop around it; on the direct path it
// is what the server shows, so a window over ours shows in it.
TEST_P(GlDesktop, FrontBufferOnEachPathIsTheLastPresentedFrame) {
    g_glCheck = true;
    unsigned errorsBefore = GlErrorCount();
    struct Case {
        const char* what;
        bool shown;
        D3DSWAPEFFECT swapEffect;
        const char* path;
        bool covered;
    } cases[] = {
        {"hidden window, discard", false, D3DSWAPEFFECT_DISCARD, "direct", false},
        {"hidden window, flip, partly covered", false, D3DSWAPEFFECT_FLIP, "direct", true},
        {"copy swap effect", false, D3DSWAPEFFECT_COPY, "copy", false},
        {"shown window, re-created on the exact visual", true, D3DSWAPEFFECT_DISCARD, "direct", false},
    };
    const unsigned long kCover = 0xCC9933;
    const int kCoverX = kX + kWidth / 2, kCoverY = kY + kHeight / 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceOnWindow s;
        ASSERT_TRUE(s.Open(c.shown));
        D3DPRESENT_PARAMETERS p = s.Windowed(D3DFMT_D24X8);
        p.SwapEffect = c.swapEffect;
        ASSERT_EQ(D3D_OK, s.Create(p));
        EXPECT_STREQ(c.path, GlPathName(s.Path()));
        Window cover = 0;
        if (c.covered) {
            // A window of another client over the lower right quarter of ours.
            XSetWindowAttributes attributes = {};
            attributes.background_pixel = kCover;
            attributes.override_redirect = True;
            cover =
                XCreateWindow(display, DefaultRootWindow(display), kCoverX, kCoverY, kWidth, kHeight, 0, CopyFromParent,
                              InputOutput, CopyFromParent, CWBackPixel | CWOverrideRedirect, &attributes);
            XMapRaised(display, cover);
            XSync(display, False);
        }
        s.PresentThenDraw(0xFFFF0000, 0xFF00FF00);
        int width = 0;
        std::vector<DWORD> front = s.Front(&width);
        ASSERT_FALSE(front.empty());
        auto at = [&](int x, int y) { return front[(size_t)y * width + x]; };
        const DWORD kFrame = 0xFFFF0000u, kCoverPixel = 0xFF000000u | (DWORD)kCover;
        struct Point {
            int x, y;
            DWORD expected;
        } points[] = {
            {5, 5, kDesktopPixel},
            {kX - 1, kY + 10, kDesktopPixel},
            {kX + kWidth, kY + 10, kDesktopPixel},
            {kX, kY, kFrame},
            {kX + kWidth - 1, kY, kFrame},
            {kX, kY + kHeight - 1, kFrame},
            {kX + kWidth - 1, kY + kHeight - 1, c.covered ? kCoverPixel : kFrame},
            {kCoverX + 2, kCoverY + 2, c.covered ? kCoverPixel : kFrame},
        };
        for (const Point& point : points)
            EXPECT_EQ(point.expected, at(point.x, point.y))
                << std::hex << "at " << std::dec << point.x << ", " << point.y;
        if (cover) {
            XDestroyWindow(display, cover);
            XSync(display, False);
        }
    }
    EXPECT_EQ(errorsBefore, GlErrorCount()) << "OpenGL reported errors";
}

// A window resized away from its back buffer's size is presented by copy from
// the next Present on, the back buffer stretched over the new client area as
// Direct3D 8 does.
TEST_P(GlDesktop, ResizedAwayFromTheBackBufferTheWindowTurnsToTheCopy) {
    g_glCheck = true;
    unsigned errorsBefore = GlErrorCount();
    DeviceOnWindow s;
    ASSERT_TRUE(s.Open(false));
    ASSERT_EQ(D3D_OK, s.Create(s.Windowed(D3DFMT_D16)));
    ASSERT_STREQ("direct", GlPathName(s.Path()));
    s.PresentThenDraw(0xFFFF0000, 0xFF00FF00);

    const int kWider = 2 * kWidth, kTaller = kHeight + kHeight / 2;
    SetWindowPos(s.hwnd, nullptr, kX, kY, kWider, kTaller, SWP_NOZORDER);
    Pump();
    s.device->Present(nullptr, nullptr, nullptr, nullptr);
    EXPECT_STREQ("copy", GlPathName(s.Path())) << "the size is seen at Present";
    // The next frame: blue in its left half, white in its right half.
    s.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1, 0);
    D3DRECT right = {kWidth / 2, 0, kWidth, kHeight};
    s.device->Clear(1, &right, D3DCLEAR_TARGET, 0xFFFFFFFF, 1, 0);
    s.device->Present(nullptr, nullptr, nullptr, nullptr);
    s.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1, 0);
    Pump();
    int width = 0;
    std::vector<DWORD> front = s.Front(&width);
    ASSERT_FALSE(front.empty());
    auto at = [&](int x, int y) { return front[(size_t)y * width + x]; };
    struct Point {
        int x, y;
        DWORD expected;
    } points[] = {
        {kX + 4, kY + 4, 0xFF0000FFu},
        {kX + kWider / 2 - 4, kY + kTaller - 4, 0xFF0000FFu},
        {kX + kWider / 2 + 4, kY + 4, 0xFFFFFFFFu},
        {kX + kWider - 4, kY + kTaller - 4, 0xFFFFFFFFu},
        {kX + kWider + 2, kY + 4, kDesktopPixel},
        {kX + 4, kY + kTaller + 2, kDesktopPixel},
    };
    for (const Point& point : points)
        EXPECT_EQ(point.expected, at(point.x, point.y)) << std::hex << "at " << std::dec << point.x << ", " << point.y;
    EXPECT_EQ(errorsBefore, GlErrorCount()) << "OpenGL reported errors";
}

// Full screen in the display's own mode draws into the window too; in a mode
// the display lacks the back buffer is scaled into it by copy, with black bars.
TEST_P(GlDesktop, FullScreenInAnExactModeIsDirectAndScaledIsCopied) {
    g_glCheck = true;
    unsigned errorsBefore = GlErrorCount();
    struct Case {
        UINT width, height;
        const char* path;
    } cases[] = {{kScreenWidth, kScreenHeight, "direct"}, {kScreenWidth / 2, kScreenHeight / 4, "copy"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        DeviceOnWindow s;
        ASSERT_TRUE(s.Open(false, (int)c.width, (int)c.height));
        D3DPRESENT_PARAMETERS p = s.Windowed(D3DFMT_D24X8);
        p.BackBufferWidth = c.width;
        p.BackBufferHeight = c.height;
        p.BackBufferFormat = D3DFMT_X8R8G8B8;
        p.Windowed = FALSE;
        p.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        ASSERT_EQ(D3D_OK, s.Create(p));
        EXPECT_STREQ(c.path, GlPathName(s.Path()));
        s.PresentThenDraw(0xFFFF0000, 0xFF00FF00);
        int width = 0;
        std::vector<DWORD> front = s.Front(&width);
        ASSERT_EQ((size_t)kScreenWidth * kScreenHeight, front.size());
        EXPECT_EQ(0xFFFF0000u, front[(size_t)(kScreenHeight / 2) * width + kScreenWidth / 2]) << "the frame";
        EXPECT_EQ(0xFFFF0000u, front[(size_t)(kScreenHeight / 2) * width + 2]) << "the frame at the left edge";
        DWORD corner = front[2 * (size_t)width + 2];
        EXPECT_EQ(c.width == (UINT)kScreenWidth && c.height == (UINT)kScreenHeight ? 0xFFFF0000u : 0xFF000000u, corner)
            << "the top-left corner: the frame, or a black bar";
    }
    EXPECT_EQ(errorsBefore, GlErrorCount()) << "OpenGL reported errors";
}

// The program's full-screen window is shown (WS_VISIBLE through SetWindowLongA)
// before CreateDevice: it is re-created on the exact visual under the same
// handle, with the focus where it was, and its procedure is told nothing of
// the swap; later focus changes of the new window reach the handle.
TEST_P(GlDesktop, ShownFullScreenWindowIsRecreatedOnTheExactVisualUnheard) {
    g_glCheck = true;
    unsigned errorsBefore = GlErrorCount();
    // A window of another client, to hold the focus.
    Window other = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 50, 50, 0, 0, kDesktop);
    XMapRaised(display, other);
    XSync(display, False);
    for (bool programFocused : {true, false}) {
        SCOPED_TRACE(programFocused ? "shown with the focus" : "shown while another window has the focus");
        DeviceOnWindow s;
        s.proc = gltest::RecordingProc;
        ASSERT_TRUE(s.OpenShownLikeTheProgram(kScreenWidth, kScreenHeight));
        if (programFocused) {
            SetForegroundWindow(s.hwnd);
            SetFocus(s.hwnd);
        } else {
            Pump();
            XSetInputFocus(display, other, RevertToPointerRoot, CurrentTime);
            XSync(display, False);
        }
        Pump();
        Pump();
        std::vector<std::string> told = gltest::StateMessages();
        auto lastActivation = std::find_if(told.rbegin(), told.rend(),
                                           [](const std::string& m) { return m.rfind("WM_ACTIVATE", 0) == 0; });
        ASSERT_NE(told.rend(), lastActivation);
        ASSERT_EQ(programFocused ? "WM_ACTIVATE 1" : "WM_ACTIVATE 0", *lastActivation) << "the program's state";
        SDL_Window* before = SdlWindowFromHwnd(s.hwnd);
        gltest::g_recorded.clear();

        ASSERT_EQ(D3D_OK, s.CreateFullScreen(kScreenWidth, kScreenHeight, D3DFMT_X8R8G8B8, D3DFMT_D24S8));
        Pump();  // past SDL's delay before it tells of a focus change
        EXPECT_STREQ("direct", GlPathName(s.Path()));
        EXPECT_NE(before, SdlWindowFromHwnd(s.hwnd)) << "re-created";
        EXPECT_NE(0, GetWindowLongA(s.hwnd, GWL_STYLE) & WS_VISIBLE) << "the same handle, still shown";
        EXPECT_EQ(std::vector<std::string>(), gltest::StateMessages()) << "nothing told of the swap";
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(display, &focus, &revert);
        EXPECT_EQ(programFocused ? gltest::XWindowOf(s.hwnd) : other, focus) << "the X focus stays where it was";

        EXPECT_EQ((std::vector<GLint>{8, 8, 8, 0, 24, 8, 0}), s.FramebufferBits());

        s.PresentThenDraw(0xFFFF0000, 0xFF00FF00);
        int width = 0;
        std::vector<DWORD> front = s.Front(&width);
        ASSERT_EQ((size_t)kScreenWidth * kScreenHeight, front.size());
        for (int y : {0, kScreenHeight / 2, kScreenHeight - 1})
            for (int x : {0, kScreenWidth / 2, kScreenWidth - 1})
                EXPECT_EQ(0xFFFF0000u, front[(size_t)y * width + x]) << "at " << x << ", " << y;

        // A real change of focus afterwards is told.
        gltest::g_recorded.clear();
        XSetInputFocus(display, programFocused ? other : gltest::XWindowOf(s.hwnd), RevertToPointerRoot, CurrentTime);
        XSync(display, False);
        Pump();
        Pump();
        told = gltest::StateMessages();
        std::string activate = std::string("WM_ACTIVATE ") + (programFocused ? "0" : "1");
        EXPECT_NE(told.end(), std::find(told.begin(), told.end(), activate)) << "the new window's focus change";
    }
    XDestroyWindow(display, other);
    XSync(display, False);
    EXPECT_EQ(errorsBefore, GlErrorCount()) << "OpenGL reported errors";
}

TEST_P(GlDesktop, FrontBufferShowsTheDesktopAroundThePresentedFrame) {
    g_glCheck = true;
    unsigned errorsBefore = GlErrorCount();
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = instance;
    wc.lpszClassName = "GlDesktop";
    ASSERT_NE(0, RegisterClassExA(&wc));
    HWND hwnd = CreateWindowExA(0, "GlDesktop", "gl", WS_POPUP | WS_VISIBLE, kX, kY, kWidth, kHeight, nullptr, nullptr,
                                instance, nullptr);
    ASSERT_NE(nullptr, hwnd);
    ShowWindow(hwnd, SW_SHOW);
    IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(nullptr, d3d);
    D3DDISPLAYMODE desktop = {};
    ASSERT_EQ(D3D_OK, d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &desktop));
    D3DPRESENT_PARAMETERS p = {};
    p.BackBufferFormat = desktop.Format;
    p.BackBufferCount = 1;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.hDeviceWindow = hwnd;
    p.Windowed = TRUE;
    IDirect3DDevice8* device = nullptr;
    ASSERT_EQ(D3D_OK, d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, hwnd, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                        &p, &device));
    Pump();
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1, 0);
    device->Present(nullptr, nullptr, nullptr, nullptr);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1, 0);  // not presented
    Pump();

    D3DDISPLAYMODE mode = {};
    ASSERT_EQ(D3D_OK, device->GetDisplayMode(&mode));
    ASSERT_EQ((UINT)kScreenWidth, mode.Width);
    ASSERT_EQ((UINT)kScreenHeight, mode.Height);
    IDirect3DSurface8* surface = nullptr;
    ASSERT_EQ(D3D_OK, device->CreateImageSurface(mode.Width, mode.Height, D3DFMT_A8R8G8B8, &surface));
    ASSERT_EQ(D3D_OK, device->GetFrontBuffer(surface));
    D3DLOCKED_RECT locked = {};
    ASSERT_EQ(D3D_OK, surface->LockRect(&locked, nullptr, D3DLOCK_READONLY));
    auto at = [&](int x, int y) {
        return reinterpret_cast<const DWORD*>(static_cast<const BYTE*>(locked.pBits) + (size_t)y * locked.Pitch)[x];
    };
    const DWORD kFrame = 0xFFFF0000u;
    struct Case {
        int x, y;
        DWORD expected;
    } cases[] = {
        {5, 5, kDesktopPixel},
        {kScreenWidth - 1, kScreenHeight - 1, kDesktopPixel},
        {kX - 1, kY + 10, kDesktopPixel},
        {kX + kWidth, kY + 10, kDesktopPixel},
        {kX, kY, kFrame},
        {kX + kWidth - 1, kY + kHeight - 1, kFrame},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, at(c.x, c.y)) << std::hex << "at " << std::dec << c.x << ", " << c.y;
    surface->UnlockRect();
    surface->Release();
    EXPECT_EQ(0u, device->Release());
    EXPECT_EQ(0u, d3d->Release());
    DestroyWindow(hwnd);
    UnregisterClassA("GlDesktop", instance);
    EXPECT_EQ(errorsBefore, GlErrorCount()) << "OpenGL reported errors";
}

INSTANTIATE_TEST_SUITE_P(Pipelines, GlDesktop, gltest::kCompatibilityCases, gltest::PipelineCaseName);

}  // namespace
