// Direct3D 8's rules for texture pools, locks and UpdateTexture that the
// program's loader could trip on, as one table checked against any device:
// the recording device (contract tests) and the OpenGL device (device tests).
#pragma once

#include <gtest/gtest.h>

#include "platform/d3d8.h"

// Creation, LockRect and SetTexture by pool and usage, then UpdateTexture's
// refusals. Leaves no object alive and stage 0 empty. With documentedOnly
// false (the system's device, Wine's under test, which accepts some calls the
// documentation refuses and corrupts memory on some refused UpdateTexture
// calls) only what the table accepts is tried and must succeed there too.
inline void ExpectDirect3D8TextureRules(IDirect3DDevice8* device, bool documentedOnly = true) {
    IDirect3DTexture8* texture = nullptr;
    // Dynamic textures are never managed.
    if (documentedOnly) {
        EXPECT_EQ(D3DERR_INVALIDCALL,
                  device->CreateTexture(4, 4, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture));
        EXPECT_EQ(nullptr, texture);
    }

    struct PoolCase {
        const char* what;
        D3DPOOL pool;
        DWORD usage;
        bool lockable, bindable;
    };
    const PoolCase pools[] = {{"default pool", D3DPOOL_DEFAULT, 0, false, true},
                              {"default pool, dynamic", D3DPOOL_DEFAULT, D3DUSAGE_DYNAMIC, true, true},
                              {"managed pool", D3DPOOL_MANAGED, 0, true, true},
                              {"system memory", D3DPOOL_SYSTEMMEM, 0, true, false}};
    for (const PoolCase& c : pools) {
        texture = nullptr;
        ASSERT_EQ(D3D_OK, device->CreateTexture(4, 4, 1, c.usage, D3DFMT_A8R8G8B8, c.pool, &texture)) << c.what;
        D3DSURFACE_DESC desc = {};
        ASSERT_EQ(D3D_OK, texture->GetLevelDesc(0, &desc)) << c.what;
        EXPECT_EQ(c.pool, desc.Pool) << c.what;
        EXPECT_EQ(c.usage, desc.Usage) << c.what;
        D3DLOCKED_RECT locked = {};
        const HRESULT lock = texture->LockRect(0, &locked, nullptr, 0);
        EXPECT_EQ(c.lockable ? D3D_OK : D3DERR_INVALIDCALL, lock) << c.what << ": LockRect";
        if (SUCCEEDED(lock)) {
            EXPECT_EQ(D3D_OK, texture->UnlockRect(0)) << c.what;
        }
        const HRESULT bind = device->SetTexture(0, texture);
        if (documentedOnly || c.bindable) {
            EXPECT_EQ(c.bindable ? D3D_OK : D3DERR_INVALIDCALL, bind) << c.what << ": SetTexture";
        }
        device->SetTexture(0, nullptr);
        texture->Release();
    }

    struct TextureSpec {
        UINT size, levels;
        D3DFORMAT format;
        D3DPOOL pool;
    };
    struct UpdateCase {
        const char* what;
        TextureSpec source, destination;
        HRESULT expected;
    };
    const UpdateCase updates[] = {
        {"system memory to default pool",
         {8, 4, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM},
         {8, 4, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT},
         D3D_OK},
        {"the source's last levels to a smaller texture",
         {8, 4, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM},
         {2, 2, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT},
         D3D_OK},
        {"default pool as the source",
         {8, 1, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT},
         {8, 1, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT},
         D3DERR_INVALIDCALL},
        {"managed pool as the destination",
         {8, 1, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM},
         {8, 1, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED},
         D3DERR_INVALIDCALL},
        {"system memory as the destination",
         {8, 1, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM},
         {8, 1, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM},
         D3DERR_INVALIDCALL},
        {"formats differ",
         {8, 1, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM},
         {8, 1, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT},
         D3DERR_INVALIDCALL},
        {"the source has fewer levels",
         {8, 2, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM},
         {8, 4, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT},
         D3DERR_INVALIDCALL},
        {"sizes differ",
         {8, 1, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM},
         {4, 1, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT},
         D3DERR_INVALIDCALL},
    };
    for (const UpdateCase& c : updates) {
        if (!documentedOnly && c.expected != D3D_OK) continue;
        IDirect3DTexture8 *source = nullptr, *destination = nullptr;
        ASSERT_EQ(D3D_OK, device->CreateTexture(c.source.size, c.source.size, c.source.levels, 0, c.source.format,
                                                c.source.pool, &source))
            << c.what;
        ASSERT_EQ(D3D_OK, device->CreateTexture(c.destination.size, c.destination.size, c.destination.levels, 0,
                                                c.destination.format, c.destination.pool, &destination))
            << c.what;
        EXPECT_EQ(c.expected, device->UpdateTexture(source, destination)) << c.what;
        source->Release();
        destination->Release();
    }
}
