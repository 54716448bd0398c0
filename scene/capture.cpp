// Scene::SaveScreenshot: the front buffer captured through the device into a
// system-memory surface, converted, and handed to the BMP writer (screenshot/).
// Every failure ends the operation silently.
#include <cstdint>
#include <cstring>
#include <new>

#include "globals/globals.h"
#include "scene/scene.h"
#include "screenshot/screenshot.h"

void Scene::SaveScreenshot() {
    IDirect3DDevice8* device = g_device;
    if (!device) {
        return;
    }

    D3DDISPLAYMODE mode;
    std::memset(&mode, 0, sizeof mode);
    device->GetDisplayMode(&mode);

    IDirect3DSurface8* surface = nullptr;
    if (device->CreateImageSurface(mode.Width, mode.Height, D3DFMT_A8R8G8B8, &surface) != D3D_OK || !surface) {
        return;
    }
    if (device->GetFrontBuffer(surface) != D3D_OK) {
        surface->Release();
        return;
    }

    D3DSURFACE_DESC desc;
    std::memset(&desc, 0, sizeof desc);
    desc.Width = mode.Width;
    desc.Height = mode.Height;
    surface->GetDesc(&desc);

    D3DLOCKED_RECT locked = {0, nullptr};
    if (surface->LockRect(&locked, nullptr, D3DLOCK_READONLY) != D3D_OK) {
        surface->Release();
        return;
    }

    // Sizes the headers cannot describe, or a pitch shorter than a row of
    // pixels, are refused rather than read past the surface.
    size_t imageBytes = 0;
    if (!locked.pBits || !BmpImageFits(desc.Width, desc.Height, &imageBytes) || locked.Pitch < 0 ||
        static_cast<uint64_t>(locked.Pitch) < 4ull * desc.Width) {
        surface->UnlockRect();
        surface->Release();
        return;
    }
    const int width = static_cast<int>(desc.Width);
    const int height = static_cast<int>(desc.Height);

    uint8_t* image = new (std::nothrow) uint8_t[imageBytes];
    if (!image) {
        surface->UnlockRect();
        surface->Release();
        return;
    }
    ConvertRowsToBmp(static_cast<const uint8_t*>(locked.pBits), width, height, locked.Pitch, image);
    surface->UnlockRect();
    surface->Release();

    SaveBmpImage(image, width, height, imageBytes);
    delete[] image;
}
