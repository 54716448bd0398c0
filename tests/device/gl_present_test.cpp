// Device creation and presentation on the Direct3D 8 device: presentation
// parameters accepted, filled in or refused without leaving anything behind,
// back-buffer formats and multisampling, full screen with and without black
// bars, and the front-buffer copy of the last presented frame.
#include "tests/device/gl_device_fixture.h"

#include <unistd.h>

#include <cstdlib>

namespace gltest {
namespace {

class GlPresent : public GlDeviceTest {
protected:
    bool FullScreen() const { return (SDL_GetWindowFlags(SdlWindowFromHwnd(hwnd)) & SDL_WINDOW_FULLSCREEN) != 0; }
};

TEST_P(GlPresent, WindowedDeviceFillsInTheClientSizeAndTheDesktopFormat) {
    D3DPRESENT_PARAMETERS p = WindowedParams();
    p.BackBufferWidth = 0;
    p.BackBufferHeight = 0;
    p.BackBufferFormat = D3DFMT_UNKNOWN;
    p.BackBufferCount = 0;
    ASSERT_EQ(D3D_OK, d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, hwnd, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                        &p, &device));
    EXPECT_EQ((UINT)kWidth, p.BackBufferWidth);
    EXPECT_EQ((UINT)kHeight, p.BackBufferHeight);
    EXPECT_EQ(desktop.Format, p.BackBufferFormat);
    EXPECT_EQ(1u, p.BackBufferCount);
    ASSERT_EQ(D3D_OK, device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030, 1, 0));
    ReadBack();
    EXPECT_EQ(kWidth, readWidth);
    EXPECT_EQ(kHeight, readHeight);
}

TEST_P(GlPresent, RefusedParametersFailAndLeaveNothingBehind) {
    struct Case {
        const char* what;
        D3DPRESENT_PARAMETERS params;
    };
    std::vector<Case> cases;
    auto add = [&](const char* what, D3DPRESENT_PARAMETERS p) { cases.push_back({what, p}); };
    add("full screen of zero size", FullScreenParams(0, 0, D3DFMT_X8R8G8B8));
    add("full screen from a negative width", FullScreenParams((UINT)-800, 600, D3DFMT_X8R8G8B8));
    add("beyond the renderbuffer limit", FullScreenParams(40000, 30000, D3DFMT_X8R8G8B8));
    D3DPRESENT_PARAMETERS p = WindowedParams();
    p.MultiSampleType = D3DMULTISAMPLE_16_SAMPLES;
    add("16 samples (llvmpipe offers 4)", p);
    p.MultiSampleType = (D3DMULTISAMPLE_TYPE)1;
    add("multisample type 1", p);
    // A negative setting reaches the device as its bytes, outside the enumeration.
    p = WindowedParams();
    const int32_t negative = -1;
    std::memcpy(&p.MultiSampleType, &negative, sizeof p.MultiSampleType);
    add("multisample type -1", p);
    p = WindowedParams();
    p.MultiSampleType = D3DMULTISAMPLE_4_SAMPLES;
    p.SwapEffect = D3DSWAPEFFECT_COPY;
    add("multisampling with the copy swap effect", p);
    p = FullScreenParams(320, 240, D3DFMT_D16);
    add("a depth format as colour", p);
    p = WindowedParams();
    p.AutoDepthStencilFormat = D3DFMT_A8R8G8B8;
    add("a colour format as depth", p);
    p = WindowedParams();
    p.BackBufferFormat = D3DFMT_R5G6B5;
    add("a window in another format than the desktop's", p);
    p = WindowedParams();
    p.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_ONE;
    add("a presentation interval in a window", p);
    p = WindowedParams();
    p.SwapEffect = (D3DSWAPEFFECT)0;
    add("swap effect 0", p);
    p = WindowedParams();
    p.BackBufferCount = 4;
    add("four back buffers", p);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        D3DPRESENT_PARAMETERS params = c.params;
        device = reinterpret_cast<IDirect3DDevice8*>(1);
        HRESULT result = d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, hwnd,
                                           D3DCREATE_HARDWARE_VERTEXPROCESSING, &params, &device);
        EXPECT_LT(result, 0) << "expected a negative HRESULT";
        EXPECT_EQ(nullptr, device);
        device = nullptr;
        EXPECT_EQ(nullptr, SDL_GL_GetCurrentContext()) << "a context was left behind";
        EXPECT_FALSE(FullScreen()) << "the window was left in full screen";
    }
    // Neither way of vertex processing, an adapter or device type we lack.
    D3DPRESENT_PARAMETERS good = WindowedParams();
    EXPECT_EQ(D3DERR_INVALIDCALL, d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, hwnd, 0, &good, &device));
    EXPECT_EQ(D3DERR_INVALIDCALL,
              d3d->CreateDevice(1, D3DDEVTYPE_HAL, hwnd, D3DCREATE_HARDWARE_VERTEXPROCESSING, &good, &device));
    EXPECT_LT(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_REF, hwnd, D3DCREATE_HARDWARE_VERTEXPROCESSING, &good,
                                &device),
              0);
    good.hDeviceWindow = nullptr;
    EXPECT_EQ(D3DERR_INVALIDCALL, d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                                                    D3DCREATE_HARDWARE_VERTEXPROCESSING, &good, &device));
    // The window is as good as new.
    ASSERT_EQ(D3D_OK, Create(WindowedParams()));
}

TEST_P(GlPresent, MultisampledBackBufferBlendsEdgePixels) {
    D3DPRESENT_PARAMETERS p = WindowedParams();
    p.MultiSampleType = D3DMULTISAMPLE_4_SAMPLES;
    ASSERT_EQ(D3D_OK, Create(p));
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    UseScreenProjection();
    ClearTo(0xFF000000);
    Vertex triangle[3] = {{10, 10, 0.5f, 0, 0, -1, 0xFFFFFFFF, 0, 0},
                          {150, 10, 0.5f, 0, 0, -1, 0xFFFFFFFF, 0, 0},
                          {10, 73, 0.5f, 0, 0, -1, 0xFFFFFFFF, 0, 0}};
    Draw(D3DPT_TRIANGLELIST, triangle, 3);
    ReadBack();
    int partial = 0;
    for (DWORD pixel : pixels) {
        int g = Channels(pixel).g;
        partial += g > 20 && g < 235;
    }
    EXPECT_GT(partial, 40) << "pixels along the slanted edge, partly covered";
    EXPECT_EQ(255, At(20, 20).g);
    // The resolved image is what gets presented.
    device->Present(nullptr, nullptr, nullptr, nullptr);
    std::vector<DWORD> front;
    int width, height;
    ReadFront(&front, &width, &height);
    EXPECT_EQ(255, Channels(front[(size_t)(kWindowY + 20) * width + kWindowX + 20]).g);
}

TEST_P(GlPresent, FrontBufferIsTheLastPresentedFrameWhereTheWindowIs) {
    ASSERT_EQ(D3D_OK, Create(WindowedParams()));
    EXPECT_STREQ("flip", GlPathName(Path())) << "no window to copy into on the offscreen driver";
    D3DDISPLAYMODE mode = {};
    ASSERT_EQ(D3D_OK, device->GetDisplayMode(&mode));
    EXPECT_EQ(desktop.Width, mode.Width) << "a window reports the whole desktop";
    EXPECT_EQ(desktop.Height, mode.Height);
    EXPECT_EQ(desktop.Format, mode.Format);

    std::vector<DWORD> front;
    int width, height;
    UINT pitch = 0;
    ReadFront(&front, &width, &height, &pitch);
    EXPECT_EQ(0u, pitch % D3d8Surface::kRowAlignment) << "pitch " << pitch;
    EXPECT_GE(pitch, (UINT)width * 4);
    EXPECT_EQ(Describe({0, 0, 0}), Describe(Channels(front[(size_t)(kWindowY + 5) * width + kWindowX + 5])))
        << "nothing presented yet";

    ClearTo(0xFFFF0000);
    device->Present(nullptr, nullptr, nullptr, nullptr);
    ClearTo(0xFF00FF00);  // being drawn, not shown
    ReadFront(&front, &width, &height);
    auto at = [&](int x, int y) { return Channels(front[(size_t)y * width + x]); };
    EXPECT_EQ(Describe({255, 0, 0}), Describe(at(kWindowX, kWindowY))) << "client area's top-left pixel";
    EXPECT_EQ(Describe({255, 0, 0}), Describe(at(kWindowX + kWidth - 1, kWindowY + kHeight - 1)));
    // Outside the window, the desktop: black where it cannot be read.
    EXPECT_EQ(Describe({0, 0, 0}), Describe(at(kWindowX - 1, kWindowY)));
    EXPECT_EQ(Describe({0, 0, 0}), Describe(at(kWindowX + kWidth, kWindowY + kHeight)));
    EXPECT_EQ(0xFFu, front[(size_t)kWindowY * width + kWindowX] >> 24) << "opaque alpha";

    device->Present(nullptr, nullptr, nullptr, nullptr);
    ReadFront(&front, &width, &height);
    EXPECT_EQ(Describe({0, 255, 0}), Describe(at(kWindowX + 10, kWindowY + 10)));

    // A draw still waiting in its run, which no EndScene has sent out:
    // Present shows it all the same.
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    UseScreenProjection();
    const Vertex quad[4] = {{20, 60, 0.5f, 0, 0, -1, 0xFF0000FF, 0, 0},
                            {20, 20, 0.5f, 0, 0, -1, 0xFF0000FF, 0, 0},
                            {60, 60, 0.5f, 0, 0, -1, 0xFF0000FF, 0, 0},
                            {60, 20, 0.5f, 0, 0, -1, 0xFF0000FF, 0, 0}};
    IDirect3DVertexBuffer8* buffer = nullptr;
    UINT stride = 0;
    ASSERT_NO_FATAL_FAILURE(MakeVertexBuffer(quad, 4, kFullFvf, &buffer, &stride));
    device->SetStreamSource(0, buffer, stride);
    device->SetVertexShader(kFullFvf);
    ClearTo(0xFF000000);
    ASSERT_EQ(D3D_OK, device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2));
    device->Present(nullptr, nullptr, nullptr, nullptr);
    ReadFront(&front, &width, &height);
    EXPECT_EQ(Describe({0, 0, 255}), Describe(at(kWindowX + 40, kWindowY + 40))) << "the draw";
    EXPECT_EQ(Describe({0, 0, 0}), Describe(at(kWindowX + 80, kWindowY + 40))) << "beside it";
    device->SetStreamSource(0, nullptr, 0);
    buffer->Release();
}

TEST_P(GlPresent, FullScreenR5G6B5BackBufferQuantisesAndFillsTheDisplay) {
    ASSERT_EQ(D3D_OK, Create(FullScreenParams(320, 240, D3DFMT_R5G6B5)));
    EXPECT_TRUE(FullScreen());
    D3DDISPLAYMODE mode = {};
    ASSERT_EQ(D3D_OK, device->GetDisplayMode(&mode));
    EXPECT_EQ(D3DFMT_R5G6B5, mode.Format);
    // 0x0C in five bits is 1 (reads back 0x08), in six bits 2 or 3 (0x08 or
    // 0x0C), where eight bits would keep 0x0C.
    const Rgb kQuantised = {0x08, 0x0A, 0x08};
    ClearTo(0xFF0C0C0C);
    ReadBack();
    EXPECT_EQ(320, readWidth);
    ExpectInterior(kQuantised, 2, 0);
    device->Present(nullptr, nullptr, nullptr, nullptr);
    std::vector<DWORD> front;
    int width, height;
    ReadFront(&front, &width, &height);
    ASSERT_EQ((int)mode.Width, width);
    // The display keeps its 4:3 mode: the back buffer fills it whole.
    for (int y : {0, height / 2, height - 1})
        for (int x : {0, width / 2, width - 1})
            EXPECT_TRUE(Near(Channels(front[(size_t)y * width + x]), kQuantised, 2))
                << "at " << x << ", " << y << ": " << Describe(Channels(front[(size_t)y * width + x]));
    device->Release();
    device = nullptr;
    EXPECT_FALSE(FullScreen()) << "releasing the device leaves full screen";
}

TEST_P(GlPresent, FullScreenOfAnotherAspectIsScaledWithBlackBars) {
    ASSERT_EQ(D3D_OK, Create(FullScreenParams(400, 240, D3DFMT_X8R8G8B8)));
    ClearTo(0xFF2080FF);
    device->Present(nullptr, nullptr, nullptr, nullptr);
    std::vector<DWORD> front;
    int width, height;
    ReadFront(&front, &width, &height);
    // 5:3 into the display: full width, bars above and below.
    int shown = (width * 240 + 200) / 400, top = (height - shown) / 2;
    ASSERT_GT(top, 4) << "the display is not 4:3 or narrower";
    auto at = [&](int x, int y) { return Channels(front[(size_t)y * width + x]); };
    EXPECT_EQ(Describe({0, 0, 0}), Describe(at(width / 2, top - 2))) << "bar above";
    EXPECT_EQ(Describe({0, 0, 0}), Describe(at(width / 2, top + shown + 1))) << "bar below";
    EXPECT_EQ(Describe({0x20, 0x80, 0xFF}), Describe(at(width / 2, top + 2)));
    EXPECT_EQ(Describe({0x20, 0x80, 0xFF}), Describe(at(0, top + shown - 2)));
    EXPECT_EQ(Describe({0x20, 0x80, 0xFF}), Describe(at(width - 1, height / 2)));
}

// A window larger than its largest client size (as a window manager that
// ignores the size hints makes it) is not presented to: a drawable of 32767 x
// 32767 aborted Xlib at the swap. The window is sized back instead.
TEST_P(GlPresent, WindowBeyondTheLargestSizeIsSizedBackNotPresented) {
    ASSERT_EQ(D3D_OK, Create(WindowedParams()));
    SDL_Window* window = SdlWindowFromHwnd(hwnd);
    int largest = 0, largestHeight = 0;
    ASSERT_TRUE(SdlLargestClientSize(window, &largest, &largestHeight));
    SDL_SetWindowMaximumSize(window, 4 * largest, 4 * largest);
    SDL_SetWindowSize(window, largest + 1, 200);
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    ASSERT_EQ(largest + 1, w) << "the offscreen driver did not take the size";
    EXPECT_EQ(D3D_OK, device->Present(nullptr, nullptr, nullptr, nullptr));
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ(largest, w);
    EXPECT_EQ(200, h);
    // Within the largest size again, frames are presented as before.
    ASSERT_EQ(D3D_OK, device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF204060, 1, 0));
    EXPECT_EQ(D3D_OK, device->Present(nullptr, nullptr, nullptr, nullptr));
}

TEST_P(GlPresent, CopySwapEffectKeepsTheBackBufferAndTakesRectangles) {
    D3DPRESENT_PARAMETERS p = WindowedParams();
    p.SwapEffect = D3DSWAPEFFECT_COPY;
    ASSERT_EQ(D3D_OK, Create(p));
    EXPECT_STREQ("copy", GlPathName(Path()));
    ClearTo(0xFF804020);
    RECT half = {0, 0, kWidth / 2, kHeight};
    ASSERT_EQ(D3D_OK, device->Present(&half, &half, nullptr, nullptr));
    ReadBack();
    ExpectInterior({0x80, 0x40, 0x20}, 0, 0);
    RECT outside = {0, 0, kWidth + 1, kHeight};
    EXPECT_EQ(D3DERR_INVALIDCALL, device->Present(&outside, nullptr, nullptr, nullptr));
}

TEST_P(GlPresent, DiscardSwapEffectRefusesRectanglesAndOtherWindows) {
    ASSERT_EQ(D3D_OK, Create(WindowedParams()));
    RECT rect = {0, 0, 10, 10};
    EXPECT_EQ(D3DERR_INVALIDCALL, device->Present(&rect, nullptr, nullptr, nullptr));
    EXPECT_EQ(D3DERR_INVALIDCALL, device->Present(nullptr, nullptr, reinterpret_cast<HWND>(0x1234), nullptr));
    EXPECT_EQ(D3D_OK, device->Present(nullptr, nullptr, hwnd, nullptr));
}

TEST_P(GlPresent, Direct3DCreate8WantsTheSdkVersion) {
    EXPECT_EQ(nullptr, Direct3DCreate8(D3D_SDK_VERSION + 1));
    D3DDISPLAYMODE mode = {};
    EXPECT_EQ(D3DERR_INVALIDCALL, d3d->GetAdapterDisplayMode(1, &mode));
    EXPECT_EQ(D3DERR_INVALIDCALL, d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, nullptr));
    EXPECT_GT(desktop.Width, 0u);
    EXPECT_EQ(D3DFMT_X8R8G8B8, desktop.Format) << "a 24-bit desktop";
}

// A driver whose GLSL is older than the shader pipeline's 3.30 (Mesa told so
// through its overrides, which it reads as the display opens: a process of
// its own, which sets them first): the program does not compile, and
// CreateDevice fails as on a device without it, leaving no context behind,
// never a black picture reported as success. The fixed function needs no
// GLSL of ours and still runs there.
class GlShaderFailure : public ::testing::TestWithParam<PipelineCase> {};

TEST_P(GlShaderFailure, AShaderThatDoesNotCompileFailsTheDevice) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const bool glsl = std::string(GetParam().expected) == "glsl";
    EXPECT_EXIT(
        {
            UsePipeline(GetParam());
            setenv("MESA_GL_VERSION_OVERRIDE", *GetParam().profile ? "4.5FC" : "4.5COMPAT", 1);
            setenv("MESA_GLSL_VERSION_OVERRIDE", "130", 1);
            WNDCLASSEXA wc = {};
            wc.cbSize = sizeof wc;
            wc.lpfnWndProc = DefWindowProcA;
            wc.hInstance = GetModuleHandleA(nullptr);
            wc.lpszClassName = "GlShaderFailure";
            RegisterClassExA(&wc);
            HWND hwnd = CreateWindowExA(0, "GlShaderFailure", "gl", WS_POPUP | WS_VISIBLE, 0, 0, 64, 48, nullptr,
                                        nullptr, wc.hInstance, nullptr);
            IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
            if (!hwnd || !d3d) _exit(3);
            D3DDISPLAYMODE desktop = {};
            d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &desktop);
            D3DPRESENT_PARAMETERS p = WindowedParameters(hwnd, 64, 48, desktop.Format, D3DFMT_D24X8);
            IDirect3DDevice8* device = nullptr;
            HRESULT result = d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, hwnd,
                                               D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device);
            const bool refused = FAILED(result) && !device && !SDL_GL_GetCurrentContext();
            _exit(glsl ? (refused ? 0 : 1) : (SUCCEEDED(result) && device ? 0 : 2));
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(GlNoDisplay, Direct3DCreate8IsNullWithoutADisplay) {
    // A fresh process, so that SDL starts with a driver that cannot open.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
            _exit(Direct3DCreate8(D3D_SDK_VERSION) == nullptr ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(GlNoDisplay, DriversThatShowNothingAreTakenOnlyWhenNamed) {
    // No X server, no Wayland, no driver named: SDL's offscreen driver would
    // open, but a program drawing into it is never seen.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            unsetenv("SDL_VIDEODRIVER");
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            _exit(Direct3DCreate8(D3D_SDK_VERSION) == nullptr ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Pipelines, GlPresent, ::testing::ValuesIn(kPipelineCases), PipelineCaseName);
INSTANTIATE_TEST_SUITE_P(Pipelines, GlShaderFailure, ::testing::ValuesIn(kPipelineCases), PipelineCaseName);

}  // namespace
}  // namespace gltest
