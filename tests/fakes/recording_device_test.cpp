// The recording device itself: the contract tests of every area lean on its
// log lines and their Direct3D names, failure switches, moving discard locks
// and front-buffer copy.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/fakes/d3d8_names.h"
#include "tests/fakes/recording_device.h"

namespace {

// Every test gets its own fixture object, and the member initializer gives it a new device, so
// call counters, object numbers and the log start afresh: the first buffer of each test is vb1.
// Tests that create objects release them in their own bodies, before TearDown.
class RecordingDeviceTest : public ::testing::Test {
protected:
    // Drops the device's creating reference only after the test body has ended, so entries such as
    // vertexBuffers[0] can still be read in the body after their last Release.
    void TearDown() override { device->Release(); }
    RecordingDevice* device = new RecordingDevice();
};

// Makes one call of each kind, then compares the whole log at once, so a missing, extra or
// reordered line fails the test as surely as a misspelt one. A call added here needs its line in
// expected at the same position.
TEST_F(RecordingDeviceTest, LogsCallsInTheDocumentedFormat) {
    IDirect3DVertexBuffer8* vb = nullptr;
    // 274 is 0x112: D3DFVF_XYZ (0x002), D3DFVF_NORMAL (0x010) and D3DFVF_TEX1 (0x100). Such a
    // vertex takes 12 + 12 + 8 = 32 bytes, the stride given to SetStreamSource below, so 768 bytes
    // hold 24 vertices.
    ASSERT_EQ(D3D_OK, device->CreateVertexBuffer(768, 0, 274, D3DPOOL_DEFAULT, &vb));
    IDirect3DTexture8* tex = nullptr;
    // Levels is 0, and the log must show that 0 as asked for, not the number of levels the texture
    // ends up with. Format and pool do not appear in the log line.
    ASSERT_EQ(D3D_OK, device->CreateTexture(256, 256, 0, 0, D3DFMT_R8G8B8, D3DPOOL_DEFAULT, &tex));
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
    const std::vector<std::string> expected = {
        "CreateVertexBuffer 768 0 D3DFVF_XYZ|D3DFVF_NORMAL|D3DFVF_TEX1 D3DPOOL_DEFAULT",
        "CreateTexture 256 256 0",
        "SetRenderState CULLMODE D3DCULL_NONE",
        "SetTextureStageState 0 COLOROP D3DTOP_MODULATE",
        "SetTransform D3DTS_WORLD",
        "GetTransform D3DTS_PROJECTION",
        "SetTexture 0 tex1",
        "SetTexture 0 null",
        "SetStreamSource 0 vb1 32",
        "SetVertexShader D3DFVF_XYZ|D3DFVF_NORMAL|D3DFVF_TEX1",
        "DrawPrimitive D3DPT_TRIANGLESTRIP 0 2",
        "Clear 0 D3DCLEAR_TARGET|D3DCLEAR_ZBUFFER 0xFF808080 1 0",
        "Lock vb1 0 768 D3DLOCK_DISCARD",
        "Unlock vb1",
        "Release vb1",
        "Release tex1"};
    EXPECT_EQ(expected, device->log);
    // The space at the end of the prefix matters: without it the SetTextureStageState line would
    // match too and the count would be 3.
    EXPECT_EQ(2u, device->Calls("SetTexture ").size());
    // Reads the texture after its last Release, which works because the device keeps the memory.
    // Halving 256 down to 1 gives 256, 128, 64, 32, 16, 8, 4, 2, 1, so nine levels.
    EXPECT_EQ(9u, device->textures[0]->GetLevelCount()) << "levels 0 asks for the whole chain down to 1 x 1";
}

// Each state's name and value kind, and the numbers left where no name is known.
TEST(Direct3DNames, StatesAndValuesAsDirect3DSpellsThem) {
    // Float states travel as the bits of a float in a DWORD: 0x3F800000 is 1.0f and 0x41F00000 is
    // 30.0f. The decimal must read back to the same bits, yet stay short: 0x3DCCCCCD is the float
    // nearest to 0.1 and prints as 0.1, while its neighbour 0x3DCCCCCE needs 0.10000001. A NaN has
    // no decimal that keeps its bits, so it prints in hex.
    const struct {
        D3DRENDERSTATETYPE state;
        DWORD value;
        const char* text;
    } renderStates[] = {
        {D3DRS_ZENABLE, D3DZB_TRUE, "ZENABLE D3DZB_TRUE"},
        {D3DRS_FILLMODE, D3DFILL_WIREFRAME, "FILLMODE D3DFILL_WIREFRAME"},
        {D3DRS_SHADEMODE, D3DSHADE_GOURAUD, "SHADEMODE D3DSHADE_GOURAUD"},
        {D3DRS_ZWRITEENABLE, FALSE, "ZWRITEENABLE FALSE"},
        {D3DRS_ALPHATESTENABLE, TRUE, "ALPHATESTENABLE TRUE"},
        {D3DRS_SRCBLEND, D3DBLEND_INVDESTCOLOR, "SRCBLEND D3DBLEND_INVDESTCOLOR"},
        {D3DRS_DESTBLEND, D3DBLEND_SRCALPHASAT, "DESTBLEND D3DBLEND_SRCALPHASAT"},
        {D3DRS_CULLMODE, D3DCULL_CCW, "CULLMODE D3DCULL_CCW"},
        {D3DRS_ZFUNC, D3DCMP_LESSEQUAL, "ZFUNC D3DCMP_LESSEQUAL"},
        {D3DRS_ALPHABLENDENABLE, TRUE, "ALPHABLENDENABLE TRUE"},
        {D3DRS_FOGENABLE, FALSE, "FOGENABLE FALSE"},
        {D3DRS_SPECULARENABLE, FALSE, "SPECULARENABLE FALSE"},
        {D3DRS_FOGCOLOR, 0xFF808080, "FOGCOLOR 0xFF808080"},
        {D3DRS_FOGTABLEMODE, D3DFOG_EXP2, "FOGTABLEMODE D3DFOG_EXP2"},
        {D3DRS_FOGSTART, 0x3F800000, "FOGSTART 1"},
        {D3DRS_FOGEND, 0x41F00000, "FOGEND 30"},
        {D3DRS_FOGDENSITY, 0x3DCCCCCD, "FOGDENSITY 0.1"},
        {D3DRS_FOGDENSITY, 0x3DCCCCCE, "FOGDENSITY 0.10000001"},  // the next float up reads otherwise
        {D3DRS_FOGDENSITY, 0x3C800000, "FOGDENSITY 0.015625"},
        {D3DRS_FOGSTART, 0xBF000000, "FOGSTART -0.5"},
        {D3DRS_FOGEND, 0x501502F9, "FOGEND 1e+10"},
        {D3DRS_FOGEND, 0x7FC00001, "FOGEND 0x7FC00001"},  // a NaN keeps its bits
        {D3DRS_LIGHTING, TRUE, "LIGHTING TRUE"},
        {D3DRS_AMBIENT, 0x00202020, "AMBIENT 0x00202020"},
        // Values and states without a name.
        {D3DRS_LIGHTING, 2, "LIGHTING 2"},
        {D3DRS_CULLMODE, 0, "CULLMODE 0"},
        {D3DRS_FOGTABLEMODE, 7, "FOGTABLEMODE 7"},
        {D3DRENDERSTATETYPE(200), 5, "200 5"},
    };
    // EXPECT rather than ASSERT, so one wrong row does not hide the rows after it.
    for (const auto& c : renderStates) EXPECT_EQ(c.text, RenderStateText(c.state, c.value));

    // An argument value gets a name only as a whole: 0x12 is D3DTA_TEXTURE (2) with a modifier bit
    // added, so it prints as plain decimal 18. Unlike flag words, these values are not split into
    // bits.
    const struct {
        D3DTEXTURESTAGESTATETYPE type;
        DWORD value;
        const char* text;
    } stageStates[] = {
        {D3DTSS_COLOROP, D3DTOP_MODULATE, "COLOROP D3DTOP_MODULATE"},
        {D3DTSS_COLORARG1, D3DTA_TEXTURE, "COLORARG1 D3DTA_TEXTURE"},
        {D3DTSS_COLORARG2, D3DTA_DIFFUSE, "COLORARG2 D3DTA_DIFFUSE"},
        {D3DTSS_ALPHAOP, D3DTOP_SELECTARG1, "ALPHAOP D3DTOP_SELECTARG1"},
        {D3DTSS_ALPHAARG1, D3DTA_CURRENT, "ALPHAARG1 D3DTA_CURRENT"},
        {D3DTSS_ALPHAARG2, D3DTA_TEXTURE, "ALPHAARG2 D3DTA_TEXTURE"},
        {D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP, "ADDRESSU D3DTADDRESS_CLAMP"},
        {D3DTSS_ADDRESSV, D3DTADDRESS_MIRROR, "ADDRESSV D3DTADDRESS_MIRROR"},
        {D3DTSS_MAGFILTER, D3DTEXF_LINEAR, "MAGFILTER D3DTEXF_LINEAR"},
        {D3DTSS_MINFILTER, D3DTEXF_POINT, "MINFILTER D3DTEXF_POINT"},
        {D3DTSS_MIPFILTER, D3DTEXF_NONE, "MIPFILTER D3DTEXF_NONE"},
        {D3DTSS_COLOROP, 0, "COLOROP 0"},
        {D3DTSS_COLORARG1, 0x12, "COLORARG1 18"},
        {D3DTEXTURESTAGESTATETYPE(11), 3, "11 3"},
    };
    for (const auto& c : stageStates) EXPECT_EQ(c.text, StageStateText(c.type, c.value));

    EXPECT_EQ("D3DTS_WORLD", TransformName(D3DTS_WORLD));
    EXPECT_EQ("D3DTS_VIEW", TransformName(D3DTS_VIEW));
    EXPECT_EQ("D3DTS_PROJECTION", TransformName(D3DTS_PROJECTION));
    EXPECT_EQ("D3DTS_TEXTURE0", TransformName(D3DTS_TEXTURE0));
    // D3DTS_WORLD is 256, so 257 shows that only the exact value takes the name and its neighbour
    // stays a number.
    EXPECT_EQ("257", TransformName(D3DTRANSFORMSTATETYPE(257)));
    EXPECT_EQ("D3DPT_TRIANGLESTRIP", PrimitiveName(D3DPT_TRIANGLESTRIP));
    EXPECT_EQ("D3DPT_TRIANGLELIST", PrimitiveName(D3DPT_TRIANGLELIST));
    EXPECT_EQ("D3DPT_POINTLIST", PrimitiveName(D3DPT_POINTLIST));
    // Direct3D numbers its primitive types from 1, so 0 has no name.
    EXPECT_EQ("0", PrimitiveName(D3DPRIMITIVETYPE(0)));
    EXPECT_EQ("D3DFMT_A8R8G8B8", FormatName(D3DFMT_A8R8G8B8));
    EXPECT_EQ("D3DFMT_X8R8G8B8", FormatName(D3DFMT_X8R8G8B8));
    EXPECT_EQ("D3DFMT_D16", FormatName(D3DFMT_D16));
    EXPECT_EQ("26", FormatName(D3DFORMAT(26)));
    EXPECT_EQ("D3DPOOL_SYSTEMMEM", PoolName(D3DPOOL_SYSTEMMEM));
    EXPECT_EQ("D3DDEVTYPE_REF", DeviceTypeName(D3DDEVTYPE_REF));
}

// The names come in a fixed order, lowest bit first in these cases, whatever order the caller
// wrote them in. Bits without a name follow as one eight-digit hex number, and a word of 0 prints
// as a plain 0 rather than as empty text, so a log line keeps its number of fields.
TEST(Direct3DNames, FlagWordsAsNamesJoinedWithUnknownBitsInHex) {
    EXPECT_EQ("0", LockFlagsText(0));
    EXPECT_EQ("D3DLOCK_DISCARD", LockFlagsText(D3DLOCK_DISCARD));
    EXPECT_EQ("D3DLOCK_READONLY|D3DLOCK_NOOVERWRITE", LockFlagsText(D3DLOCK_NOOVERWRITE | D3DLOCK_READONLY));
    EXPECT_EQ("D3DLOCK_DISCARD|0x00000001", LockFlagsText(D3DLOCK_DISCARD | 1));
    EXPECT_EQ("0x00004000", LockFlagsText(0x4000));
    EXPECT_EQ("D3DCLEAR_TARGET|D3DCLEAR_ZBUFFER", ClearFlagsText(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER));
    EXPECT_EQ("D3DCLEAR_STENCIL", ClearFlagsText(D3DCLEAR_STENCIL));
    EXPECT_EQ("D3DUSAGE_WRITEONLY|D3DUSAGE_DYNAMIC", UsageText(D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY));
    EXPECT_EQ("0", UsageText(0));
    EXPECT_EQ("D3DFVF_XYZ|D3DFVF_NORMAL|D3DFVF_TEX1", FvfText(274));
    // 322 is 0x142: D3DFVF_XYZ (0x002), D3DFVF_DIFFUSE (0x040) and D3DFVF_TEX1 (0x100).
    EXPECT_EQ("D3DFVF_XYZ|D3DFVF_DIFFUSE|D3DFVF_TEX1", FvfText(322));
    EXPECT_EQ("D3DFVF_XYZRHW|D3DFVF_DIFFUSE|D3DFVF_SPECULAR",
              FvfText(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR));
    // 0x200 is Direct3D's code for two texture coordinate sets; it has no name here and must show
    // up in hex rather than vanish.
    EXPECT_EQ("D3DFVF_XYZ|0x00000200", FvfText(D3DFVF_XYZ | 0x200));
    EXPECT_EQ("D3DCREATE_HARDWARE_VERTEXPROCESSING", CreateFlagsText(0x40));
    EXPECT_EQ("D3DCREATE_SOFTWARE_VERTEXPROCESSING", CreateFlagsText(0x20));
    EXPECT_EQ("TRUE", BoolText(TRUE));
    EXPECT_EQ("FALSE", BoolText(FALSE));
    EXPECT_EQ("0xFF000000", ColorText(0xFF000000));
}

TEST_F(RecordingDeviceTest, KeepsLastStatesOverDirect3DDefaults) {
    // These reads come before any Set call, so they check what the constructor filled in. One
    // diagonal and one off-diagonal element stand for the identity matrix.
    EXPECT_EQ(DWORD(D3DCULL_CCW), device->renderState[D3DRS_CULLMODE]);
    EXPECT_EQ(DWORD(TRUE), device->renderState[D3DRS_LIGHTING]);
    EXPECT_EQ(DWORD(D3DTEXF_POINT), device->stageState[0][D3DTSS_MINFILTER]);
    EXPECT_EQ(1.0f, device->projection._11);
    EXPECT_EQ(0.0f, device->projection._12);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    D3DMATRIX a = {}, b = {};
    // Different translations tell the two matrices apart, so worldHistory[0] proves that the first
    // survives the second SetTransform, while world holds just the latest.
    a._41 = 1.0f;
    b._41 = 2.0f;
    device->SetTransform(D3DTS_WORLD, &a);
    device->SetTransform(D3DTS_WORLD, &b);
    EXPECT_EQ(DWORD(D3DCULL_NONE), device->renderState[D3DRS_CULLMODE]);
    ASSERT_EQ(2u, device->worldHistory.size());
    EXPECT_EQ(1.0f, device->worldHistory[0]._41);
    EXPECT_EQ(2.0f, device->world._41);
    D3DMATRIX got = {};
    device->GetTransform(D3DTS_WORLD, &got);
    // A D3DMATRIX is sixteen floats without padding, so comparing bytes compares every element.
    EXPECT_EQ(0, std::memcmp(&got, &b, sizeof got));
}

TEST_F(RecordingDeviceTest, FailureSwitchesCountCallsFromOne) {
    device->failCreateVertexBufferAt = 2;
    device->failVertexBufferLockAt = 3;
    device->failCreateTextureAt = 1;
    // b starts as a non-null dummy that is never dereferenced, so finding null afterwards proves
    // that the failed call wrote to it.
    IDirect3DVertexBuffer8 *a = nullptr, *b = reinterpret_cast<IDirect3DVertexBuffer8*>(1), *c = nullptr;
    EXPECT_EQ(D3D_OK, device->CreateVertexBuffer(16, 0, 0, D3DPOOL_DEFAULT, &a));
    // Failed HRESULTs are negative, so EXPECT_GT(0, ...) accepts any error code.
    EXPECT_GT(0, device->CreateVertexBuffer(16, 0, 0, D3DPOOL_DEFAULT, &b));
    EXPECT_EQ(nullptr, b);
    EXPECT_EQ(D3D_OK, device->CreateVertexBuffer(16, 0, 0, D3DPOOL_DEFAULT, &c));
    EXPECT_EQ("vb2", device->NameOf(c)) << "a failed creation uses no name";
    BYTE* p = nullptr;
    EXPECT_EQ(D3D_OK, a->Lock(0, 16, &p, 0));
    a->Unlock();
    EXPECT_EQ(D3D_OK, c->Lock(0, 16, &p, 0));
    c->Unlock();
    // a took the first lock and c the second, so this is number three although it is only a's
    // second. Just that one call fails; the next lock on c succeeds again.
    EXPECT_GT(0, a->Lock(0, 16, &p, 0)) << "the third lock over all buffers fails";
    // p still held c's address from the lock before, so null here means the failing Lock cleared
    // it.
    EXPECT_EQ(nullptr, p);
    EXPECT_EQ(D3D_OK, c->Lock(0, 0, &p, 0)) << "size 0 locks the whole buffer";
    c->Unlock();
    // Offset 8 plus size 16 ends at 24, past the 16 bytes of the buffer.
    EXPECT_GT(0, c->Lock(8, 16, &p, 0)) << "a range past the end";
    IDirect3DTexture8* tex = nullptr;
    EXPECT_GT(0, device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &tex));
    EXPECT_EQ(nullptr, tex);
    // Counts a and c only; the failed buffer and the failed texture never became live.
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
    // Marks the old storage, so that contents carried over into new storage would be noticed
    // below.
    std::memset(first, 0x11, 64);
    vb->Unlock();
    BYTE* same = nullptr;
    vb->Lock(0, 64, &same, D3DLOCK_DISCARD);
    vb->Unlock();
    EXPECT_EQ(first, same) << "discard without discardMovesStorage keeps the storage";
    device->discardMovesStorage = true;
    BYTE* moved = nullptr;
    vb->Lock(0, 64, &moved, 0);
    vb->Unlock();
    EXPECT_EQ(first, moved) << "only a discard lock moves";
    vb->Lock(0, 64, &moved, D3DLOCK_DISCARD);
    // The addresses are sure to differ because the device retires the old storage instead of
    // freeing it; a freed block could be handed out again at the same address.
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
    EXPECT_EQ(2u, vb->AddRef());
    EXPECT_EQ(1u, vb->Release());
    EXPECT_EQ(1, device->liveObjects);
    EXPECT_EQ(0u, vb->Release());
    EXPECT_EQ(0, device->liveObjects);
    EXPECT_EQ(0u, device->vertexBuffers[0]->refCount);
    BYTE* p = nullptr;
    EXPECT_GT(0, vb->Lock(0, 16, &p, 0));
    EXPECT_EQ("Lock vb1 released", device->log.back());
    // Releasing at zero must return 0 again: refCount is unsigned and would wrap round if lowered,
    // and liveObjects would be counted down twice.
    EXPECT_EQ(0u, vb->Release());
    EXPECT_EQ("Release vb1 released", device->log.back());
    EXPECT_EQ(0, device->liveObjects);
}

TEST_F(RecordingDeviceTest, ObjectOutlivingItsDeviceFreesItself) {
    RecordingDevice* other = new RecordingDevice();
    IDirect3DTexture8* tex = nullptr;
    ASSERT_EQ(D3D_OK, other->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &tex));
    // Reaches 0 while tex is still alive, so a texture holds no reference on its device. The later
    // Release of tex must therefore not log through the device or touch its counters.
    EXPECT_EQ(0u, other->Release());
    EXPECT_EQ(0u, tex->Release()) << "no use of the freed device (ASan would say)";
}

TEST_F(RecordingDeviceTest, FrontBufferCopiesIntoPitchedSurface) {
    device->displayMode.Width = 3;
    device->displayMode.Height = 2;
    device->surfacePitchExtra = 4;
    // Each byte's value is its own offset in the 3 * 2 * 4 = 24 byte image, so a byte read from
    // the surface tells where it came from.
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
    // 4 * 3 + 4 extra bytes. Row 0 fills bytes 0 to 11, padding takes 12 to 15, and source byte 12
    // lands at 16. An ASSERT, since the offsets below mean nothing with another pitch.
    ASSERT_EQ(16, locked.Pitch);
    const uint8_t* bits = static_cast<const uint8_t*>(locked.pBits);
    EXPECT_EQ(11, bits[11]);
    EXPECT_EQ(0xCD, bits[12]) << "row padding";
    EXPECT_EQ(12, bits[16]) << "second row starts one pitch down";
    surf->UnlockRect();
    device->failSurfaceLock = true;
    EXPECT_GT(0, surf->LockRect(&locked, nullptr, D3DLOCK_READONLY));
    device->failGetFrontBuffer = true;
    EXPECT_GT(0, device->GetFrontBuffer(surf));
    surf->Release();

    device->frontBuffer.clear();
    // These switches are plain flags, not call counts: they stay on until cleared.
    device->failGetFrontBuffer = false;
    device->failSurfaceLock = false;
    // Set before the surface is created, so its pitch is 4 * 3 = 12. Byte 20 is then 12 + 8, the
    // blue byte of the last pixel, and 23 is its alpha.
    device->surfacePitchExtra = 0;
    IDirect3DSurface8* grey = nullptr;
    ASSERT_EQ(D3D_OK, device->CreateImageSurface(3, 2, D3DFMT_A8R8G8B8, &grey));
    ASSERT_EQ(D3D_OK, device->GetFrontBuffer(grey));
    grey->LockRect(&locked, nullptr, D3DLOCK_READONLY);
    const uint8_t* g = static_cast<const uint8_t*>(locked.pBits);
    EXPECT_EQ(0x80, g[20]);
    EXPECT_EQ(0xFF, g[23]) << "fill 0xFF808080 as B, G, R, A";
    grey->UnlockRect();
    IDirect3DSurface8* wrongSize = nullptr;
    ASSERT_EQ(D3D_OK, device->CreateImageSurface(4, 2, D3DFMT_A8R8G8B8, &wrongSize));
    // One pixel wider than displayMode: the copy demands the exact size and neither scales nor
    // crops.
    EXPECT_GT(0, device->GetFrontBuffer(wrongSize));
    wrongSize->Release();
    grey->Release();
    // The surface has been released, yet keeps its place and its name; numbers follow creation
    // order and are not reused after a Release.
    EXPECT_EQ("surf3", device->surfaces[2]->name);
}

}  // namespace
