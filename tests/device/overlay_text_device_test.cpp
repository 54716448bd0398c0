// The bitmap font on the real OpenGL device (SDL's offscreen driver): printed
// glyphs land in their text-screen cells, screen-blended over the grey clear,
// and a recolouring between two strings colours the second one only.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <vector>

#include "app/app.h"
#include "overlay/bitmap_font.h"
#include "platform/d3d8.h"
#include "tests/support/pinned_libraries.h"
#include "tests/support/reference_images.h"

namespace {

const int kWidth = 800, kHeight = 600;  // one text-screen unit per pixel
const int kGrey = 0x80;
const int kTolerance = 3;

// Screen blend of a text pixel over the grey clear: s + d - s * d.
int Screen(int source, int destination) { return source + destination - source * destination / 255; }

class OverlayTextDevice : public ::testing::Test {
protected:
    void SetUp() override {
        // The atlas as the test reads it, independent of the texture loader.
        ASSERT_TRUE(LoadBmpFile(OVERLAY_FONT_PATH, &atlas)) << "cannot read " << OVERLAY_FONT_PATH;
        ASSERT_EQ(256, atlas.width);
        ASSERT_EQ(256, atlas.height);
        WNDCLASSEXA wc = {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "OverlayTextDevice";
        ASSERT_NE(0, RegisterClassExA(&wc));
        hwnd = CreateWindowExA(0, "OverlayTextDevice", "overlay", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr,
                               nullptr, wc.hInstance, nullptr);
        ASSERT_NE(nullptr, hwnd);
        d3d = Direct3DCreate8(D3D_SDK_VERSION);
        ASSERT_NE(nullptr, d3d) << "no display for the OpenGL device";
        D3DDISPLAYMODE mode = {};
        ASSERT_EQ(D3D_OK, d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode));
        D3DPRESENT_PARAMETERS pp = {};
        pp.BackBufferWidth = kWidth;
        pp.BackBufferHeight = kHeight;
        pp.BackBufferFormat = mode.Format;
        pp.BackBufferCount = 1;
        pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
        pp.hDeviceWindow = hwnd;
        pp.Windowed = TRUE;
        pp.EnableAutoDepthStencil = TRUE;
        pp.AutoDepthStencilFormat = D3DFMT_D16;
        ASSERT_EQ(D3D_OK, d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, hwnd,
                                            D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &g_device));
        PinLoadedLibraries();
        g_sceneFailed = 0;
        font = new BitmapFont(OVERLAY_FONT_PATH);
        ASSERT_EQ(0, g_sceneFailed) << "font construction failed";
    }
    void TearDown() override {
        delete font;
        if (g_device) g_device->Release();
        g_device = nullptr;
        if (d3d) d3d->Release();
        if (hwnd) DestroyWindow(hwnd);
        UnregisterClassA("OverlayTextDevice", GetModuleHandleA(nullptr));
    }

    // Presents the frame and copies what the display shows; frame is the
    // 800 x 600 client area found in it (the desktop around it is black).
    void CaptureFrame() {
        g_device->Present(nullptr, nullptr, nullptr, nullptr);
        D3DDISPLAYMODE mode = {};
        ASSERT_EQ(D3D_OK, g_device->GetDisplayMode(&mode));
        IDirect3DSurface8* surface = nullptr;
        ASSERT_EQ(D3D_OK, g_device->CreateImageSurface(mode.Width, mode.Height, D3DFMT_A8R8G8B8, &surface));
        ASSERT_EQ(D3D_OK, g_device->GetFrontBuffer(surface));
        D3DLOCKED_RECT locked = {};
        ASSERT_EQ(D3D_OK, surface->LockRect(&locked, nullptr, D3DLOCK_READONLY));
        displayWidth = int(mode.Width);
        displayHeight = int(mode.Height);
        display.assign(size_t(displayWidth) * displayHeight, Rgb{0, 0, 0});
        for (int y = 0; y < displayHeight; ++y) {
            const uint8_t* row = static_cast<const uint8_t*>(locked.pBits) + size_t(y) * locked.Pitch;
            for (int x = 0; x < displayWidth; ++x)
                display[size_t(y) * displayWidth + x] = {row[4 * x + 2], row[4 * x + 1], row[4 * x]};
        }
        surface->UnlockRect();
        surface->Release();
        // The frame is the one grey-or-brighter rectangle on the black desktop.
        frameX = frameY = -1;
        for (int y = 0; y < displayHeight && frameX < 0; ++y)
            for (int x = 0; x < displayWidth; ++x)
                if (display[size_t(y) * displayWidth + x].g >= kGrey - kTolerance) {
                    frameX = x;
                    frameY = y;
                    break;
                }
        ASSERT_GE(frameX, 0) << "no frame in the front-buffer copy";
        ASSERT_LE(frameX + kWidth, displayWidth);
        ASSERT_LE(frameY + kHeight, displayHeight);
    }
    // Frame pixel at text-screen x and screen row y (0 at the top).
    Rgb Pixel(int x, int y) const { return display[size_t(frameY + y) * displayWidth + frameX + x]; }

    // Expects the glyph cell of code in glyph set 0, printed at (column, row)
    // in colour (red, green, blue) 0/1 each, over grey; returns how many of the
    // pixels compared the glyph lights.
    int ExpectGlyph(int column, int row, char code, int red, int green, int blue) {
        const int glyph = code - 32;
        const int cellX = 16 * (glyph % 16), cellY = 16 * (glyph / 16);
        const int left = 11 * column, top = kHeight - (600 - 16 * row);
        int lit = 0, wrong = 0;
        // Inside the quad, away from its edge. Direct3D samples at pixel centres on
        // integer coordinates, so without a half-texel offset pixel (i, j) of the
        // quad falls on the corner of texels i-1 and i, j-1 and j: their average.
        for (int j = 1; j < 15; ++j)
            for (int i = 1; i < 15; ++i) {
                const Rgb a = atlas.At(cellX + i - 1, cellY + j - 1), b = atlas.At(cellX + i, cellY + j - 1);
                const Rgb c = atlas.At(cellX + i - 1, cellY + j), d = atlas.At(cellX + i, cellY + j);
                const Rgb t = {(a.r + b.r + c.r + d.r + 2) / 4, (a.g + b.g + c.g + d.g + 2) / 4,
                               (a.b + b.b + c.b + d.b + 2) / 4};
                if (t.r + t.g + t.b > 0) ++lit;
                const Rgb expected = {Screen(t.r * red, kGrey), Screen(t.g * green, kGrey), Screen(t.b * blue, kGrey)};
                const Rgb got = Pixel(left + i, top + j);
                if (std::abs(expected.r - got.r) > kTolerance || std::abs(expected.g - got.g) > kTolerance ||
                    std::abs(expected.b - got.b) > kTolerance) {
                    if (wrong++ < 5)
                        ADD_FAILURE() << "'" << code << "' texel (" << i << ", " << j << ") at pixel (" << left + i
                                      << ", " << top + j << "): expected " << expected.r << " " << expected.g << " "
                                      << expected.b << " got " << got.r << " " << got.g << " " << got.b;
                }
            }
        return lit;
    }

    void ClearGrey() {
        g_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF808080, 1.0f, 0);
        g_device->SetRenderState(D3DRS_LIGHTING, FALSE);
    }

    RgbImage atlas;
    HWND hwnd = nullptr;
    IDirect3D8* d3d = nullptr;
    BitmapFont* font = nullptr;
    std::vector<Rgb> display;
    int displayWidth = 0, displayHeight = 0, frameX = -1, frameY = -1;
};

TEST_F(OverlayTextDevice, GlyphsLandInTheirCellsScreenBlendedOverGrey) {
    ClearGrey();
    g_device->BeginScene();
    font->Begin();
    font->Print(0, 0, "M", 0);    // top-left corner
    font->Print(30, 20, "#", 0);  // mid-screen
    font->End();
    g_device->EndScene();
    CaptureFrame();
    EXPECT_GT(ExpectGlyph(0, 0, 'M', 1, 1, 1), 20) << "'M' should have lit texels in the atlas";
    EXPECT_GT(ExpectGlyph(30, 20, '#', 1, 1, 1), 20);
    // Between and around the glyphs the grey is untouched.
    const int probes[][2] = {{200, 100}, {20, 40}, {11 * 30 - 10, 16 * 20 + 8}, {400, 590}};
    for (const auto& p : probes) {
        const Rgb got = Pixel(p[0], p[1]);
        EXPECT_NEAR(kGrey, got.r, kTolerance) << "at (" << p[0] << ", " << p[1] << ")";
        EXPECT_NEAR(kGrey, got.g, kTolerance);
        EXPECT_NEAR(kGrey, got.b, kTolerance);
    }
}

TEST_F(OverlayTextDevice, RecolouringAffectsOnlyTheStringsDrawnAfterIt) {
    ClearGrey();
    g_device->BeginScene();
    font->Begin();
    font->Print(5, 10, "M", 0);
    ASSERT_EQ(1, font->SetColor(1.0f, 0.0f, 0.0f, 1.0f));
    font->Print(15, 10, "M", 0);
    font->End();
    g_device->EndScene();
    CaptureFrame();
    EXPECT_GT(ExpectGlyph(5, 10, 'M', 1, 1, 1), 20) << "the first string stays white";
    EXPECT_GT(ExpectGlyph(15, 10, 'M', 1, 0, 0), 20) << "the second string is red";
}

}  // namespace
