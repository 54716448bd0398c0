// TextureHolder: one texture made from an image file, bound on request.
// Loading also decides the stage-0 filters, which stay for everything drawn
// on stage 0 afterwards, not just for this texture.
#include "overlay/texture_holder.h"

#include "globals/globals.h"
#include "platform/d3dx8.h"

TextureHolder::TextureHolder() : texture(nullptr) {}

TextureHolder::~TextureHolder() {
    if (texture) texture->Release();
}

int TextureHolder::Load(const char* fileName, int filterQuality) {
    // The filters are set even when the creation below fails.
    g_device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    g_device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    DWORD mipFilter = D3DTEXF_NONE;
    if (filterQuality == kFilterMipPoint) mipFilter = D3DTEXF_POINT;
    if (filterQuality == kFilterTrilinear) mipFilter = D3DTEXF_LINEAR;
    g_device->SetTextureStageState(0, D3DTSS_MIPFILTER, mipFilter);

    // A second load replaces the texture rather than leaking the first.
    if (texture) {
        texture->Release();
        texture = nullptr;
    }
    IDirect3DTexture8* created = nullptr;
    HRESULT hr = D3DXCreateTextureFromFileExA(g_device, fileName, 0, 0, D3DX_DEFAULT, 0, D3DFMT_R8G8B8, D3DPOOL_DEFAULT,
                                              D3DX_FILTER_BOX, D3DX_FILTER_BOX, 0xFF000000, nullptr, nullptr, &created);
    if (FAILED(hr)) {
        // Whatever the helper left behind on failure is not ours to keep.
        texture = nullptr;
        return 0;
    }
    texture = created;
    return 1;
}

HRESULT TextureHolder::Bind(DWORD stage) { return g_device->SetTexture(stage, texture); }
