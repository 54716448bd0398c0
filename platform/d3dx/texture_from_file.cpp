// D3DXCreateTextureFromFileExA: file -> decoded image -> colour key -> size ->
// box-filtered mip chain, written level by level into a system-memory texture
// and copied with UpdateTexture into the pool asked for: Direct3D 8 locks no
// default-pool texture that is not dynamic. Box filtering is the only filter
// provided; other filters are refused (traced).
#include <new>

#include "platform/d3dx/d3dx_private.h"
#include "platform/d3dx8.h"
#include "platform/trace.h"

namespace {

bool IsBoxFilter(DWORD filter) {
    if (filter == D3DX_FILTER_BOX || filter == D3DX_DEFAULT) {
        return true;
    }
    TraceUnhandled(kTraceD3dx, "texture filter (box only)", filter);
    return false;
}

// R8G8B8 has no alpha for the colour key and is not a texture format devices
// offer; like the real library we take the nearest format that has both.
bool ChooseFormat(D3DFORMAT requested, D3DFORMAT* chosen) {
    switch (requested) {
    case D3DFMT_UNKNOWN:
    case D3DFMT_R8G8B8:
    case D3DFMT_A8R8G8B8:
        *chosen = D3DFMT_A8R8G8B8;
        return true;
    case D3DFMT_X8R8G8B8:
        *chosen = D3DFMT_X8R8G8B8;
        return true;
    default:
        TraceUnhandled(kTraceD3dx, "texture format", requested);
        return false;
    }
}

// 0 and D3DX_DEFAULT both mean "as the image is".
bool IsDefaultSize(UINT size) { return size == 0 || size == D3DX_DEFAULT; }

HRESULT WriteLevel(IDirect3DTexture8* texture, UINT level, const Image& image, D3DFORMAT format) {
    D3DLOCKED_RECT locked = {};
    HRESULT hr = texture->LockRect(level, &locked, nullptr, 0);
    if (FAILED(hr)) {
        return hr;
    }
    if (locked.pBits == nullptr || locked.Pitch < 0 || static_cast<UINT>(locked.Pitch) < image.width * 4) {
        texture->UnlockRect(level);
        return D3DERR_INVALIDCALL;
    }
    // Both 32-bit formats are B, G, R, A in memory; X8 gets an opaque filler.
    const D3DCOLOR alphaFill = format == D3DFMT_X8R8G8B8 ? 0xFF000000 : 0;
    uint8_t* row = static_cast<uint8_t*>(locked.pBits);
    for (UINT y = 0; y < image.height; ++y, row += locked.Pitch) {
        const D3DCOLOR* in = image.pixels.data() + static_cast<size_t>(y) * image.width;
        for (UINT x = 0; x < image.width; ++x) {
            const D3DCOLOR pixel = in[x] | alphaFill;
            row[4 * x + 0] = static_cast<uint8_t>(pixel);
            row[4 * x + 1] = static_cast<uint8_t>(pixel >> 8);
            row[4 * x + 2] = static_cast<uint8_t>(pixel >> 16);
            row[4 * x + 3] = static_cast<uint8_t>(pixel >> 24);
        }
    }
    texture->UnlockRect(level);
    return D3D_OK;
}

HRESULT CreateFromImage(IDirect3DDevice8* device, Image* image, UINT width, UINT height, UINT mipLevels, DWORD usage,
                        D3DFORMAT format, D3DPOOL pool, IDirect3DTexture8** created) {
    if (image->width != width || image->height != height) {
        Image resized;
        ResizeBox(*image, width, height, &resized);
        *image = std::move(resized);
    }
    const UINT fullChain = MipLevelCount(width, height);
    const UINT levels = (mipLevels == 0 || mipLevels == D3DX_DEFAULT || mipLevels > fullChain) ? fullChain : mipLevels;
    HRESULT hr = device->CreateTexture(width, height, levels, usage, format, pool, created);
    if (FAILED(hr)) {
        *created = nullptr;
        return hr;
    }
    if (*created == nullptr) {
        return E_FAIL;
    }
    // A managed, system-memory or dynamic texture takes the levels itself.
    IDirect3DTexture8* staging = *created;
    if (pool == D3DPOOL_DEFAULT && !(usage & D3DUSAGE_DYNAMIC)) {
        staging = nullptr;
        hr = device->CreateTexture(width, height, levels, 0, format, D3DPOOL_SYSTEMMEM, &staging);
        if (FAILED(hr) || staging == nullptr) {
            return FAILED(hr) ? hr : E_FAIL;
        }
    }
    // Each level is filtered from the one above; only two are alive at a time.
    try {
        for (UINT level = 0; level < levels && SUCCEEDED(hr); ++level) {
            if (level > 0) {
                Image below;
                NextMipLevel(*image, &below);
                *image = std::move(below);
            }
            hr = WriteLevel(staging, level, *image, format);
        }
    } catch (const std::bad_alloc&) {
        hr = E_OUTOFMEMORY;  // the staging texture is still released below
    }
    if (staging != *created) {
        if (SUCCEEDED(hr)) {
            hr = device->UpdateTexture(staging, *created);
        }
        staging->Release();
    }
    return hr;
}

}  // namespace

HRESULT WINAPI D3DXCreateTextureFromFileExA(IDirect3DDevice8* device, LPCSTR srcFile, UINT width, UINT height,
                                            UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter,
                                            DWORD mipFilter, D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo,
                                            PALETTEENTRY* palette, IDirect3DTexture8** texture) {
    if (texture == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *texture = nullptr;
    D3DFORMAT textureFormat = D3DFMT_UNKNOWN;
    if (device == nullptr || srcFile == nullptr || !IsBoxFilter(filter) || !IsBoxFilter(mipFilter) ||
        !ChooseFormat(format, &textureFormat)) {
        return D3DERR_INVALIDCALL;
    }
    // Images larger than the device's textures are refused from their header,
    // before their pixels are decoded (one side for both: the smaller).
    D3DCAPS8 caps = {};
    HRESULT capsResult = device->GetDeviceCaps(&caps);
    if (FAILED(capsResult)) {
        return capsResult;
    }
    UINT maxSide = kMaxImageSide;
    maxSide = caps.MaxTextureWidth < maxSide ? caps.MaxTextureWidth : maxSide;
    maxSide = caps.MaxTextureHeight < maxSide ? caps.MaxTextureHeight : maxSide;
    if ((!IsDefaultSize(width) && width > maxSide) || (!IsDefaultSize(height) && height > maxSide)) {
        return D3DERR_INVALIDCALL;
    }
    // The source description and the palette are optional outputs; we fill
    // neither (only 32-bit formats are made, so there is never a palette).
    (void)srcInfo;
    (void)palette;

    IDirect3DTexture8* created = nullptr;
    HRESULT hr;
    try {
        std::vector<uint8_t> bytes;
        hr = ReadFileBytes(srcFile, kMaxImageFileBytes, &bytes);
        Image image;
        if (SUCCEEDED(hr)) {
            hr = DecodeImage(bytes.data(), bytes.size(), maxSide, &image);
        }
        if (SUCCEEDED(hr)) {
            bytes = std::vector<uint8_t>();  // the file is not needed past decoding
            ApplyColorKey(&image, colorKey);
            hr = CreateFromImage(device, &image, IsDefaultSize(width) ? image.width : width,
                                 IsDefaultSize(height) ? image.height : height, mipLevels, usage, textureFormat, pool,
                                 &created);
        }
    } catch (const std::bad_alloc&) {
        hr = E_OUTOFMEMORY;
    }
    if (FAILED(hr)) {
        Trace(kTraceD3dx, "texture from %s: 0x%08x", srcFile, (unsigned)hr);
        if (created != nullptr) {
            created->Release();
        }
        return hr;
    }
    *texture = created;
    return D3D_OK;
}
