// The OpenGL device on a real X display: the front-buffer copy with the
// desktop's own pixels around the presented frame (read with XGetImage), and
// the direct present path (the window's own framebuffer with exactly the
// requested bits, the front buffer as the server shows it, the fall-back to
// the copy). The test starts a private Xvfb with a coloured root window; SDL
// must not have started before, so this is an executable of its own.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/d3d8.h"
#include "platform/gl/gl_private.h"
#include "platform/win32.h"
#include "tests/device/gl_device_fixture.h"

namespace {

const unsigned long kDesktop = 0x3366CC;
const int kScreenWidth = 640, kScreenHeight = 480;
const int kX = 100, kY = 50, kWidth = 160, kHeight = 120;

class GlDesktop : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Xvfb -displayfd reports a display number before it holds the
        // display's lock; where a server starting beside it takes that display,
        // it dies writing a second number. So it is started again until a
        // server is there to connect to.
        std::string name;
        for (int attempt = 0; attempt < 10 && !display; ++attempt) {
            if (server > 0) {
                kill(server, SIGTERM);
                waitpid(server, nullptr, 0);
                usleep(useconds_t(50000 + 37000 * attempt));
            }
            name = StartServer();
            for (int i = 0; i < 20 && !name.empty() && !display; ++i) {
                usleep(50000);
                if (waitpid(server, nullptr, WNOHANG) == server) {
                    server = -1;
                    break;
                }
                display = XOpenDisplay(name.c_str());
            }
        }
        ASSERT_NE(nullptr, display) << "no Xvfb to connect to, last " << name;
        setenv("DISPLAY", name.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        Window root = DefaultRootWindow(display);
        XSetWindowBackground(display, root, kDesktop);
        XClearWindow(display, root);
        XSync(display, False);
    }

    // Starts Xvfb on a display it picks; its name (":N"), or empty.
    static std::string StartServer() {
        int fds[2];
        if (pipe(fds) != 0) return "";
        server = fork();
        if (server == 0) {
            close(fds[0]);
            std::string fd = std::to_string(fds[1]);
            std::string screen = std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24";
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
                   "-noreset", (char*)nullptr);
            _exit(127);
        }
        close(fds[1]);
        char number[16] = {};
        ssize_t got = server > 0 ? read(fds[0], number, sizeof number - 1) : 0;
        close(fds[0]);
        return got > 0 ? ":" + std::string(number, strcspn(number, "\n")) : "";
    }

    static void TearDownTestSuite() {
        if (display) XCloseDisplay(display);
        if (server > 0) {
            kill(server, SIGTERM);
            waitpid(server, nullptr, 0);
        }
    }

    static pid_t server;
    static Display* display;
};

pid_t GlDesktop::server = -1;
Display* GlDesktop::display = nullptr;

void Pump() {
    MSG msg;
    for (int i = 0; i < 20; ++i) {
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        usleep(10000);
    }
}

// The window and device of one case, and the front buffer read back.
struct DeviceOnWindow {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    HWND hwnd = nullptr;
    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* device = nullptr;
    D3DDISPLAYMODE desktop = {};

    // A popup window (client area exactly this rectangle), shown or still
    // hidden when the device is made, as the program's window is.
    bool Open(bool shown, int width = kWidth, int height = kHeight) {
        WNDCLASSEXA wc = {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = instance;
        wc.lpszClassName = "GlDirect";
        if (!RegisterClassExA(&wc)) return false;
        hwnd = CreateWindowExA(0, "GlDirect", "gl", WS_POPUP | (shown ? WS_VISIBLE : 0), kX, kY, width, height, nullptr,
                               nullptr, instance, nullptr);
        d3d = Direct3DCreate8(D3D_SDK_VERSION);
        return hwnd && d3d && d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &desktop) == D3D_OK;
    }
    D3DPRESENT_PARAMETERS Windowed(D3DFORMAT depth) const {
        return gltest::WindowedParameters(hwnd, kWidth, kHeight, desktop.Format, depth);
    }
    HRESULT Create(D3DPRESENT_PARAMETERS p) {
        HRESULT result = d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, hwnd,
                                           D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &device);
        ShowWindow(hwnd, SW_SHOW);
        Pump();
        return result;
    }
    GlPresentPath Path() const { return static_cast<GlDevice*>(device)->SwapChain().Path(); }
    // Presents a frame of one colour, then clears to another without presenting it.
    void PresentThenDraw(D3DCOLOR presented, D3DCOLOR drawn) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, presented, 1, 0);
        device->Present(nullptr, nullptr, nullptr, nullptr);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, drawn, 1, 0);
        Pump();
    }
    // The front buffer as ARGB words, display-sized, rows top-down.
    std::vector<DWORD> Front(int* width) {
        std::vector<DWORD> pixels;
        D3DDISPLAYMODE mode = {};
        IDirect3DSurface8* surface = nullptr;
        D3DLOCKED_RECT locked = {};
        if (device->GetDisplayMode(&mode) != D3D_OK ||
            device->CreateImageSurface(mode.Width, mode.Height, D3DFMT_A8R8G8B8, &surface) != D3D_OK)
            return pixels;
        if (device->GetFrontBuffer(surface) == D3D_OK &&
            surface->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
            pixels.resize((size_t)mode.Width * mode.Height);
            for (UINT y = 0; y < mode.Height; ++y)
                memcpy(&pixels[(size_t)y * mode.Width], static_cast<BYTE*>(locked.pBits) + (size_t)y * locked.Pitch,
                       (size_t)mode.Width * 4);
            surface->UnlockRect();
        }
        surface->Release();
        *width = (int)mode.Width;
        return pixels;
    }
    ~DeviceOnWindow() {
        if (device) {
            EXPECT_EQ(0u, device->Release());
        }
        if (d3d) {
            EXPECT_EQ(0u, d3d->Release());
        }
        if (hwnd) DestroyWindow(hwnd);
        UnregisterClassA("GlDirect", instance);
    }
};

const DWORD kDesktopPixel = 0xFF000000u | (DWORD)kDesktop;

// The direct path's window framebuffer for each depth format: the window,
// hidden when the device is made, is put on a visual with exactly the bits
// asked for, and the device draws into it.
TEST_F(GlDesktop, DirectPathWindowFramebufferHasTheRequestedBits) {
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
        static_cast<GlDevice*>(s.device)->MakeCurrent();
        GLint bound = -1, red = 0, alpha = -1, depth = 0, stencil = -1, samples = -1;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
        glGetIntegerv(GL_RED_BITS, &red);
        glGetIntegerv(GL_ALPHA_BITS, &alpha);
        glGetIntegerv(GL_DEPTH_BITS, &depth);
        glGetIntegerv(GL_STENCIL_BITS, &stencil);
        glGetIntegerv(GL_SAMPLES, &samples);
        EXPECT_EQ(0, bound) << "the back buffer is the window's framebuffer";
        EXPECT_EQ(8, red);
        EXPECT_EQ(0, alpha);
        EXPECT_EQ(c.depth, depth);
        EXPECT_EQ(c.stencil, stencil);
        EXPECT_EQ((GLint)c.multisample, samples);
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
TEST_F(GlDesktop, FrontBufferOnEachPathIsTheLastPresentedFrame) {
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
        {"shown window on another visual", true, D3DSWAPEFFECT_DISCARD, "copy", false},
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
TEST_F(GlDesktop, ResizedAwayFromTheBackBufferTheWindowTurnsToTheCopy) {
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
TEST_F(GlDesktop, FullScreenInAnExactModeIsDirectAndScaledIsCopied) {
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

TEST_F(GlDesktop, FrontBufferShowsTheDesktopAroundThePresentedFrame) {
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

}  // namespace
