// IDirect3DSurface8 for image surfaces: lockable system memory with rows
// aligned to 64 bytes, so callers must go by the pitch. The device fills one
// in GetFrontBuffer; there is no GL object behind it.
#include <new>

#include "platform/d3d8/d3d8_private.h"

D3d8Surface::D3d8Surface(D3d8Device* device, UINT width, UINT height, D3DFORMAT format)
    : D3d8Resource(device), width(width), height(height), pitch(0), format(format), bytesPerPixel(0), locked(false) {}

HRESULT D3d8Surface::Init() {
    bytesPerPixel = GlSurfaceBytesPerPixel(format);
    const UINT kLargest = 1u << 16;
    if (!bytesPerPixel || width == 0 || height == 0 || width > kLargest || height > kLargest) return D3DERR_INVALIDCALL;
    pitch = (width * bytesPerPixel + kRowAlignment - 1) / kRowAlignment * kRowAlignment;
    memory.reset(new (std::nothrow) BYTE[(size_t)pitch * height]());
    return memory ? D3D_OK : E_OUTOFMEMORY;
}

HRESULT D3d8Surface::GetDesc(D3DSURFACE_DESC* desc) {
    if (!desc) return D3DERR_INVALIDCALL;
    D3d8SurfaceDesc(format, 0, D3DPOOL_SYSTEMMEM, width, height, pitch, desc);
    return D3D_OK;
}

HRESULT D3d8Surface::LockRect(D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) {
    (void)flags;  // system memory: read-only or not, nothing to upload
    if (!lockedRect || locked) return D3DERR_INVALIDCALL;
    size_t offset = 0;
    if (FAILED(D3d8LockOffset(rect, width, height, pitch, bytesPerPixel, &offset))) return D3DERR_INVALIDCALL;
    locked = true;
    lockedRect->Pitch = (INT)pitch;
    lockedRect->pBits = memory.get() + offset;
    return D3D_OK;
}

HRESULT D3d8Surface::UnlockRect() {
    if (!locked) return D3DERR_INVALIDCALL;
    locked = false;
    return D3D_OK;
}
