// Resources and calls of the Direct3D 8 device: vertex-buffer locks (discard
// keeps pending draws intact and reuses storage), textures and image
// surfaces, reference counting, and the calls refused with
// D3DERR_INVALIDCALL instead of reaching OpenGL with bad values.
#include <algorithm>
#include <set>

#include "tests/device/gl_device_fixture.h"
#include "tests/support/d3d8_texture_rules.h"

namespace gltest {
namespace {

// Checks a Direct3D 8 device that runs on OpenGL, once per pipeline case: resources are made
// through the device interface, then either drawn and judged by pixels read back, or judged by the
// result code and out-pointer of the call. In the drawing tests WriteRect fills a locked vertex
// buffer, the draw reads it through stream 0, and ReadBack fetches the frame for At to sample.
// Screen projection, stream source and vertex format have to be set before such a draw. Buffers,
// textures and surfaces belong to the test that makes them, and a buffer is unbound before its
// last Release where the test goes on to free it.
class GlResources : public GlDeviceTest {
protected:
    // Writes a screen-space rectangle of two triangles (strip) at p.
    static void WriteRect(BYTE* p, float left, float right, D3DCOLOR color) {
        // The order is bottom left, top left, bottom right, top right, so a strip of two fills the
        // rectangle. The first three vertices alone make the lower left triangle, which the mixed
        // list and strip test relies on. All rectangles span y 20 to 100, hence the samples at y
        // 60.
        Vertex quad[4] = {{left, 100, 0.5f, 0, 0, -1, color, 0, 0},
                          {left, 20, 0.5f, 0, 0, -1, color, 0, 0},
                          {right, 100, 0.5f, 0, 0, -1, color, 0, 0},
                          {right, 20, 0.5f, 0, 0, -1, color, 0, 0}};
        std::vector<BYTE> packed;
        // Pack turns the Vertex structs into the byte layout of kFullFvf, so p must have room for
        // kQuadBytes.
        Pack(quad, 4, kFullFvf, &packed);
        memcpy(p, packed.data(), packed.size());
    }
    // 36 bytes is the stride passed to SetStreamSource with kFullFvf, so a rectangle takes 144
    // bytes and rectangle n starts at byte 144 * n, which is vertex 4 * n.
    static constexpr UINT kQuadBytes = 4 * 36;
    // Sets the single texel of a lockable 1 x 1 texture.
    static void SetTexel(IDirect3DTexture8* texture, D3DCOLOR color) {
        D3DLOCKED_RECT locked;
        // A failed ASSERT returns from this helper only; the calling test carries on with the
        // texel unset.
        ASSERT_EQ(D3D_OK, texture->LockRect(0, &locked, nullptr, 0));
        *static_cast<DWORD*>(locked.pBits) = color;
        // The new colour counts for draws made after this call; draws already issued must still
        // see the old one.
        texture->UnlockRect(0);
    }
    // A vertex buffer holding a white rectangle over x 10 to 150, y 20 to 100; null on failure.
    IDirect3DVertexBuffer8* WhiteRectBuffer() {
        IDirect3DVertexBuffer8* buffer = nullptr;
        BYTE* p = nullptr;
        // The || stops at the first failure, so Lock is not called on a buffer that was not
        // created.
        if (device->CreateVertexBuffer(kQuadBytes, 0, kFullFvf, D3DPOOL_DEFAULT, &buffer) != D3D_OK ||
            buffer->Lock(0, 0, &p, 0) != D3D_OK)
            return buffer;
        WriteRect(p, 10, 150, 0xFFFFFFFF);
        buffer->Unlock();
        return buffer;
    }
};

// Draws red on the left and green on the right from one buffer, with a discard lock before each
// draw. Both colours show only if the second lock left the bytes of the first draw alone.
TEST_P(GlResources, DiscardLocksLeaveWhatPendingDrawsReadIntact) {
    CreateSceneDevice();
    UseScreenProjection();
    IDirect3DVertexBuffer8* buffer = nullptr;
    ASSERT_EQ(D3D_OK, device->CreateVertexBuffer(kQuadBytes, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, kFullFvf,
                                                 D3DPOOL_DEFAULT, &buffer));
    // Bound once for both draws: the binding names the buffer, not its storage, so the second draw
    // must pick up the new storage without another SetStreamSource.
    device->SetStreamSource(0, buffer, 36);
    device->SetVertexShader(kFullFvf);
    ClearTo(0xFF000000);
    BYTE* first = nullptr;
    ASSERT_EQ(D3D_OK, buffer->Lock(0, kQuadBytes, &first, D3DLOCK_DISCARD));
    WriteRect(first, 10, 70, 0xFFFF0000);
    buffer->Unlock();
    ASSERT_EQ(D3D_OK, device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2));
    BYTE* second = nullptr;
    ASSERT_EQ(D3D_OK, buffer->Lock(0, kQuadBytes, &second, D3DLOCK_DISCARD));
    // A different address is the direct sign of fresh storage; the pixels below show that each
    // draw also read the right one.
    EXPECT_NE(first, second) << "the first storage is still read by a draw of this frame";
    WriteRect(second, 90, 150, 0xFF00FF00);
    buffer->Unlock();
    ASSERT_EQ(D3D_OK, device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2));
    ReadBack();
    // x 40 is the middle of 10 to 70 and x 120 the middle of 90 to 150, well away from the edges.
    // Had the second lock reused the first storage, the left sample could come out black.
    EXPECT_EQ(Describe({255, 0, 0}), Describe(At(40, 60))) << "drawn from the first contents";
    EXPECT_EQ(Describe({0, 255, 0}), Describe(At(120, 60))) << "drawn from the second contents";

    // A plain lock waits for pending draws and keeps the contents.
    BYTE* plain = nullptr;
    ASSERT_EQ(D3D_OK, buffer->Lock(0, 0, &plain, 0));
    // Without the discard flag the lock must hand back the current storage, the one written last,
    // not a new one.
    EXPECT_EQ(second, plain);
    // The expected bytes come from the same WriteRect call, so memcmp compares the packed layout
    // byte for byte.
    std::vector<BYTE> expected(kQuadBytes);
    WriteRect(expected.data(), 90, 150, 0xFF00FF00);
    EXPECT_EQ(0, memcmp(expected.data(), plain, kQuadBytes));
    buffer->Unlock();
    // The device lets go of the buffer first, so the Release after it is the last hold on it.
    device->SetStreamSource(0, nullptr, 0);
    buffer->Release();
}

TEST_P(GlResources, DiscardStorageIsReusedOnceItsFramesAreDone) {
    // Three recolourings a frame, as the overlay does. Each frame is finished
    // before the next, so every storage the last frame read is idle again:
    // the discard locks settle on the three storages one frame needs and hand
    // out no others. (Unfinished frames would make the count depend on how
    // far the GPU lags.)
    CreateSceneDevice();
    UseScreenProjection();
    IDirect3DVertexBuffer8* buffer = nullptr;
    ASSERT_EQ(D3D_OK, device->CreateVertexBuffer(kQuadBytes, D3DUSAGE_DYNAMIC, kFullFvf, D3DPOOL_DEFAULT, &buffer));
    device->SetStreamSource(0, buffer, 36);
    device->SetVertexShader(kFullFvf);
    // A set keeps one entry per address, so its size is the number of distinct storages however
    // many locks were made.
    std::set<BYTE*> storage;  // where the discard locks wrote
    size_t storageAfterWarmUp = 0;
    const D3DCOLOR kColors[3] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    for (int frame = 0; frame < 60; ++frame) {
        ClearTo(0xFF000000);
        for (int i = 0; i < 3; ++i) {
            BYTE* p = nullptr;
            ASSERT_EQ(D3D_OK, buffer->Lock(0, kQuadBytes, &p, D3DLOCK_DISCARD));
            storage.insert(p);
            // Rectangle i covers x 10 + 50 * i to 50 + 50 * i, that is 10 to 50, 60 to 100 and 110
            // to 150; the samples at 30, 80 and 130 are their middles.
            WriteRect(p, 10.0f + 50 * i, 50.0f + 50 * i, kColors[i]);
            buffer->Unlock();
            device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
        }
        // Pixels are checked once, in the last frame and before Present, when storage has long
        // been in reuse. A storage handed out too early would show here as a wrong or missing
        // colour.
        if (frame == 59) {
            ReadBack();
            EXPECT_EQ(Describe({255, 0, 0}), Describe(At(30, 60)));
            EXPECT_EQ(Describe({0, 255, 0}), Describe(At(80, 60)));
            EXPECT_EQ(Describe({0, 0, 255}), Describe(At(130, 60)));
        }
        device->Present(nullptr, nullptr, nullptr, nullptr);
        // glFinish returns only when the GPU has completed all earlier commands, which makes the
        // count below repeatable.
        glFinish();
        // Taken after eleven frames, or 33 discard locks; the other 49 frames must not add an
        // address.
        if (frame == 10) storageAfterWarmUp = storage.size();
    }
    EXPECT_EQ(3u, storageAfterWarmUp) << "idle storage was not reused";
    // Compares against the warm-up count rather than 3, so slow growth is told apart from a wrong
    // steady count.
    EXPECT_EQ(storageAfterWarmUp, storage.size()) << "storage kept growing after warm-up";
    EXPECT_LE(storage.size(), D3d8VertexBuffer::kMaxSlots);
    device->SetStreamSource(0, nullptr, 0);
    buffer->Release();
}

// Each block sets up a waiting draw, then does one thing that could overtake it. The blocks share
// one buffer and rewrite the rectangles they need, so a block does not depend on the contents left
// by the one before.
TEST_P(GlResources, DrawsWaitingInARunComeOutBeforeWhatFollowsThem) {
    // Draws with no state change between them wait to go out together; each
    // call that reaches OpenGL or rewrites what they read must see them done.
    CreateSceneDevice();
    UseScreenProjection();
    // Eight rectangles of 144 bytes make a buffer of 1152 bytes, drawn one at a time by start
    // vertex.
    const UINT kRects = 8;
    IDirect3DVertexBuffer8* buffer = nullptr;
    ASSERT_EQ(D3D_OK, device->CreateVertexBuffer(kRects * kQuadBytes, 0, kFullFvf, D3DPOOL_DEFAULT, &buffer));
    device->SetStreamSource(0, buffer, 36);
    device->SetVertexShader(kFullFvf);
    // Locks just the bytes of one rectangle with no flags, so the lock may neither discard the
    // rest nor skip waiting for draws that read it.
    auto write = [&](UINT rect, float left, float right, D3DCOLOR color) {
        BYTE* p = nullptr;
        ASSERT_EQ(D3D_OK, buffer->Lock(rect * kQuadBytes, kQuadBytes, &p, 0));
        WriteRect(p, left, right, color);
        buffer->Unlock();
    };
    {
        SCOPED_TRACE("a plain lock rewrites the vertices a waiting draw reads");
        write(0, 10, 70, 0xFFFF0000);
        ClearTo(0xFF000000);
        ASSERT_EQ(D3D_OK, device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2));
        // The same bytes the first draw reads are overwritten while that draw may still be
        // waiting. If it went out later, both draws would be green on the right and x 40 would
        // stay black.
        write(0, 90, 150, 0xFF00FF00);
        ASSERT_EQ(D3D_OK, device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2));
        ReadBack();
        EXPECT_EQ(Describe({255, 0, 0}), Describe(At(40, 60))) << "the first draw read the rewritten vertices";
        EXPECT_EQ(Describe({0, 255, 0}), Describe(At(120, 60)));
    }
    {
        SCOPED_TRACE("a clear follows the draws before it");
        write(0, 10, 150, 0xFFFFFFFF);
        ClearTo(0xFF000000);
        ASSERT_EQ(D3D_OK, device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2));
        // The rectangle runs from x 60 to 100 across the middle of the white one. Inside it, x 80
        // must turn blue; outside it, x 30 must stay white.
        D3DRECT rect = {60, 0, 100, 120};
        ASSERT_EQ(D3D_OK, device->Clear(1, &rect, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0));
        ReadBack();
        EXPECT_EQ(Describe({255, 255, 255}), Describe(At(30, 60)));
        EXPECT_EQ(Describe({0, 0, 255}), Describe(At(80, 60))) << "the draw came out after the clear";
    }
    {
        SCOPED_TRACE("a texture upload follows the draws that sampled the old texels");
        IDirect3DTexture8* texture = nullptr;
        ASSERT_EQ(D3D_OK, device->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture));
        SetTexel(texture, 0xFFFF0000);
        // Both rectangles are white, so the colour on screen is the texel's own.
        write(0, 10, 70, 0xFFFFFFFF);
        write(1, 90, 150, 0xFFFFFFFF);
        device->SetTexture(0, texture);
        ClearTo(0xFF000000);
        ASSERT_EQ(D3D_OK, device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2));
        // The texture stays bound and no device state is set between the draws, so the upload
        // itself has to send out the waiting draw.
        SetTexel(texture, 0xFF00FF00);
        // Start vertex 4 is the second rectangle, at byte 144.
        ASSERT_EQ(D3D_OK, device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 4, 2));
        ReadBack();
        EXPECT_EQ(Describe({255, 0, 0}), Describe(At(40, 60))) << "the first draw sampled the new texel";
        EXPECT_EQ(Describe({0, 255, 0}), Describe(At(120, 60)));
        device->SetTexture(0, nullptr);
        texture->Release();
    }
    {
        SCOPED_TRACE("runs longer than the waiting room, and runs cut by the primitive type");
        const D3DCOLOR kColors[kRects] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00,
                                          0xFF00FFFF, 0xFFFF00FF, 0xFF808080, 0xFFFFFFFF};
        // Rectangle i is 14 wide and starts at 6 + 19 * i, leaving gaps of 5: 6 to 20, 25 to 39,
        // up to 139 to 153. Its middle is 13 + 19 * i.
        for (UINT i = 0; i < kRects; ++i) write(i, 6.0f + 19 * i, 20.0f + 19 * i, kColors[i]);
        ClearTo(0xFF000000);
        // Makes 160 draws in a row with no state change. The rounds repeat the same pixels, so the
        // picture is that of one round, and a draw misplaced at a cut in the run would disturb it.
        for (int round = 0; round < 20; ++round)
            for (UINT i = 0; i < kRects; ++i) ASSERT_EQ(D3D_OK, device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 4 * i, 2));
        ReadBack();
        for (UINT i = 0; i < kRects; ++i)
            EXPECT_EQ(Describe(Channels(kColors[i])), Describe(At(13 + 19 * (int)i, 60))) << "rectangle " << i;
        // Even rectangles as a list of one triangle: their lower left half.
        ClearTo(0xFF000000);
        // The type changes at each draw, so no two neighbours can be joined. Even i draws one list
        // triangle from vertices 4 * i to 4 * i + 2, odd i the full strip.
        for (UINT i = 0; i < kRects; ++i)
            ASSERT_EQ(D3D_OK,
                      device->DrawPrimitive(i % 2 ? D3DPT_TRIANGLESTRIP : D3DPT_TRIANGLELIST, 4 * i, i % 2 ? 2 : 1));
        ReadBack();
        for (UINT i = 0; i < kRects; ++i) {
            int left = 6 + 19 * (int)i;
            // For a 14 wide rectangle the diagonal runs from the top left to the bottom right
            // corner. At left + 3 it is at about y 37, so y 90 lies below it, in the half both
            // types draw.
            EXPECT_EQ(Describe(Channels(kColors[i])), Describe(At(left + 3, 90))) << "rectangle " << i;
            Rgb upperRight = i % 2 ? Channels(kColors[i]) : Rgb{0, 0, 0};
            // At left + 11 the diagonal is at about y 83, so y 25 lies above it: coloured for a
            // strip, black for a single list triangle.
            EXPECT_EQ(Describe(upperRight), Describe(At(left + 11, 25))) << "rectangle " << i;
        }
        // A list of two triangles apart (read as a strip, two more would
        // bridge the gap between them) beside a strip rectangle, either first.
        const D3DCOLOR kList = 0xFF00FF00, kStrip = 0xFFFF0000;
        // Read as a strip, vertices 1 to 3 and 2 to 4 would make two further triangles across x 80
        // to 120. Both black samples below lie where those would be.
        const Vertex list[6] = {{60, 100, 0.5f, 0, 0, -1, kList, 0, 0}, {60, 20, 0.5f, 0, 0, -1, kList, 0, 0},
                                {80, 100, 0.5f, 0, 0, -1, kList, 0, 0}, {120, 100, 0.5f, 0, 0, -1, kList, 0, 0},
                                {120, 20, 0.5f, 0, 0, -1, kList, 0, 0}, {140, 100, 0.5f, 0, 0, -1, kList, 0, 0}};
        std::vector<BYTE> packed;
        Pack(list, 6, kFullFvf, &packed);
        write(0, 10, 40, kStrip);
        BYTE* p = nullptr;
        // The list takes 6 * 36 = 216 bytes from byte 144, so it starts at vertex 4 and overwrites
        // rectangle 1 and half of rectangle 2, which are not drawn again.
        ASSERT_EQ(D3D_OK, buffer->Lock(kQuadBytes, (UINT)packed.size(), &p, 0));
        memcpy(p, packed.data(), packed.size());
        buffer->Unlock();
        for (bool listFirst : {false, true}) {
            SCOPED_TRACE(listFirst ? "the list first" : "the strip first");
            ClearTo(0xFF000000);
            for (int i = 0; i < 2; ++i) {
                // With listFirst false, i 0 draws the strip and i 1 the list; with true it is the
                // other way round. A type carried over from the earlier draw would spoil one of
                // the two orders.
                if ((i == 0) == listFirst)
                    ASSERT_EQ(D3D_OK, device->DrawPrimitive(D3DPT_TRIANGLELIST, 4, 2));
                else
                    ASSERT_EQ(D3D_OK, device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2));
            }
            ReadBack();
            // The strip covers x 10 to 40, where the diagonal at x 37 is at y 92. Only the second
            // triangle of the strip reaches y 25.
            EXPECT_EQ(Describe(Channels(kStrip)), Describe(At(37, 25))) << "the strip's upper right half";
            EXPECT_EQ(Describe(Channels(kList)), Describe(At(64, 90))) << "the first triangle";
            EXPECT_EQ(Describe(Channels(kList)), Describe(At(124, 90))) << "the second triangle";
            // This point lies in both of the bridging triangles a strip would add, the next one
            // only in the second.
            EXPECT_EQ(Describe({0, 0, 0}), Describe(At(100, 95))) << "the gap between the triangles";
            EXPECT_EQ(Describe({0, 0, 0}), Describe(At(110, 60))) << "the gap between the triangles";
        }
    }
    device->SetStreamSource(0, nullptr, 0);
    buffer->Release();
}

TEST_P(GlResources, VertexBufferLocksStayInsideTheBuffer) {
    ASSERT_EQ(D3D_OK, Create(WindowedParams()));
    IDirect3DVertexBuffer8* buffer = nullptr;
    ASSERT_EQ(D3D_OK, device->CreateVertexBuffer(96, 0, 0, D3DPOOL_DEFAULT, &buffer));
    // Starts as a non-null value, so the null check after the refused lock proves that Lock wrote
    // to it.
    BYTE* p = reinterpret_cast<BYTE*>(1);
    EXPECT_EQ(D3DERR_INVALIDCALL, buffer->Lock(97, 0, &p, 0));
    EXPECT_EQ(nullptr, p);
    // 32 + 65 = 97 is one byte past the end, while 32 + 64 = 96 further down fits exactly.
    EXPECT_EQ(D3DERR_INVALIDCALL, buffer->Lock(32, 65, &p, 0));
    EXPECT_EQ(D3DERR_INVALIDCALL, buffer->Lock(0, 0, nullptr, 0));
    // Refused locks leave no lock open, so there is nothing to unlock.
    EXPECT_EQ(D3DERR_INVALIDCALL, buffer->Unlock());
    BYTE* whole = nullptr;
    // Offset 0 with size 0 asks for the whole buffer.
    ASSERT_EQ(D3D_OK, buffer->Lock(0, 0, &whole, 0));
    memset(whole, 0xAB, 96);  // all of it is writable (ASan)
    ASSERT_EQ(D3D_OK, buffer->Lock(32, 64, &p, D3DLOCK_NOOVERWRITE)) << "locks nest";
    EXPECT_EQ(whole + 32, p);
    // Two locks need two unlocks; the third is refused because the count is back at zero.
    EXPECT_EQ(D3D_OK, buffer->Unlock());
    EXPECT_EQ(D3D_OK, buffer->Unlock());
    EXPECT_EQ(D3DERR_INVALIDCALL, buffer->Unlock());
    buffer->Release();
    IDirect3DVertexBuffer8* none = reinterpret_cast<IDirect3DVertexBuffer8*>(1);
    EXPECT_EQ(D3DERR_INVALIDCALL, device->CreateVertexBuffer(0, 0, 0, D3DPOOL_DEFAULT, &none));
    EXPECT_EQ(nullptr, none);
    // 16 bytes cannot hold a 36 byte vertex. The buffers above pass format 0, which names no
    // vertex size to check against.
    EXPECT_EQ(D3DERR_INVALIDCALL, device->CreateVertexBuffer(16, 0, kFullFvf, D3DPOOL_DEFAULT, &none))
        << "shorter than one vertex";
}

TEST_P(GlResources, DrawsAreRefusedWhereTheyWouldReadPastTheBuffer) {
    CreateSceneDevice();
    IDirect3DVertexBuffer8* buffer = nullptr;
    ASSERT_EQ(D3D_OK, device->CreateVertexBuffer(kQuadBytes, 0, kFullFvf, D3DPOOL_DEFAULT, &buffer));
    EXPECT_EQ(D3DERR_INVALIDCALL, device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2)) << "no stream source";
    device->SetStreamSource(0, buffer, 36);
    EXPECT_EQ(D3DERR_INVALIDCALL, device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2)) << "no vertex format";
    device->SetVertexShader(kFullFvf);
    // The accepted draw uses exactly the four vertices there are, which shows that the refusals
    // below come from their own arguments.
    EXPECT_EQ(D3D_OK, device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2));
    struct Case {
        D3DPRIMITIVETYPE type;
        // A strip of n triangles reads n + 2 vertices and a list 3 * n. Start 1 with a strip of 2
        // needs five vertices, as does a strip of 3, and a list of 2 needs six. The large values
        // test the arithmetic: 3 * 0x60000000 is 0x120000000, which does not fit in 32 bits. Type
        // 0 is no primitive type.
        UINT start, count;
    } refused[] = {
        {D3DPT_TRIANGLESTRIP, 1, 2},           {D3DPT_TRIANGLESTRIP, 0, 3},          {D3DPT_TRIANGLELIST, 0, 2},
        {D3DPT_TRIANGLESTRIP, 0xFFFFFFF0u, 2}, {D3DPT_TRIANGLELIST, 0, 0x60000000u}, {(D3DPRIMITIVETYPE)0, 0, 1},
    };
    for (const Case& c : refused)
        EXPECT_EQ(D3DERR_INVALIDCALL, device->DrawPrimitive(c.type, c.start, c.count))
            << "type " << c.type << ", start " << c.start << ", count " << c.count;
    device->SetStreamSource(0, buffer, 16);  // stride shorter than the format
    // One triangle would fit in the buffer, so the stride of 16 against a 36 byte format is the
    // reason for the refusal.
    EXPECT_EQ(D3DERR_INVALIDCALL, device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 1));
    device->SetStreamSource(0, nullptr, 0);
    buffer->Release();
}

TEST_P(GlResources, ReferencesAreCountedAndBindingsKeepReleasedResourcesUsable) {
    // AddRef and Release return the new count, so a matched pair reads the count and leaves it
    // unchanged.
    EXPECT_EQ(2u, d3d->AddRef());
    EXPECT_EQ(1u, d3d->Release());
    ASSERT_EQ(D3D_OK, Create(WindowedParams()));
    EXPECT_EQ(3u, d3d->AddRef()) << "the device holds the Direct3D object";
    EXPECT_EQ(2u, d3d->Release());
    EXPECT_EQ(2u, device->AddRef());
    EXPECT_EQ(1u, device->Release());

    // With lighting off the vertex colour is used as it is, and without culling the winding of the
    // strip does not matter.
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    UseScreenProjection();
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(D3D_OK, device->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture));
    SetTexel(texture, 0xFF00FF00);
    IDirect3DVertexBuffer8* buffer = WhiteRectBuffer();
    ASSERT_NE(nullptr, buffer);
    // One from the creator, one each from texture and buffer, and one from this AddRef make 4.
    EXPECT_EQ(4u, device->AddRef()) << "each resource holds its device";
    EXPECT_EQ(3u, device->Release());
    EXPECT_EQ(2u, texture->AddRef());
    EXPECT_EQ(1u, texture->Release());

    // Bound, then released by their owners: the device still draws with them.
    device->SetTexture(0, texture);
    device->SetStreamSource(0, buffer, 36);
    device->SetVertexShader(kFullFvf);
    // Zero although the texture is bound: a binding does not show in the count the caller sees.
    // The pointer must not be used by the test from here on.
    EXPECT_EQ(0u, texture->Release());
    EXPECT_EQ(0u, buffer->Release());
    // Both resources gave back their hold on the device when their counts reached zero, so the
    // count is 1 plus this AddRef.
    EXPECT_EQ(2u, device->AddRef()) << "a bound resource does not keep the device alive";
    EXPECT_EQ(1u, device->Release());
    ClearTo(0xFF000000);
    EXPECT_EQ(D3D_OK, device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2));
    ReadBack();
    // Green comes from the released texture and the shape from the released buffer, so both were
    // still there for the draw.
    EXPECT_EQ(Describe({0, 255, 0}), Describe(At(80, 60)));
    // Unbinding frees them; a device released with resources bound frees them too.
    device->SetTexture(0, nullptr);
    device->SetStreamSource(0, nullptr, 0);
    ASSERT_EQ(D3D_OK, device->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture));
    device->SetTexture(0, texture);
    texture->Release();
}

TEST_P(GlResources, TexturesCheckTheirLevelsAndLocks) {
    ASSERT_EQ(D3D_OK, Create(WindowedParams()));
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(D3D_OK, device->CreateTexture(64, 16, 20, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture));
    // The longer side decides: 64, 32, 16, 8, 4, 2, 1 are seven levels, so the 20 asked for are
    // cut to 7. The height stops at 1 from level 4 on.
    EXPECT_EQ(7u, texture->GetLevelCount()) << "no more levels than down to 1 x 1";
    D3DSURFACE_DESC desc;
    ASSERT_EQ(D3D_OK, texture->GetLevelDesc(6, &desc));
    EXPECT_EQ(1u, desc.Width);
    EXPECT_EQ(1u, desc.Height);
    EXPECT_EQ(D3DFMT_X8R8G8B8, desc.Format);
    EXPECT_EQ(D3DPOOL_MANAGED, desc.Pool);
    // Levels count from 0, so 7 is the first one past the end.
    EXPECT_EQ(D3DERR_INVALIDCALL, texture->GetLevelDesc(7, &desc));
    D3DLOCKED_RECT whole, part;
    ASSERT_EQ(D3D_OK, texture->LockRect(0, &whole, nullptr, 0));
    EXPECT_GE(whole.Pitch, 64 * 4);
    EXPECT_EQ(D3DERR_INVALIDCALL, texture->LockRect(0, &part, nullptr, 0)) << "already locked";
    ASSERT_EQ(D3D_OK, texture->UnlockRect(0));
    EXPECT_EQ(D3DERR_INVALIDCALL, texture->UnlockRect(0));
    RECT rect = {8, 4, 16, 12};
    ASSERT_EQ(D3D_OK, texture->LockRect(0, &part, &rect, 0));
    // The part begins at left 8, top 4: four rows of Pitch bytes plus 8 pixels of 4 bytes. The
    // address from the earlier lock is used only for comparison, and shows that the storage stayed
    // in place.
    EXPECT_EQ(static_cast<BYTE*>(whole.pBits) + 4 * whole.Pitch + 8 * 4, part.pBits);
    texture->UnlockRect(0);
    // Right is 65 on a level 64 wide, one pixel too far.
    RECT outside = {0, 0, 65, 1};
    EXPECT_EQ(D3DERR_INVALIDCALL, texture->LockRect(0, &part, &outside, 0));
    EXPECT_EQ(D3DERR_INVALIDCALL, texture->LockRect(7, &part, nullptr, 0));
    texture->Release();

    struct Case {
        const char* what;
        UINT width, height;
        D3DFORMAT format;
    } refused[] = {{"zero width", 0, 16, D3DFMT_A8R8G8B8},
                   {"a depth format", 16, 16, D3DFMT_D16},
                   {"beyond the largest texture", 1u << 20, 4, D3DFMT_A8R8G8B8},
                   {"from a negative size", (UINT)-64, 64, D3DFMT_A8R8G8B8}};
    for (const Case& c : refused) {
        texture = reinterpret_cast<IDirect3DTexture8*>(1);
        // Failed HRESULTs are negative, so this accepts whichever error code is given, as long as
        // the out-pointer is nulled.
        EXPECT_LT(device->CreateTexture(c.width, c.height, 1, 0, c.format, D3DPOOL_DEFAULT, &texture), 0) << c.what;
        EXPECT_EQ(nullptr, texture) << c.what;
    }
    texture = nullptr;
    EXPECT_EQ(D3D_OK, device->CreateTexture(4, 4, 1, 0, D3DFMT_R5G6B5, D3DPOOL_DEFAULT, &texture));
    texture->Release();
}

// GetDeviceCaps tells the largest texture side, a Direct3D 8 era 4096 (llvmpipe
// takes 16384), and CreateTexture keeps to exactly what it tells; the stages
// are those the pipeline evaluates: GL's fixed-function texture units (at most
// eight), the program's two in the shader pipeline.
TEST_P(GlResources, CapsTellTheLargestTextureAndCreationKeepsToIt) {
    ASSERT_EQ(D3D_OK, Create(WindowedParams()));
    EXPECT_EQ(D3DERR_INVALIDCALL, device->GetDeviceCaps(nullptr));
    D3DCAPS8 caps;
    // Filled with a pattern so that a field GetDeviceCaps did not set would not pass for a zero,
    // which matters for the Caps check.
    std::memset(&caps, 0xAB, sizeof caps);
    ASSERT_EQ(D3D_OK, device->GetDeviceCaps(&caps));
    EXPECT_EQ(D3DDEVTYPE_HAL, caps.DeviceType);
    EXPECT_EQ(4096u, caps.MaxTextureWidth);
    EXPECT_EQ(4096u, caps.MaxTextureHeight);
    GLint units = 0;
    // glGetIntegerv needs a current context, and MakeCurrent is on the device class rather than
    // the Direct3D interface, hence the cast.
    static_cast<D3d8Device*>(device)->MakeCurrent();
    // Asked only for the fixed-function case; units stays 0 otherwise, and the shader case does
    // not use it.
    if (std::string(GetParam().expected) == "ffp") glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    const DWORD stages = std::string(GetParam().expected) == "glsl" ? 2 : (DWORD)std::min(units, 8);
    EXPECT_EQ(stages, caps.MaxTextureBlendStages);
    EXPECT_EQ(stages, caps.MaxSimultaneousTextures);
    EXPECT_EQ(8u, caps.MaxActiveLights);
    EXPECT_EQ(0u, caps.Caps) << "nothing claimed that the device was not checked for";
    struct Case {
        UINT width, height;
        bool made;
    } cases[] = {{caps.MaxTextureWidth, 1, true},
                 {1, caps.MaxTextureHeight, true},
                 {caps.MaxTextureWidth + 1, 1, false},
                 {1, caps.MaxTextureHeight + 1, false}};
    for (const Case& c : cases) {
        IDirect3DTexture8* texture = reinterpret_cast<IDirect3DTexture8*>(1);
        HRESULT result = device->CreateTexture(c.width, c.height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture);
        EXPECT_EQ(c.made ? D3D_OK : D3DERR_INVALIDCALL, result) << c.width << " x " << c.height;
        if (SUCCEEDED(result))
            texture->Release();
        else
            EXPECT_EQ(nullptr, texture);
    }
}

TEST_P(GlResources, TexturesFollowDirect3D8PoolRules) {
    ASSERT_EQ(D3D_OK, Create(WindowedParams()));
    ExpectDirect3D8TextureRules(device);
}

TEST_P(GlResources, UpdateTextureBringsSystemMemoryLevelsToTheDrawnTexture) {
    ASSERT_EQ(D3D_OK, Create(WindowedParams()));
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    UseScreenProjection();
    IDirect3DTexture8 *source = nullptr, *texture = nullptr;
    // UpdateTexture copies from a system memory texture to one in the default pool, so the two
    // pools here are not interchangeable.
    ASSERT_EQ(D3D_OK, device->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &source));
    ASSERT_EQ(D3D_OK, device->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture));
    SetTexel(source, 0xFF00FF00);
    ASSERT_EQ(D3D_OK, device->UpdateTexture(source, texture));
    SetTexel(source, 0xFFFF0000);  // rewriting the source afterwards leaves the copy as it was
    IDirect3DVertexBuffer8* buffer = WhiteRectBuffer();
    ASSERT_NE(nullptr, buffer);
    ASSERT_EQ(D3D_OK, device->SetTexture(0, texture));
    device->SetStreamSource(0, buffer, 36);
    device->SetVertexShader(kFullFvf);
    ClearTo(0xFF000000);
    EXPECT_EQ(D3D_OK, device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2));
    ReadBack();
    // Green is the texel at the time of UpdateTexture. Red would mean the drawn texture still
    // followed the source.
    EXPECT_EQ(Describe({0, 255, 0}), Describe(At(80, 60)));
    device->SetTexture(0, nullptr);
    device->SetStreamSource(0, nullptr, 0);
    buffer->Release();
    source->Release();
    texture->Release();
}

TEST_P(GlResources, ImageSurfacesHaveAlignedRowsAndGuardTheirLock) {
    ASSERT_EQ(D3D_OK, Create(WindowedParams()));
    IDirect3DSurface8* surface = nullptr;
    ASSERT_EQ(D3D_OK, device->CreateImageSurface(100, 10, D3DFMT_A8R8G8B8, &surface));
    D3DSURFACE_DESC desc;
    ASSERT_EQ(D3D_OK, surface->GetDesc(&desc));
    EXPECT_EQ(100u, desc.Width);
    EXPECT_EQ(10u, desc.Height);
    EXPECT_EQ(D3DFMT_A8R8G8B8, desc.Format);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(D3D_OK, surface->LockRect(&locked, nullptr, D3DLOCK_READONLY));
    // 100 pixels of 4 bytes are 400 bytes, and the next multiple of 64 is 7 * 64 = 448. Code that
    // walks the rows must step by Pitch, not by width.
    EXPECT_EQ(448, locked.Pitch) << "400 bytes of pixels in rows of 64-byte multiples";
    memset(locked.pBits, 0, (size_t)locked.Pitch * 10);  // all rows addressable (ASan)
    // Unlike vertex buffer locks, surface locks do not nest: the second is refused and one unlock
    // ends the first.
    EXPECT_EQ(D3DERR_INVALIDCALL, surface->LockRect(&locked, nullptr, 0));
    EXPECT_EQ(D3D_OK, surface->UnlockRect());
    EXPECT_EQ(D3DERR_INVALIDCALL, surface->UnlockRect());
    // The front buffer goes only into an A8R8G8B8 surface of the display's size.
    EXPECT_EQ(D3DERR_INVALIDCALL, device->GetFrontBuffer(surface));
    EXPECT_EQ(D3DERR_INVALIDCALL, device->GetFrontBuffer(nullptr));
    surface->Release();
    ASSERT_EQ(D3D_OK, device->CreateImageSurface(desktop.Width, desktop.Height, D3DFMT_X8R8G8B8, &surface));
    // The size is now right and only the format differs, so this refusal is about X8R8G8B8 alone.
    EXPECT_EQ(D3DERR_INVALIDCALL, device->GetFrontBuffer(surface));
    surface->Release();
    surface = reinterpret_cast<IDirect3DSurface8*>(1);
    EXPECT_EQ(D3DERR_INVALIDCALL, device->CreateImageSurface(16, 16, D3DFMT_D24X8, &surface));
    EXPECT_EQ(nullptr, surface);
    EXPECT_EQ(D3DERR_INVALIDCALL, device->CreateImageSurface(0, 16, D3DFMT_A8R8G8B8, &surface));
}

TEST_P(GlResources, StateCallsRecordAndRefuseOutOfRangeValues) {
    D3DPRESENT_PARAMETERS p = WindowedParams();
    // No depth buffer is made, which the depth clear near the end depends on.
    p.EnableAutoDepthStencil = FALSE;
    ASSERT_EQ(D3D_OK, Create(p));
    D3DMATRIX m = Identity();
    // Values off the diagonal make a transposed or reset matrix show up in the memcmp.
    m._41 = 3;
    m._23 = 0.5f;
    for (D3DTRANSFORMSTATETYPE state : {D3DTS_WORLD, D3DTS_VIEW, D3DTS_PROJECTION, D3DTS_TEXTURE0}) {
        ASSERT_EQ(D3D_OK, device->SetTransform(state, &m));
        D3DMATRIX got;
        ASSERT_EQ(D3D_OK, device->GetTransform(state, &got));
        EXPECT_EQ(0, memcmp(&m, &got, sizeof m)) << "transform " << state;
        // Each state gets its own value, 3, 4, 5 and 6, so a read that returned the matrix of an
        // earlier state would not match.
        m._41 += 1;
    }
    D3DMATRIX got;
    // These calls pass the first index past the range, a value that names no state, or a null
    // pointer, and must fail without storing anything out of bounds.
    EXPECT_EQ(D3DERR_INVALIDCALL, device->SetTransform((D3DTRANSFORMSTATETYPE)1, &m));
    EXPECT_EQ(D3DERR_INVALIDCALL, device->GetTransform((D3DTRANSFORMSTATETYPE)1, &got));
    EXPECT_EQ(D3DERR_INVALIDCALL, device->SetTransform(D3DTS_WORLD, nullptr));
    EXPECT_EQ(D3DERR_INVALIDCALL, device->SetRenderState((D3DRENDERSTATETYPE)256, 0));
    EXPECT_EQ(D3DERR_INVALIDCALL, device->SetTextureStageState(8, D3DTSS_COLOROP, D3DTOP_DISABLE));
    EXPECT_EQ(D3DERR_INVALIDCALL, device->SetTextureStageState(0, (D3DTEXTURESTAGESTATETYPE)32, 0));
    EXPECT_EQ(D3DERR_INVALIDCALL, device->SetTexture(8, nullptr));
    D3DLIGHT8 light = {};
    light.Type = D3DLIGHT_DIRECTIONAL;
    // Lights run from 0 to 7, in step with the 8 active lights the caps report.
    EXPECT_EQ(D3DERR_INVALIDCALL, device->SetLight(8, &light));
    EXPECT_EQ(D3DERR_INVALIDCALL, device->SetLight(0, nullptr));
    light.Type = (D3DLIGHTTYPE)0;  // in the enumeration's range, no light type
    EXPECT_EQ(D3DERR_INVALIDCALL, device->SetLight(0, &light));
    EXPECT_EQ(D3DERR_INVALIDCALL, device->SetMaterial(nullptr));
    EXPECT_EQ(D3DERR_INVALIDCALL, device->SetStreamSource(1, nullptr, 0));
    EXPECT_EQ(D3DERR_INVALIDCALL, device->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE)) << "not drawn here";
    EXPECT_EQ(D3D_OK, device->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1));
    // No scene is open yet. The next three calls open one, refuse a second inside it and close it,
    // so their order matters.
    EXPECT_EQ(D3DERR_INVALIDCALL, device->EndScene());
    EXPECT_EQ(D3D_OK, device->BeginScene());
    EXPECT_EQ(D3DERR_INVALIDCALL, device->BeginScene());
    EXPECT_EQ(D3D_OK, device->EndScene());
    // Without a depth buffer there is no depth to clear.
    EXPECT_EQ(D3DERR_INVALIDCALL, device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1, 0));
    // A count of 1 promises a rectangle, so a null array is refused; count 0 with null clears the
    // whole target.
    EXPECT_EQ(D3DERR_INVALIDCALL, device->Clear(1, nullptr, D3DCLEAR_TARGET, 0, 1, 0));
    EXPECT_EQ(D3D_OK, device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1, 0));
}

// Runs each test above once per entry of kPipelineCases. GetParam gives the entry, which the caps
// test uses to pick its expected stage count.
INSTANTIATE_TEST_SUITE_P(Pipelines, GlResources, ::testing::ValuesIn(kPipelineCases), PipelineCaseName);

}  // namespace
}  // namespace gltest
