// The D3DX loader and our Direct3D 8 rules against the system's Direct3D 8
// (Wine's under test): what the rules table of our devices accepts it accepts, the
// loader's call sequence is accepted for the program's default-pool textures,
// and every level loaded into system memory equals the Linux decoders' sums.
#include <gtest/gtest.h>

#include "platform/d3dx/d3dx_private.h"
#include "platform/d3dx8.h"
#include "tests/support/d3d8_texture_rules.h"
#include "tests/windows/level_sums.h"
#include "tests/windows/windows_test_env.h"

namespace {

// Runs the texture loader against a real device and inspects the textures it returns. The fixture
// makes the window, the Direct3D object and the device in that order, each resting on the one
// before, and Load uses that device to turn a path and a pool into a texture the test must
// release. The file tests take paths and expected text from ReadGolden: a default-pool texture is
// judged by its description and reference count, a system-memory one by its pixels, which the CPU
// can lock and read.
LRESULT CALLBACK PlainWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// A hidden window with a windowed HAL device on it, as the program makes.
class SystemDirect3D8 : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASSEXA wc = {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = PlainWindowProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "KorvalenLoaderTest";
        RegisterClassExA(&wc);
        hwnd = CreateWindowExA(0, wc.lpszClassName, "loader test", WS_OVERLAPPEDWINDOW, 0, 0, 256, 256, nullptr,
                               nullptr, wc.hInstance, nullptr);
        ASSERT_NE(nullptr, hwnd);
        d3d = Direct3DCreate8(D3D_SDK_VERSION);
        ASSERT_NE(nullptr, d3d) << "no d3d8.dll";
        D3DDISPLAYMODE mode = {};
        ASSERT_EQ(D3D_OK, d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode));
        D3DPRESENT_PARAMETERS params = {};
        // A windowed Direct3D 8 device needs a back buffer in the desktop's current format, so the
        // display mode is read first. Width and height stay zero, which takes them from the
        // window's client area.
        params.BackBufferFormat = mode.Format;
        params.BackBufferCount = 1;
        params.SwapEffect = D3DSWAPEFFECT_DISCARD;
        params.hDeviceWindow = hwnd;
        params.Windowed = TRUE;
        params.EnableAutoDepthStencil = TRUE;
        params.AutoDepthStencilFormat = D3DFMT_D16;
        ASSERT_EQ(D3D_OK, d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, hwnd,
                                            D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, &device));
    }
    // Also runs when an ASSERT ended SetUp early, hence the null checks. The window must be gone
    // before its class can be unregistered, and the class must be gone so that the next test can
    // register the same name.
    void TearDown() override {
        if (device) device->Release();
        if (d3d) d3d->Release();
        if (hwnd) DestroyWindow(hwnd);
        UnregisterClassA("KorvalenLoaderTest", GetModuleHandleA(nullptr));
    }
    HRESULT Load(const std::string& path, D3DPOOL pool, IDirect3DTexture8** texture) {
        // The texture holder's call, in the pool asked for.
        return D3DXCreateTextureFromFileExA(device, path.c_str(), 0, 0, D3DX_DEFAULT, 0, D3DFMT_R8G8B8, pool,
                                            D3DX_FILTER_BOX, D3DX_FILTER_BOX, 0xFF000000, nullptr, nullptr, texture);
    }
    HWND hwnd = nullptr;
    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* device = nullptr;
};

TEST_F(SystemDirect3D8, AcceptsWhatOurDevicesAccept) { ExpectDirect3D8TextureRules(device, false); }

TEST_F(SystemDirect3D8, LoadsTheDataFilesIntoTheDefaultPool) {
    const auto golden = ReadGolden();
    // Without the count an empty list would skip the loop and let the test pass with nothing
    // loaded.
    ASSERT_EQ(2u, golden.size());
    for (const auto& block : golden) {
        IDirect3DTexture8* texture = nullptr;
        ASSERT_EQ(D3D_OK, Load(block.first, D3DPOOL_DEFAULT, &texture)) << block.first;
        D3DSURFACE_DESC desc = {};
        ASSERT_EQ(D3D_OK, texture->GetLevelDesc(0, &desc));
        EXPECT_EQ(D3DPOOL_DEFAULT, desc.Pool);
        EXPECT_EQ(MipLevelCount(desc.Width, desc.Height), texture->GetLevelCount()) << block.first;
        D3DLOCKED_RECT locked;
        EXPECT_EQ(D3DERR_INVALIDCALL, texture->LockRect(0, &locked, nullptr, 0))
            << "the system's Direct3D 8 locks no default-pool texture that is not dynamic";
        EXPECT_EQ(D3D_OK, device->SetTexture(0, texture));
        // The device holds a reference to a bound texture, so it is unbound first; otherwise the
        // count below could not reach zero.
        device->SetTexture(0, nullptr);
        // Zero shows that the loader kept no reference of its own after handing the texture over.
        EXPECT_EQ(0u, texture->Release());
    }
}

TEST_F(SystemDirect3D8, EveryLevelInSystemMemoryMatchesTheLinuxDecoders) {
    const auto golden = ReadGolden();
    ASSERT_EQ(2u, golden.size());
    for (const auto& block : golden) {
        IDirect3DTexture8* texture = nullptr;
        ASSERT_EQ(D3D_OK, Load(block.first, D3DPOOL_SYSTEMMEM, &texture)) << block.first;
        std::string sums;
        for (UINT level = 0; level < texture->GetLevelCount(); ++level) {
            D3DSURFACE_DESC desc = {};
            D3DLOCKED_RECT locked = {};
            ASSERT_EQ(D3D_OK, texture->GetLevelDesc(level, &desc));
            // The pixel loop reads four bytes per pixel, so the format has to be settled before
            // any row is touched.
            ASSERT_EQ(D3DFMT_A8R8G8B8, desc.Format);
            ASSERT_EQ(D3D_OK, texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY));
            std::vector<D3DCOLOR> words(static_cast<size_t>(desc.Width) * desc.Height);
            for (UINT y = 0; y < desc.Height; ++y) {
                // Rows are Pitch bytes apart, which may be more than 4 * Width. Copying into words
                // drops that padding, so the sum depends on pixels alone.
                const BYTE* row = static_cast<const BYTE*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch;
                for (UINT x = 0; x < desc.Width; ++x) {
                    const BYTE* p = row + 4 * x;
                    // A8R8G8B8 lies in memory as blue, green, red, alpha: bytes 10 20 30 FF become
                    // the word 0xFF302010.
                    words[static_cast<size_t>(y) * desc.Width + x] = D3DCOLOR_ARGB(p[3], p[2], p[1], p[0]);
                }
            }
            texture->UnlockRect(level);
            // Lines are appended from level 0 upwards, so the text compared below fixes the order,
            // size and number of levels as well as their pixels.
            sums += LevelLine(level, desc.Width, desc.Height, Fnv1aOfWords(words.data(), words.size()));
        }
        EXPECT_EQ(block.second, sums) << block.first;
        texture->Release();
    }
}

}  // namespace
