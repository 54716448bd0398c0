// Direct3D 8's rules for texture pools, locks and UpdateTexture that the
// program's loader could trip on, as one table checked against any device:
// the recording device (contract tests) and the OpenGL device (device tests).
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/d3d8.h"

// Creation, LockRect and SetTexture by pool and usage, the levels of
// non-square textures, LockRect's refused rectangles, then UpdateTexture's
// refusals. Leaves no object alive and stage 0 empty. With documentedOnly
// false (the system's device, Wine's under test, which accepts some calls the
// documentation refuses and corrupts memory on some refused UpdateTexture
// calls) only what the table accepts is tried and must succeed there too.
inline void ExpectDirect3D8TextureRules(IDirect3DDevice8* device, bool documentedOnly = true) {
    // One pointer serves all the sections below. Sections that create textures in turn set it back
    // to null first, so a handle already released is never mistaken for a new one.
    IDirect3DTexture8* texture = nullptr;
    // Dynamic textures are never managed.
    if (documentedOnly) {
        EXPECT_EQ(D3DERR_INVALIDCALL,
                  device->CreateTexture(4, 4, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture));
        // The pointer was null before the call, so this shows that a refused creation hands
        // nothing back.
        EXPECT_EQ(nullptr, texture);
    }

    struct PoolCase {
        const char* what;
        D3DPOOL pool;
        DWORD usage;
        // What the documented rules expect of LockRect and SetTexture for this pool and usage.
        bool lockable, bindable;
    };
    // The two flags vary independently: a static default pool texture can be drawn with but not
    // locked, system memory the reverse, and D3DUSAGE_DYNAMIC is what makes the default pool
    // lockable.
    const PoolCase pools[] = {{"default pool", D3DPOOL_DEFAULT, 0, false, true},
                              {"default pool, dynamic", D3DPOOL_DEFAULT, D3DUSAGE_DYNAMIC, true, true},
                              {"managed pool", D3DPOOL_MANAGED, 0, true, true},
                              {"system memory", D3DPOOL_SYSTEMMEM, 0, true, false}};
    for (const PoolCase& c : pools) {
        texture = nullptr;
        // A failed ASSERT returns from the whole function, not just from this row, which is why
        // the function must stay void.
        ASSERT_EQ(D3D_OK, device->CreateTexture(4, 4, 1, c.usage, D3DFMT_A8R8G8B8, c.pool, &texture)) << c.what;
        D3DSURFACE_DESC desc = {};
        ASSERT_EQ(D3D_OK, texture->GetLevelDesc(0, &desc)) << c.what;
        EXPECT_EQ(c.pool, desc.Pool) << c.what;
        EXPECT_EQ(c.usage, desc.Usage) << c.what;
        D3DLOCKED_RECT locked = {};
        // A null rectangle locks the whole level. The result is kept because it decides both the
        // expectation and whether an unlock is due.
        const HRESULT lock = texture->LockRect(0, &locked, nullptr, 0);
        EXPECT_EQ(c.lockable ? D3D_OK : D3DERR_INVALIDCALL, lock) << c.what << ": LockRect";
        if (SUCCEEDED(lock)) {
            EXPECT_EQ(D3D_OK, texture->UnlockRect(0)) << c.what;
        }
        const HRESULT bind = device->SetTexture(0, texture);
        // The system memory row is still bound on every device, but its result is only judged when
        // the documented refusals are.
        if (documentedOnly || c.bindable) {
            EXPECT_EQ(c.bindable ? D3D_OK : D3DERR_INVALIDCALL, bind) << c.what << ": SetTexture";
        }
        // The device holds its own reference to a bound texture, so the stage is emptied before
        // Release for the texture to go away here.
        device->SetTexture(0, nullptr);
        texture->Release();
    }

    // A full chain halves each side down to 1, the shorter one staying at 1
    // once it is there: seven levels, each lockable at its own size.
    struct LevelShape {
        UINT width, height;
        // Indexed by level, each entry a width and a height.
        UINT sides[7][2];
    };
    const LevelShape shapes[] = {
        {64, 16, {{64, 16}, {32, 8}, {16, 4}, {8, 2}, {4, 1}, {2, 1}, {1, 1}}},
        {16, 64, {{16, 64}, {8, 32}, {4, 16}, {2, 8}, {1, 4}, {1, 2}, {1, 1}}},
    };
    for (const LevelShape& shape : shapes) {
        const std::string what = std::to_string(shape.width) + " x " + std::to_string(shape.height);
        texture = nullptr;
        // A level count of 0 asks for the full chain, whose length follows from the longer side:
        // 64, 32, 16, 8, 4, 2, 1.
        ASSERT_EQ(D3D_OK,
                  device->CreateTexture(shape.width, shape.height, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture))
            << what;
        EXPECT_EQ(7u, texture->GetLevelCount()) << what;
        // Bounded twice: 7 keeps the index inside sides if the device reports more levels, and
        // GetLevelCount keeps a shorter chain from being asked for levels it lacks.
        for (UINT level = 0; level < 7 && level < texture->GetLevelCount(); ++level) {
            D3DSURFACE_DESC desc = {};
            ASSERT_EQ(D3D_OK, texture->GetLevelDesc(level, &desc)) << what << ", level " << level;
            // Comparing vectors shows both sides of the level in one failure message. The outer
            // parentheses keep the commas in the braces from splitting the macro's arguments.
            EXPECT_EQ((std::vector<UINT>{shape.sides[level][0], shape.sides[level][1]}),
                      (std::vector<UINT>{desc.Width, desc.Height}))
                << what << ", level " << level;
            // The largest rectangle the level should accept: right and bottom are exclusive, so
            // they equal the width and height.
            const RECT whole = {0, 0, (LONG)shape.sides[level][0], (LONG)shape.sides[level][1]};
            D3DLOCKED_RECT locked = {};
            ASSERT_EQ(D3D_OK, texture->LockRect(level, &locked, &whole, 0)) << what << ", level " << level;
            // Four bytes a texel is the least a row can take; a device may pad rows, so only the
            // lower bound is checked.
            EXPECT_GE(locked.Pitch, (INT)(4 * shape.sides[level][0])) << what << ", level " << level;
            // The last row's last texel is the level's own (ASan).
            BYTE* last = static_cast<BYTE*>(locked.pBits) + (size_t)locked.Pitch * (shape.sides[level][1] - 1) +
                         4 * (shape.sides[level][0] - 1);
            // On the 32 x 8 level with a pitch of 128 the offset is 128 * 7 + 4 * 31 = 1020, so
            // these four bytes end exactly at 1024, the end of the level.
            memset(last, 0xAB, 4);
            EXPECT_EQ(D3D_OK, texture->UnlockRect(level)) << what << ", level " << level;
        }
        texture->Release();
    }

    // A rectangle LockRect refuses leaves the level unlocked.
    if (documentedOnly) {
        struct RectCase {
            const char* what;
            UINT level;  // of a 16 x 8 texture
            RECT rect;
        };
        // The texture's levels are 16 x 8 and 8 x 4. The edge cases overstep by a single texel (17
        // against 16, 9 against 8), and the last rectangle would fit level 0 but not level 1.
        const RectCase refused[] = {
            {"empty, no width", 0, {4, 2, 4, 6}},
            {"empty, no height", 0, {4, 2, 8, 2}},
            {"inverted across", 0, {8, 2, 4, 6}},
            {"inverted down", 0, {4, 6, 8, 2}},
            {"left of the edge", 0, {-1, 0, 4, 4}},
            {"above the edge", 0, {0, -1, 4, 4}},
            {"past the right edge", 0, {8, 0, 17, 8}},
            {"past the bottom edge", 0, {0, 4, 16, 9}},
            {"level 0's size on level 1", 1, {0, 0, 16, 8}},
        };
        texture = nullptr;
        ASSERT_EQ(D3D_OK, device->CreateTexture(16, 8, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture));
        for (const RectCase& c : refused) {
            D3DLOCKED_RECT locked = {};
            EXPECT_EQ(D3DERR_INVALIDCALL, texture->LockRect(c.level, &locked, &c.rect, 0)) << c.what;
        }
        // Locking both levels whole shows that none of the refusals above left a lock behind.
        for (UINT level = 0; level < 2; ++level) {
            D3DLOCKED_RECT locked = {};
            EXPECT_EQ(D3D_OK, texture->LockRect(level, &locked, nullptr, 0)) << "level " << level << " still locks";
            EXPECT_EQ(D3D_OK, texture->UnlockRect(level));
        }
        texture->Release();
    }

    struct TextureSpec {
        // A single size, since the textures of this table are square.
        UINT size, levels;
        D3DFORMAT format;
        D3DPOOL pool;
    };
    struct UpdateCase {
        const char* what;
        TextureSpec source, destination;
        HRESULT expected;
    };
    // Each refused row breaks one rule of an otherwise acceptable pair. In the second accepted row
    // the source's levels are 8, 4, 2, 1 and the destination's 2, 1, so the source's last two
    // match; with one level each, 8 against 4 has no such match and is refused.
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
        // EXPECT rather than ASSERT, so both textures are released even when the result is wrong.
        EXPECT_EQ(c.expected, device->UpdateTexture(source, destination)) << c.what;
        source->Release();
        destination->Release();
    }
}
