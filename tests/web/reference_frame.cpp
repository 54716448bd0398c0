// The Linux build's frame for the browser test to compare with: the display
// built by CreateDisplay (800 x 600 window, the shipped settings' 32 bits) on
// SDL's offscreen driver, a few frames of the Scene with the clocks frozen as
// the page's ?clock=frozen freezes them, and the client area of the front
// buffer written as a binary PPM, with the fog equation keys 1, 2 and 3
// choose (1 where none is given). Usage: web_reference_frame DATA_PARENT
// OUT.ppm [1|2|3]
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "app/app.h"
#include "scene/scene.h"

// The clocks, frozen. These are all of platform/win32/sdl/clock.cpp's functions, so
// the linker takes them from here and never pulls that file in: the frame
// timer sees no time pass, the spin and the camera stay at the start pose.
BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    frequency->QuadPart = 1000000;
    return TRUE;
}
BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* count) {
    count->QuadPart = 0;
    return TRUE;
}
DWORD WINAPI timeGetTime(void) { return 0; }

namespace {

const int kWidth = 800, kHeight = 600;
const int kClientX = 20, kClientY = 30;  // where CreateDisplay puts a window's client area
const int kFrames = 5;

}  // namespace

int main(int argc, char** argv) {
    const char* equation = argc == 4 ? argv[3] : "1";
    const int fogModes[] = {kFogModeExp, kFogModeExp2, kFogModeLinear};
    if (argc < 3 || argc > 4 || std::strlen(equation) != 1 || equation[0] < '1' || equation[0] > '3' ||
        chdir(argv[1]) != 0) {
        std::fprintf(stderr, "usage: %s DIRECTORY_WITH_DATA OUT.ppm [1|2|3]\n", argv[0]);
        return 2;
    }
    g_fogMode = fogModes[equation[0] - '1'];
    g_hinstance = GetModuleHandleA(nullptr);
    g_config = AppConfig{kWidth, kHeight, 32, false, 0, 0};
    g_english = 1;
    if (!CreateDisplay("Korvalen", kWidth, kHeight, 32, false) || !g_scene) return 1;
    for (int i = 0; i < kFrames; ++i) g_scene->Render();

    D3DDISPLAYMODE mode = {};
    IDirect3DSurface8* surface = nullptr;
    D3DLOCKED_RECT locked = {};
    int status = 1;
    if (g_device->GetDisplayMode(&mode) == D3D_OK && (int)mode.Width >= kClientX + kWidth &&
        (int)mode.Height >= kClientY + kHeight &&
        g_device->CreateImageSurface(mode.Width, mode.Height, D3DFMT_A8R8G8B8, &surface) == D3D_OK &&
        g_device->GetFrontBuffer(surface) == D3D_OK &&
        surface->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
        std::vector<unsigned char> rgb;
        rgb.reserve(size_t(kWidth) * kHeight * 3);
        for (int y = 0; y < kHeight; ++y) {
            const BYTE* row = static_cast<const BYTE*>(locked.pBits) + size_t(kClientY + y) * locked.Pitch;
            for (int x = 0; x < kWidth; ++x) {
                const BYTE* p = row + size_t(kClientX + x) * 4;
                rgb.insert(rgb.end(), {p[2], p[1], p[0]});
            }
        }
        surface->UnlockRect();
        if (FILE* out = std::fopen(argv[2], "wb")) {
            std::fprintf(out, "P6\n%d %d\n255\n", kWidth, kHeight);
            status = std::fwrite(rgb.data(), 1, rgb.size(), out) == rgb.size() ? 0 : 1;
            if (std::fclose(out) != 0) status = 1;
        }
    }
    if (surface) surface->Release();
    delete g_scene;
    g_scene = nullptr;
    DestroyDisplay();
    return status;
}
