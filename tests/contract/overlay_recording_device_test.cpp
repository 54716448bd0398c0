// The recording device itself: the contract tests of every area lean on its
// log lines, failure switches, moving discard locks and front-buffer copy.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/contract/d3d8_texture_rules.h"
#include "tests/fakes/recording_device.h"

namespace {

// Tests drive a RecordingDevice through the Direct3D interfaces, then compare return codes, log
// lines and the public fields that mirror its state with hand-written values. The fixture owns one
// reference to the device from construction until TearDown. The textures, vertexBuffers and
// surfaces vectors keep entries in creation order, and an entry stays readable after its object's
// last Release while the device lives. Log and call counters accumulate within a test, so a
// whole-log comparison needs a device with no earlier calls.
class RecordingDeviceTest : public ::testing::Test {
protected:
    // googletest runs TearDown even when a fatal ASSERT has ended the test body, so the reference
    // is still given back.
    void TearDown() override { device->Release(); }
    RecordingDevice* device = new RecordingDevice();
};

TEST_F(RecordingDeviceTest, LogsCallsInTheDocumentedFormat) {
    IDirect3DVertexBuffer8* vb = nullptr;
    ASSERT_EQ(D3D_OK, device->CreateVertexBuffer(768, 0, 274, D3DPOOL_DEFAULT, &vb));
    IDirect3DTexture8* tex = nullptr;
    ASSERT_EQ(D3D_OK, device->CreateTexture(256, 256, 0, 0, D3DFMT_R8G8B8, D3DPOOL_DEFAULT, &tex));
    // GetTransform below overwrites this matrix with the projection, which is harmless because
    // nothing reads it afterwards.
    D3DMATRIX m = {};
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTransform(D3DTS_WORLD, &m);
    device->GetTransform(D3DTS_PROJECTION, &m);
    device->SetTexture(0, tex);
    device->SetTexture(0, nullptr);
    device->SetStreamSource(0, vb, 32);
    device->SetVertexShader(274);
    device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF808080, 1.0f, 0);
    BYTE* p = nullptr;
    vb->Lock(0, 768, &p, D3DLOCK_DISCARD);
    vb->Unlock();
    vb->Release();
    tex->Release();
    // The log prints enums and flags as plain decimal numbers here: D3DCLEAR_TARGET |
    // D3DCLEAR_ZBUFFER is 1 + 2 = 3, the colour 0xFF808080 is 4286611584 and D3DLOCK_DISCARD is
    // 8192. The whole vector is compared, so an extra line or a changed order fails too.
    const std::vector<std::string> expected = {
        "CreateVertexBuffer 768 0 274 0", "CreateTexture 256 256 0", "SetRenderState 22 1",
        "SetTextureStageState 0 1 4",     "SetTransform 256",        "GetTransform 3",
        "SetTexture 0 tex1",              "SetTexture 0 null",       "SetStreamSource 0 vb1 32",
        "SetVertexShader 274",            "DrawPrimitive 5 0 2",     "Clear 0 3 4286611584 1 0",
        "Lock vb1 0 768 8192",            "Unlock vb1",              "Release vb1",
        "Release tex1"};
    EXPECT_EQ(expected, device->log);
    // The trailing space in the search text keeps the SetTextureStageState line out, leaving the
    // tex1 and null calls.
    EXPECT_EQ(2u, device->Calls("SetTexture ").size());
    // The chain 256, 128, 64, 32, 16, 8, 4, 2, 1 has nine levels. The texture is already released
    // here, but its record can still be read.
    EXPECT_EQ(9u, device->textures[0]->GetLevelCount()) << "levels 0 asks for the whole chain down to 1 x 1";
}

TEST_F(RecordingDeviceTest, FollowsDirect3D8TexturePoolRules) {
    ExpectDirect3D8TextureRules(device);
    // The shared rule check has to release what it creates, or this count stays above zero.
    EXPECT_EQ(0, device->liveObjects);
}

TEST_F(RecordingDeviceTest, UpdateTextureCopiesTheMatchingLevelsAndIsLogged) {
    IDirect3DTexture8 *source = nullptr, *destination = nullptr;
    // The source has levels of 4, 2 and 1 texels a side, the destination levels of 2 and 1. Levels
    // are paired by size, so the copy has to skip the source's top level.
    ASSERT_EQ(D3D_OK, device->CreateTexture(4, 4, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &source));
    ASSERT_EQ(D3D_OK, device->CreateTexture(2, 2, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &destination));
    for (UINT level = 0; level < 3; ++level) {
        D3DLOCKED_RECT locked;
        ASSERT_EQ(D3D_OK, source->LockRect(level, &locked, nullptr, 0));
        // Levels get the bytes 0x10, 0x20 and 0x30, so a byte in the destination tells which
        // source level it came from.
        std::memset(locked.pBits, 0x10 * (level + 1), device->textures[0]->levels[level].pixels.size());
        source->UnlockRect(level);
    }
    ASSERT_EQ(D3D_OK, device->UpdateTexture(source, destination));
    EXPECT_EQ("UpdateTexture tex1 tex2", device->log.back());
    const RecordingTexture* copied = device->textures[1];
    // A 2 x 2 level of four-byte texels holds 16 bytes, and the 1 x 1 level holds 4.
    EXPECT_EQ(std::vector<uint8_t>(16, 0x20), copied->levels[0].pixels) << "source level 1 onto level 0";
    EXPECT_EQ(std::vector<uint8_t>(4, 0x30), copied->levels[1].pixels) << "source level 2 onto level 1";
    source->Release();
    destination->Release();
}

TEST_F(RecordingDeviceTest, KeepsLastStatesOverDirect3DDefaults) {
    EXPECT_EQ(DWORD(D3DCULL_CCW), device->renderState[D3DRS_CULLMODE]);
    EXPECT_EQ(DWORD(TRUE), device->renderState[D3DRS_LIGHTING]);
    EXPECT_EQ(DWORD(D3DTEXF_POINT), device->stageState[0][D3DTSS_MINFILTER]);
    // One diagonal and one off-diagonal element together tell the identity from a zero matrix.
    EXPECT_EQ(1.0f, device->projection._11);
    EXPECT_EQ(0.0f, device->projection._12);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    D3DMATRIX a = {}, b = {};
    // Different x translations make the two world matrices distinguishable in the history.
    a._41 = 1.0f;
    b._41 = 2.0f;
    device->SetTransform(D3DTS_WORLD, &a);
    device->SetTransform(D3DTS_WORLD, &b);
    EXPECT_EQ(DWORD(D3DCULL_NONE), device->renderState[D3DRS_CULLMODE]);
    // The world field holds the latest matrix, while worldHistory keeps the earlier ones in call
    // order.
    ASSERT_EQ(2u, device->worldHistory.size());
    EXPECT_EQ(1.0f, device->worldHistory[0]._41);
    EXPECT_EQ(2.0f, device->world._41);
    D3DMATRIX got = {};
    device->GetTransform(D3DTS_WORLD, &got);
    EXPECT_EQ(0, std::memcmp(&got, &b, sizeof got));
}

TEST_F(RecordingDeviceTest, FailureSwitchesCountCallsFromOne) {
    // A switch names the single call that fails: the second creation fails, the third succeeds
    // again. The lock switch counts over the buffers of the whole device, not per buffer.
    device->failCreateVertexBufferAt = 2;
    device->failVertexBufferLockAt = 3;
    device->failCreateTextureAt = 1;
    // The second pointer starts as a non-null dummy, so the null check after the failed creation
    // proves that the device wrote it. It is never dereferenced.
    IDirect3DVertexBuffer8 *a = nullptr, *b = reinterpret_cast<IDirect3DVertexBuffer8*>(1), *c = nullptr;
    EXPECT_EQ(D3D_OK, device->CreateVertexBuffer(16, 0, 0, D3DPOOL_DEFAULT, &a));
    // Failing HRESULTs are negative, so zero greater than the result means the call failed.
    EXPECT_GT(0, device->CreateVertexBuffer(16, 0, 0, D3DPOOL_DEFAULT, &b));
    EXPECT_EQ(nullptr, b);
    EXPECT_EQ(D3D_OK, device->CreateVertexBuffer(16, 0, 0, D3DPOOL_DEFAULT, &c));
    EXPECT_EQ("vb2", device->NameOf(c)) << "a failed creation uses no name";
    BYTE* p = nullptr;
    EXPECT_EQ(D3D_OK, a->Lock(0, 16, &p, 0));
    a->Unlock();
    EXPECT_EQ(D3D_OK, c->Lock(0, 16, &p, 0));
    c->Unlock();
    EXPECT_GT(0, a->Lock(0, 16, &p, 0)) << "the third lock over all buffers fails";
    EXPECT_EQ(nullptr, p);
    EXPECT_EQ(D3D_OK, c->Lock(0, 0, &p, 0)) << "size 0 locks the whole buffer";
    c->Unlock();
    // Offset 8 plus size 16 ends at 24, beyond the 16-byte buffer.
    EXPECT_GT(0, c->Lock(8, 16, &p, 0)) << "a range past the end";
    IDirect3DTexture8* tex = nullptr;
    EXPECT_GT(0, device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &tex));
    EXPECT_EQ(nullptr, tex);
    // Two buffers are alive; the refused buffer and the refused texture add nothing to the count.
    EXPECT_EQ(2, device->liveObjects);
    a->Release();
    c->Release();
    EXPECT_EQ(0, device->liveObjects);
}

TEST_F(RecordingDeviceTest, MovingDiscardLockGivesFreshStorage) {
    IDirect3DVertexBuffer8* vb = nullptr;
    ASSERT_EQ(D3D_OK, device->CreateVertexBuffer(64, D3DUSAGE_DYNAMIC, 0, D3DPOOL_DEFAULT, &vb));
    BYTE* first = nullptr;
    vb->Lock(0, 64, &first, 0);
    // The pattern marks the old storage, so finding 0x11 after the moving lock would show that
    // contents were carried over.
    std::memset(first, 0x11, 64);
    vb->Unlock();
    BYTE* same = nullptr;
    vb->Lock(0, 64, &same, D3DLOCK_DISCARD);
    vb->Unlock();
    // The pointers are compared as addresses after Unlock and not read through.
    EXPECT_EQ(first, same) << "discard without discardMovesStorage keeps the storage";
    device->discardMovesStorage = true;
    BYTE* moved = nullptr;
    vb->Lock(0, 64, &moved, 0);
    vb->Unlock();
    EXPECT_EQ(first, moved) << "only a discard lock moves";
    // Direct3D allows a discard lock to return another block, so a pointer kept from an earlier
    // lock must not be used after this one.
    vb->Lock(0, 64, &moved, D3DLOCK_DISCARD);
    EXPECT_NE(first, moved);
    EXPECT_NE(0x11, moved[0]) << "new storage holds none of the old contents";
    EXPECT_EQ(1, device->vertexBuffers[0]->lockCount);
    vb->Unlock();
    EXPECT_EQ(0, device->vertexBuffers[0]->lockCount);
    EXPECT_GT(0, vb->Unlock()) << "unlock without a lock";
    vb->Release();
}

TEST_F(RecordingDeviceTest, FreedObjectStaysReadableAndRefusesCalls) {
    IDirect3DVertexBuffer8* vb = nullptr;
    ASSERT_EQ(D3D_OK, device->CreateVertexBuffer(16, 0, 0, D3DPOOL_DEFAULT, &vb));
    // AddRef and Release return the new count, so the first Release only goes from 2 to 1 and the
    // object stays alive.
    EXPECT_EQ(2u, vb->AddRef());
    EXPECT_EQ(1u, vb->Release());
    EXPECT_EQ(1, device->liveObjects);
    EXPECT_EQ(0u, vb->Release());
    EXPECT_EQ(0, device->liveObjects);
    EXPECT_EQ(0u, device->vertexBuffers[0]->refCount);
    BYTE* p = nullptr;
    // The record outlives its last reference, so a late call gets a failure code and a log line
    // ending in "released".
    EXPECT_GT(0, vb->Lock(0, 16, &p, 0));
    EXPECT_EQ("Lock vb1 released", device->log.back());
    // A Release too many reports 0 and leaves the count of live objects at 0 instead of taking it
    // to -1.
    EXPECT_EQ(0u, vb->Release());
    EXPECT_EQ("Release vb1 released", device->log.back());
    EXPECT_EQ(0, device->liveObjects);
}

TEST_F(RecordingDeviceTest, ObjectOutlivingItsDeviceFreesItself) {
    // A second device is needed because the fixture still releases its own in TearDown.
    RecordingDevice* other = new RecordingDevice();
    IDirect3DTexture8* tex = nullptr;
    ASSERT_EQ(D3D_OK, other->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &tex));
    // The count reaches 0 with the texture alive, so the texture holds no reference on its device
    // and must not log to it or count there later.
    EXPECT_EQ(0u, other->Release());
    EXPECT_EQ(0u, tex->Release()) << "no use of the freed device (ASan would say)";
}

TEST_F(RecordingDeviceTest, FrontBufferCopiesIntoPitchedSurface) {
    device->displayMode.Width = 3;
    device->displayMode.Height = 2;
    // Rows are 3 * 4 = 12 bytes plus 4 of padding, a pitch of 16.
    device->surfacePitchExtra = 4;
    // Bytes hold their own index in the tightly packed 3 x 2 image, so a surface byte shows its
    // source offset.
    for (int i = 0; i < 24; ++i) device->frontBuffer.push_back(uint8_t(i));
    IDirect3DSurface8* surf = nullptr;
    ASSERT_EQ(D3D_OK, device->CreateImageSurface(3, 2, D3DFMT_A8R8G8B8, &surf));
    ASSERT_EQ(D3D_OK, device->GetFrontBuffer(surf));
    D3DSURFACE_DESC desc = {};
    surf->GetDesc(&desc);
    EXPECT_EQ(3u, desc.Width);
    EXPECT_EQ(2u, desc.Height);
    D3DLOCKED_RECT locked = {};
    ASSERT_EQ(D3D_OK, surf->LockRect(&locked, nullptr, D3DLOCK_READONLY));
    ASSERT_EQ(16, locked.Pitch);
    const uint8_t* bits = static_cast<const uint8_t*>(locked.pBits);
    EXPECT_EQ(11, bits[11]);
    // The padding keeps its 0xCD, so the copy writes 12 bytes per row and not the full pitch.
    EXPECT_EQ(0xCD, bits[12]) << "row padding";
    EXPECT_EQ(12, bits[16]) << "second row starts one pitch down";
    surf->UnlockRect();
    device->failSurfaceLock = true;
    EXPECT_GT(0, surf->LockRect(&locked, nullptr, D3DLOCK_READONLY));
    device->failGetFrontBuffer = true;
    EXPECT_GT(0, device->GetFrontBuffer(surf));
    surf->Release();

    // With no front-buffer bytes given, GetFrontBuffer fills the surface with grey. The two
    // failure flags are cleared by hand as well, since they would refuse the calls below.
    device->frontBuffer.clear();
    device->failGetFrontBuffer = false;
    device->failSurfaceLock = false;
    device->surfacePitchExtra = 0;
    IDirect3DSurface8* grey = nullptr;
    ASSERT_EQ(D3D_OK, device->CreateImageSurface(3, 2, D3DFMT_A8R8G8B8, &grey));
    ASSERT_EQ(D3D_OK, device->GetFrontBuffer(grey));
    grey->LockRect(&locked, nullptr, D3DLOCK_READONLY);
    const uint8_t* g = static_cast<const uint8_t*>(locked.pBits);
    // Without padding the pitch is 12, so the last pixel, column 2 of row 1, starts at 12 + 8 =
    // 20.
    EXPECT_EQ(0x80, g[20]);
    EXPECT_EQ(0xFF, g[23]) << "fill 0xFF808080 as B, G, R, A";
    grey->UnlockRect();
    IDirect3DSurface8* wrongSize = nullptr;
    ASSERT_EQ(D3D_OK, device->CreateImageSurface(4, 2, D3DFMT_A8R8G8B8, &wrongSize));
    // A surface 4 wide does not match the display mode's width of 3, and the copy is refused.
    EXPECT_GT(0, device->GetFrontBuffer(wrongSize));
    wrongSize->Release();
    grey->Release();
    // Surface names follow creation order, and the number of a released surface is not used again.
    EXPECT_EQ("surf3", device->surfaces[2]->name);
}

}  // namespace
