// Fixture of the Direct3D 8 device tests, run on each pipeline: a window made
// through our Win32 layer, a device on it, quads drawn from vertex arrays, and
// the back buffer or the front-buffer copy read back as ARGB words with
// tolerant comparisons.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/d3d8.h"
#include "platform/d3d8/desktop/desktop_private.h"
#include "platform/win32.h"
#include "platform/win32/sdl/sdl_backend.h"
#include "tests/device/pipeline_cases.h"
#include "tests/support/rgb.h"

namespace gltest {

// Vertex with every attribute the program's formats use: XYZ | NORMAL | DIFFUSE | TEX1.
struct Vertex {
    float x, y, z;
    float nx, ny, nz;
    D3DCOLOR diffuse;
    float u, v;
};
const DWORD kFullFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;

inline Rgb Channels(DWORD argb) { return {(int)((argb >> 16) & 0xFF), (int)((argb >> 8) & 0xFF), (int)(argb & 0xFF)}; }

inline bool Near(Rgb got, Rgb expected, int tolerance) {
    return std::abs(got.r - expected.r) <= tolerance && std::abs(got.g - expected.g) <= tolerance &&
           std::abs(got.b - expected.b) <= tolerance;
}

// D3DXMatrixPerspectiveFovLH, as the program builds its projection.
inline D3DMATRIX PerspectiveFovLH(float fovY, float aspect, float zn, float zf) {
    D3DMATRIX m;
    memset(&m, 0, sizeof m);
    float yScale = 1.0f / std::tan(fovY / 2);
    m._11 = yScale / aspect;
    m._22 = yScale;
    m._33 = zf / (zf - zn);
    m._34 = 1.0f;
    m._43 = -zn * zf / (zf - zn);
    return m;
}

// D3DXMatrixOrthoOffCenterLH; with (0, w, h, 0) vertex x and y are Direct3D
// screen coordinates, pixel centres on integers.
inline D3DMATRIX OrthoOffCenterLH(float l, float r, float b, float t, float zn, float zf) {
    D3DMATRIX m;
    memset(&m, 0, sizeof m);
    m._11 = 2 / (r - l);
    m._22 = 2 / (t - b);
    m._33 = 1 / (zf - zn);
    m._41 = (l + r) / (l - r);
    m._42 = (t + b) / (b - t);
    m._43 = zn / (zn - zf);
    m._44 = 1;
    return m;
}

inline D3DMATRIX Identity() {
    D3DMATRIX m;
    memset(&m, 0, sizeof m);
    m._11 = m._22 = m._33 = m._44 = 1;
    return m;
}

// A window's presentation parameters: one back buffer of that size and
// format, discard, a depth buffer unless depth is D3DFMT_UNKNOWN.
inline D3DPRESENT_PARAMETERS WindowedParameters(HWND hwnd, UINT width, UINT height, D3DFORMAT format, D3DFORMAT depth) {
    D3DPRESENT_PARAMETERS p = {};
    p.BackBufferWidth = width;
    p.BackBufferHeight = height;
    p.BackBufferFormat = format;
    p.BackBufferCount = 1;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.hDeviceWindow = hwnd;
    p.Windowed = TRUE;
    p.EnableAutoDepthStencil = depth != D3DFMT_UNKNOWN;
    p.AutoDepthStencilFormat = depth;
    return p;
}

class GlDeviceTest : public ::testing::TestWithParam<PipelineCase> {
protected:
    static constexpr int kWidth = 160, kHeight = 120;
    static constexpr int kWindowX = 40, kWindowY = 30;

    void SetUp() override {
        UsePipeline(GetParam());
        g_glCheck = true;  // glGetError after every GL batch, counted below
        instance = GetModuleHandleA(nullptr);
        WNDCLASSEXA wc = {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = instance;
        wc.lpszClassName = "GlDeviceTest";
        ASSERT_NE(0, RegisterClassExA(&wc));
        // A popup has no frame: its client area is exactly this rectangle.
        hwnd = CreateWindowExA(0, "GlDeviceTest", "gl", WS_POPUP | WS_VISIBLE, kWindowX, kWindowY, kWidth, kHeight,
                               nullptr, nullptr, instance, nullptr);
        ASSERT_NE(nullptr, hwnd);
        d3d = Direct3DCreate8(D3D_SDK_VERSION);
        ASSERT_NE(nullptr, d3d) << "no display for the OpenGL device";
        ASSERT_EQ(D3D_OK, d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &desktop));
        errorsBefore = GlErrorCount();
    }

    void TearDown() override {
        if (device) {
            EXPECT_EQ(0u, device->Release()) << "the test left references to the device";
        }
        device = nullptr;
        if (d3d) {
            EXPECT_EQ(0u, d3d->Release());
        }
        d3d = nullptr;
        if (hwnd) DestroyWindow(hwnd);
        UnregisterClassA("GlDeviceTest", instance);
        EXPECT_EQ(errorsBefore, GlErrorCount()) << "OpenGL reported errors";
    }

    D3DPRESENT_PARAMETERS WindowedParams() const {
        return WindowedParameters(hwnd, kWidth, kHeight, desktop.Format, D3DFMT_D24X8);
    }

    D3DPRESENT_PARAMETERS FullScreenParams(UINT width, UINT height, D3DFORMAT format) const {
        D3DPRESENT_PARAMETERS p = WindowedParams();
        p.BackBufferWidth = width;
        p.BackBufferHeight = height;
        p.BackBufferFormat = format;
        p.Windowed = FALSE;
        p.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        return p;
    }

    HRESULT Create(D3DPRESENT_PARAMETERS p) {
        HRESULT result = d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, hwnd,
                                           D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device);
        if (SUCCEEDED(result)) {
            EXPECT_STREQ(GetParam().expected, PipelineOf(device));
        }
        return result;
    }
    // The path the device presents on.
    GlPresentPath Path() const { return static_cast<D3d8Device*>(device)->Output()->swapChain.Path(); }

    // A windowed device with the states the program's frame starts from:
    // no lighting, no culling, depth test LESS, the program's projection.
    void CreateSceneDevice() {
        ASSERT_EQ(D3D_OK, Create(WindowedParams()));
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
        D3DMATRIX projection = PerspectiveFovLH(3.14159265f / 4, (float)kWidth / kHeight, 0.1f, 100.0f);
        device->SetTransform(D3DTS_PROJECTION, &projection);
    }

    // Screen-space drawing: vertex x, y are Direct3D pixel coordinates.
    void UseScreenProjection() {
        D3DMATRIX ortho = OrthoOffCenterLH(0, (float)kWidth, (float)kHeight, 0, 0, 1);
        device->SetTransform(D3DTS_PROJECTION, &ortho);
    }

    // A fresh vertex buffer of the given format holding the vertices, and its stride.
    void MakeVertexBuffer(const Vertex* vertices, UINT count, DWORD fvf, IDirect3DVertexBuffer8** buffer,
                          UINT* stride) {
        std::vector<BYTE> packed;
        *stride = Pack(vertices, count, fvf, &packed);
        ASSERT_EQ(D3D_OK, device->CreateVertexBuffer((UINT)packed.size(), 0, fvf, D3DPOOL_DEFAULT, buffer));
        BYTE* data = nullptr;
        ASSERT_EQ(D3D_OK, (*buffer)->Lock(0, 0, &data, 0));
        memcpy(data, packed.data(), packed.size());
        (*buffer)->Unlock();
    }

    // Draws vertices from a fresh vertex buffer of the given format.
    void Draw(D3DPRIMITIVETYPE type, const Vertex* vertices, UINT count, DWORD fvf = kFullFvf) {
        IDirect3DVertexBuffer8* buffer = nullptr;
        UINT stride = 0;
        ASSERT_NO_FATAL_FAILURE(MakeVertexBuffer(vertices, count, fvf, &buffer, &stride));
        EXPECT_EQ(D3D_OK, device->SetStreamSource(0, buffer, stride));
        EXPECT_EQ(D3D_OK, device->SetVertexShader(fvf));
        UINT primitives = type == D3DPT_TRIANGLESTRIP ? count - 2 : type == D3DPT_TRIANGLELIST ? count / 3 : count;
        EXPECT_EQ(D3D_OK, device->DrawPrimitive(type, 0, primitives));
        device->SetStreamSource(0, nullptr, 0);
        buffer->Release();
    }

    // Packs the attributes the format names, in Direct3D's order.
    static UINT Pack(const Vertex* vertices, UINT count, DWORD fvf, std::vector<BYTE>* out) {
        out->clear();
        for (UINT i = 0; i < count; ++i) {
            const Vertex& v = vertices[i];
            Append(out, &v.x, 12);
            if (fvf & D3DFVF_NORMAL) Append(out, &v.nx, 12);
            if (fvf & D3DFVF_DIFFUSE) Append(out, &v.diffuse, 4);
            if (fvf & D3DFVF_TEX1) Append(out, &v.u, 8);
        }
        return count ? (UINT)(out->size() / count) : 0;
    }
    static void Append(std::vector<BYTE>* out, const void* data, size_t size) {
        const BYTE* bytes = static_cast<const BYTE*>(data);
        out->insert(out->end(), bytes, bytes + size);
    }

    // A quad facing the camera at view depth z, wider than the view there.
    void DrawFacingQuad(float z, D3DCOLOR color, float nx = 0, float ny = 0, float nz = -1, DWORD fvf = kFullFvf) {
        float s = 2 * z;
        Vertex quad[4] = {{-s, -s, z, nx, ny, nz, color, 0, 1},
                          {-s, s, z, nx, ny, nz, color, 0, 0},
                          {s, -s, z, nx, ny, nz, color, 1, 1},
                          {s, s, z, nx, ny, nz, color, 1, 0}};
        Draw(D3DPT_TRIANGLESTRIP, quad, 4, fvf);
    }

    // A screen-space rectangle (screen projection), texture 0..1 over it.
    void DrawRect(float left, float top, float right, float bottom, D3DCOLOR color, float z = 0.5f) {
        Vertex quad[4] = {{left, bottom, z, 0, 0, -1, color, 0, 1},
                          {left, top, z, 0, 0, -1, color, 0, 0},
                          {right, bottom, z, 0, 0, -1, color, 1, 1},
                          {right, top, z, 0, 0, -1, color, 1, 0}};
        Draw(D3DPT_TRIANGLESTRIP, quad, 4);
    }

    void ClearTo(D3DCOLOR color) {
        ASSERT_EQ(D3D_OK, device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, color, 1.0f, 0));
    }

    // The back buffer now, top-down.
    void ReadBack() { ASSERT_TRUE(ReadBackBuffer(device, &pixels, &readWidth, &readHeight)); }
    Rgb At(int x, int y) const { return Channels(pixels[(size_t)y * readWidth + x]); }

    // Every pixel of the back buffer more than margin pixels from its edges.
    void ExpectInterior(Rgb expected, int tolerance, int margin = 8) {
        int wrong = 0;
        Rgb first = {0, 0, 0};
        for (int y = margin; y < readHeight - margin; ++y)
            for (int x = margin; x < readWidth - margin; ++x)
                if (!Near(At(x, y), expected, tolerance) && wrong++ == 0) first = At(x, y);
        EXPECT_EQ(0, wrong) << "expected " << Describe(expected) << " +-" << tolerance << ", got " << Describe(first)
                            << " (and " << wrong - 1 << " more pixels off)";
    }

    // Copies the front buffer into a display-sized surface, as a screenshot does.
    void ReadFront(std::vector<DWORD>* out, int* width, int* height, UINT* pitch = nullptr) {
        D3DDISPLAYMODE mode = {};
        ASSERT_EQ(D3D_OK, device->GetDisplayMode(&mode));
        IDirect3DSurface8* surface = nullptr;
        ASSERT_EQ(D3D_OK, device->CreateImageSurface(mode.Width, mode.Height, D3DFMT_A8R8G8B8, &surface));
        ASSERT_EQ(D3D_OK, device->GetFrontBuffer(surface));
        D3DLOCKED_RECT locked = {};
        ASSERT_EQ(D3D_OK, surface->LockRect(&locked, nullptr, D3DLOCK_READONLY));
        *width = (int)mode.Width;
        *height = (int)mode.Height;
        if (pitch) *pitch = (UINT)locked.Pitch;
        out->resize((size_t)mode.Width * mode.Height);
        for (UINT y = 0; y < mode.Height; ++y)
            memcpy(&(*out)[(size_t)y * mode.Width], static_cast<BYTE*>(locked.pBits) + (size_t)y * locked.Pitch,
                   (size_t)mode.Width * 4);
        surface->UnlockRect();
        surface->Release();
    }

    HINSTANCE instance = nullptr;
    HWND hwnd = nullptr;
    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* device = nullptr;
    D3DDISPLAYMODE desktop = {};
    std::vector<DWORD> pixels;
    int readWidth = 0, readHeight = 0;
    unsigned errorsBefore = 0;
};

}  // namespace gltest
