// The fixture of the Direct3D 8 device tests on a real X display, run on each
// pipeline: a private Xvfb of a given size and colour depth (SDL must not have
// started before, so each such test is an executable of its own), a popup
// window with a device on it, the front buffer read back, and a window
// procedure that records messages.
#pragma once

#include <gtest/gtest.h>

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/d3d8.h"
#include "platform/d3d8/desktop/desktop_private.h"
#include "platform/win32.h"
#include "tests/device/gl_device_fixture.h"
#include "tests/device/pipeline_cases.h"

namespace gltest {

// The window rectangle of a case in a window.
const int kX = 100, kY = 50, kWidth = 160, kHeight = 120;

struct PrivateXvfb {
    pid_t server = -1;
    Display* display = nullptr;
    std::string name;  // ":N"

    // Xvfb -displayfd reports a display number before it holds the display's
    // lock; where a server starting beside it takes that display, it dies
    // writing a second number. So it is started again until a server is there
    // to connect to. False when none came up.
    bool Start(int width, int height, int depth) {
        for (int attempt = 0; attempt < 10 && !display; ++attempt) {
            if (server > 0) {
                kill(server, SIGTERM);
                waitpid(server, nullptr, 0);
                usleep(useconds_t(50000 + 37000 * attempt));
            }
            name = Launch(std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth));
            for (int i = 0; i < 20 && !name.empty() && !display; ++i) {
                usleep(50000);
                if (waitpid(server, nullptr, WNOHANG) == server) {
                    server = -1;
                    break;
                }
                display = XOpenDisplay(name.c_str());
            }
        }
        if (!display) return false;
        setenv("DISPLAY", name.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        return true;
    }

    void Stop() {
        if (display) XCloseDisplay(display);
        display = nullptr;
        if (server > 0) {
            kill(server, SIGTERM);
            waitpid(server, nullptr, 0);
        }
        server = -1;
    }

private:
    // Starts Xvfb with this screen; its display name, or empty.
    std::string Launch(const std::string& screen) {
        int fds[2];
        if (pipe(fds) != 0) return "";
        server = fork();
        if (server == 0) {
            close(fds[0]);
            std::string fd = std::to_string(fds[1]);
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
};

// The pipeline the devices of the running test must run.
inline const char* g_expectedPipeline = "ffp";

// A test suite on a private Xvfb of its own with one screen of this size and
// depth, the root window painted with this pixel value; each test runs on
// each pipeline.
template <int kDepth, unsigned long kRootPixel, int kScreenWidth, int kScreenHeight>
class XvfbSuite : public ::testing::TestWithParam<PipelineCase> {
protected:
    void SetUp() override {
        UsePipeline(GetParam());
        g_expectedPipeline = GetParam().expected;
    }

    static void SetUpTestSuite() {
        ASSERT_TRUE(xvfb.Start(kScreenWidth, kScreenHeight, kDepth)) << "no Xvfb to connect to, last " << xvfb.name;
        display = xvfb.display;
        ASSERT_EQ(kDepth, DefaultDepth(display, DefaultScreen(display)));
        Window root = DefaultRootWindow(display);
        XSetWindowBackground(display, root, kRootPixel);
        XClearWindow(display, root);
        XSync(display, False);
    }

    static void TearDownTestSuite() {
        xvfb.Stop();
        display = nullptr;
    }

    inline static PrivateXvfb xvfb;
    inline static Display* display = nullptr;
};

// Dispatches the window messages that come in the next 200 ms.
inline void Pump() {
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

    WNDPROC proc = DefWindowProcA;

    // A popup window (client area exactly this rectangle), shown or still
    // hidden when the device is made, as the program's window is.
    bool Open(bool shown, int width = kWidth, int height = kHeight, int x = kX, int y = kY) {
        WNDCLASSEXA wc = {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = proc;
        wc.hInstance = instance;
        wc.lpszClassName = "GlDirect";
        if (!RegisterClassExA(&wc)) return false;
        hwnd = CreateWindowExA(0, "GlDirect", "gl", WS_POPUP | (shown ? WS_VISIBLE : 0), x, y, width, height, nullptr,
                               nullptr, instance, nullptr);
        d3d = Direct3DCreate8(D3D_SDK_VERSION);
        return hwnd && d3d && d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &desktop) == D3D_OK;
    }
    D3DPRESENT_PARAMETERS Windowed(D3DFORMAT depth) const {
        return WindowedParameters(hwnd, kWidth, kHeight, desktop.Format, depth);
    }
    HRESULT Create(D3DPRESENT_PARAMETERS p) {
        HRESULT result = d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, hwnd,
                                           D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &device);
        ShowWindow(hwnd, SW_SHOW);
        Pump();
        if (SUCCEEDED(result)) {
            EXPECT_STREQ(g_expectedPipeline, PipelineOf(device));
        }
        return result;
    }
    // As the program goes full screen: its pop-up window of the mode's size
    // at the origin, shown (WS_VISIBLE through SetWindowLongA, no messages),
    // then the device in that mode, with no call that activates the window.
    bool OpenShownLikeTheProgram(int width, int height) {
        if (!Open(false, width, height, 0, 0)) return false;
        SetWindowLongA(hwnd, GWL_STYLE, (LONG)(WS_POPUP | WS_VISIBLE | WS_SYSMENU));
        return true;
    }
    HRESULT CreateFullScreen(UINT width, UINT height, D3DFORMAT format, D3DFORMAT depth) {
        D3DPRESENT_PARAMETERS p = Windowed(depth);
        p.BackBufferWidth = width;
        p.BackBufferHeight = height;
        p.BackBufferFormat = format;
        p.Windowed = FALSE;
        p.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        HRESULT result = d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, hwnd,
                                           D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &device);
        Pump();
        if (SUCCEEDED(result)) {
            EXPECT_STREQ(g_expectedPipeline, PipelineOf(device));
        }
        return result;
    }
    GlPresentPath Path() const { return static_cast<D3d8Device*>(device)->Output()->swapChain.Path(); }
    // The bits of the framebuffer the device draws into: red, green, blue,
    // alpha, depth, stencil, samples (the attachment queries, which a core
    // context has too).
    std::vector<GLint> FramebufferBits() const {
        static_cast<D3d8Device*>(device)->MakeCurrent();
        GLint framebuffer = 0;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
        const GLenum colour = framebuffer ? GL_COLOR_ATTACHMENT0 : GL_BACK_LEFT;
        const GLenum depth = framebuffer ? GL_DEPTH_ATTACHMENT : GL_DEPTH;
        const GLenum stencil = framebuffer ? GL_STENCIL_ATTACHMENT : GL_STENCIL;
        const struct {
            GLenum attachment, name;
        } kQueries[] = {
            {colour, GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE},  {colour, GL_FRAMEBUFFER_ATTACHMENT_GREEN_SIZE},
            {colour, GL_FRAMEBUFFER_ATTACHMENT_BLUE_SIZE}, {colour, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE},
            {depth, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE}, {stencil, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE}};
        std::vector<GLint> bits;
        for (const auto& q : kQueries) {
            GLint type = GL_NONE, value = 0;
            glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, q.attachment,
                                                  GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
            if (type != GL_NONE)
                glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, q.attachment, q.name, &value);
            bits.push_back(value);
        }
        GLint samples = -1;
        glGetIntegerv(GL_SAMPLES, &samples);
        bits.push_back(samples);
        return bits;
    }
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

// What RecordingProc saw: each message with its wParam, in order.
struct Recorded {
    UINT message;
    WPARAM wParam;
};
inline std::vector<Recorded> g_recorded;

inline LRESULT CALLBACK RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    g_recorded.push_back({message, wParam});
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// The recorded activation, focus, show and size messages, as "name wParam".
inline std::vector<std::string> StateMessages() {
    std::vector<std::string> found;
    for (const Recorded& r : g_recorded) {
        const char* name = r.message == WM_ACTIVATE     ? "WM_ACTIVATE"
                           : r.message == WM_SETFOCUS   ? "WM_SETFOCUS"
                           : r.message == WM_KILLFOCUS  ? "WM_KILLFOCUS"
                           : r.message == WM_SHOWWINDOW ? "WM_SHOWWINDOW"
                           : r.message == WM_SIZE       ? "WM_SIZE"
                                                        : nullptr;
        if (name) found.push_back(std::string(name) + " " + std::to_string(LOWORD(r.wParam)));
    }
    return found;
}

inline Window XWindowOf(HWND hwnd) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    SDL_Window* window = SdlWindowFromHwnd(hwnd);
    return window && SDL_GetWindowWMInfo(window, &info) ? info.info.x11.window : 0;
}

}  // namespace gltest
