// The front-buffer copy of a windowed OpenGL device on a real X display: the
// desktop's own pixels around the presented frame, read with XGetImage. The
// test starts a private Xvfb with a coloured root window; SDL must not have
// started before, so this is an executable of its own.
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

namespace {

const unsigned long kDesktop = 0x3366CC;
const int kScreenWidth = 640, kScreenHeight = 480;
const int kX = 100, kY = 50, kWidth = 160, kHeight = 120;

class GlDesktop : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        int fds[2];
        ASSERT_EQ(0, pipe(fds));
        server = fork();
        ASSERT_GE(server, 0);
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
        ssize_t got = read(fds[0], number, sizeof number - 1);
        close(fds[0]);
        ASSERT_GT(got, 0) << "Xvfb did not start";
        std::string name = ":" + std::string(number, strcspn(number, "\n"));
        setenv("DISPLAY", name.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        display = XOpenDisplay(name.c_str());
        ASSERT_NE(nullptr, display) << "cannot open " << name;
        Window root = DefaultRootWindow(display);
        XSetWindowBackground(display, root, kDesktop);
        XClearWindow(display, root);
        XSync(display, False);
    }

    static void TearDownTestSuite() {
        if (display)
            XCloseDisplay(display);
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
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
        usleep(10000);
    }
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
    HWND hwnd = CreateWindowExA(0, "GlDesktop", "gl", WS_POPUP | WS_VISIBLE, kX, kY, kWidth, kHeight, nullptr,
                                nullptr, instance, nullptr);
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
    ASSERT_EQ(D3D_OK, d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, hwnd,
                                        D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &device));
    Pump();
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1, 0);
    device->Present(nullptr, nullptr, nullptr, nullptr);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1, 0); // not presented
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
    const DWORD kDesktopPixel = 0xFF000000u | (DWORD)kDesktop, kFrame = 0xFFFF0000u;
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

} // namespace
