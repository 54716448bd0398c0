// The device's resources over WebGL 2: reference counts, vertex buffers with
// a system-memory copy uploaded at Unlock, textures with every level kept in
// Direct3D's layout and converted to WebGL's at upload, and image surfaces.
#include <algorithm>
#include <cstring>
#include <new>

#include "platform/trace.h"
#include "platform/win32/web/web_backend.h"
#include "platform/d3d8/webgl/webgl_private.h"

// ---------------------------------------------------------------------------
// Reference counts

WglResource::WglResource(WglDevice* owner) : device(owner), refs(1), bindings(0) { device->AddRef(); }

// The count can rise from 0 again, because a resource with no public references lives on while it
// is bound. Coming back from 0 takes a new reference on the device, to replace the one
// ReleaseResource gave up.
ULONG WglResource::AddRefResource() {
    if (refs++ == 0) device->AddRef();
    return refs;
}

// The last public reference gives back the device reference, but the object itself goes only if no
// binding holds it. With refs 1 and bindings 1, this call returns 0 and leaves the deletion to
// Unbind.
ULONG WglResource::ReleaseResource() {
    const ULONG left = --refs;
    if (left == 0) {
        // The device outlives the deletion: its context must still be current.
        WglDevice* owner = device;
        // After this line the members may be gone, which is why the device pointer was copied to a
        // local first.
        if (bindings == 0) delete this;
        owner->Release();
    }
    return left;
}

// Does not release the device: when refs is 0, ReleaseResource has already done so. Whichever of
// the two counts reaches 0 last deletes the object.
void WglResource::Unbind() {
    if (--bindings == 0 && refs == 0) delete this;
}

// ---------------------------------------------------------------------------
// Vertex buffers

WglVertexBuffer::WglVertexBuffer(WglDevice* device, UINT length)
    : WglResource(device), length(length), name(0), lockCount(0), dirtyBegin(0), dirtyEnd(0) {}

// GL names belong to a context, so the device's own must be current before the delete. The name is
// still 0 if Init stopped before creating the buffer.
WglVertexBuffer::~WglVertexBuffer() {
    if (name) {
        Device()->MakeCurrent();
        glDeleteBuffers(1, &name);
    }
}

// After a false return the object can still be destroyed normally; the destructor frees whatever
// was created.
bool WglVertexBuffer::Init() {
    // Fresh storage, like Direct3D's, starts with undefined contents: zero.
    memory.reset(new (std::nothrow) BYTE[length]());
    if (!memory) return false;
    // glGetError hands back recorded errors one at a time. Older ones are drained here, or the
    // check after glBufferData would blame this buffer for them.
    while (glGetError() != GL_NO_ERROR) {
    }
    glGenBuffers(1, &name);
    Device()->BindBufferForUpload(name);
    // Allocates the full length once, so that Unlock can later replace just a range with
    // glBufferSubData.
    glBufferData(GL_ARRAY_BUFFER, length, memory.get(), GL_DYNAMIC_DRAW);
    if (glGetError() != GL_NO_ERROR) {
        Trace(kTraceWebgl, "vertex buffer of %u bytes: no storage", length);
        return false;
    }
    return true;
}

// Hands out a pointer into the system-memory copy, so no GL call is needed until Unlock. Writable
// locks grow one dirty range: locking bytes 0 to 100 and then 400 to 500 makes it 0 to 500. The
// bytes between are uploaded too, with the values the copy already holds.
HRESULT WglVertexBuffer::Lock(UINT offsetToLock, UINT sizeToLock, BYTE** data, DWORD flags) {
    if (!data) return D3DERR_INVALIDCALL;
    *data = nullptr;
    // The size is compared with what is left rather than added to the offset, since the sum could
    // wrap: 40 + 0xFFFFFFF0 is 24 in 32 bits and would pass for a length of 100. The first test
    // keeps the subtraction from wrapping.
    if (offsetToLock > length || sizeToLock > length - offsetToLock) return D3DERR_INVALIDCALL;
    // A size of 0 locks the rest of the buffer.
    const UINT end = sizeToLock ? offsetToLock + sizeToLock : length;
    if (!(flags & D3DLOCK_READONLY)) {
        // Equal ends mean an empty range. It is replaced, not merged, because a minimum with the
        // resting value 0 would drag the start back to the beginning of the buffer.
        if (dirtyBegin == dirtyEnd) {
            dirtyBegin = offsetToLock;
            dirtyEnd = end;
        } else {
            dirtyBegin = std::min(dirtyBegin, offsetToLock);
            dirtyEnd = std::max(dirtyEnd, end);
        }
    }
    ++lockCount;
    *data = memory.get() + offsetToLock;
    return D3D_OK;
}

// With nested locks just the outermost Unlock uploads, in one call covering all the writable
// locks. Read-only locks leave the range empty, so they cost no upload.
HRESULT WglVertexBuffer::Unlock() {
    if (lockCount == 0) return D3DERR_INVALIDCALL;
    if (--lockCount == 0 && dirtyEnd > dirtyBegin) {
        Device()->MakeCurrent();
        Device()->BindBufferForUpload(name);
        glBufferSubData(GL_ARRAY_BUFFER, dirtyBegin, dirtyEnd - dirtyBegin, memory.get() + dirtyBegin);
        dirtyBegin = dirtyEnd = 0;
    }
    return D3D_OK;
}

// ---------------------------------------------------------------------------
// Textures

WglTexture::WglTexture(WglDevice* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                       D3DPOOL pool)
    : WglResource(device),
      width(width),
      height(height),
      requestedLevels(levels),
      usage(usage),
      format(format),
      pool(pool),
      bytesPerPixel(0),
      name(0) {}

// A system-memory texture has no GL name and skips all this. GL may hand a deleted name out again,
// so the device is told that this one is gone.
WglTexture::~WglTexture() {
    if (name) {
        WglDevice* device = Device();
        device->MakeCurrent();
        glDeleteTextures(1, &name);
        device->TextureDeleted(name);
    }
}

// Sizes and format are checked first, then memory is allocated, then the GL texture is made. Each
// kind of failure has its own result code, and the destructor copes with a texture left at any of
// these points.
HRESULT WglTexture::Init() {
    bytesPerPixel = WglTextureBytesPerPixel(format);
    if (!bytesPerPixel || FAILED(D3d8CheckTexture(width, height, usage, pool, (UINT)Device()->MaxTextureSize())))
        return D3DERR_INVALIDCALL;
    // All levels share one allocation; each level's offset says where its rows begin.
    const size_t bytes = D3d8LayoutTextureLevels(width, height, requestedLevels, bytesPerPixel, &levels);
    const UINT count = (UINT)levels.size();
    memory.reset(new (std::nothrow) BYTE[bytes]());
    if (!memory) return E_OUTOFMEMORY;
    if (pool == D3DPOOL_SYSTEMMEM) return D3D_OK;  // never drawn from, so no WebGL texture
    while (glGetError() != GL_NO_ERROR) {
    }
    glGenTextures(1, &name);
    Device()->BindTextureForUpload(name);
    // Every level exists from the start, so any mip filter finds the texture complete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    // GL otherwise expects a chain down to 1 x 1. A 64 x 64 texture with 3 levels stops at 16 x
    // 16, so the limit is 2 and the smaller sizes are not missed.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, (GLint)count - 1);
    for (UINT i = 0; i < count; ++i) Upload(i);
    if (glGetError() != GL_NO_ERROR) {
        Trace(kTraceWebgl, "texture %u x %u, %u levels, format %d: no storage", width, height, count, (int)format);
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    return D3D_OK;
}

// Writes to whatever texture is bound, so callers must bind this one first with the context
// current. The staging buffer is reused from level to level.
void WglTexture::Upload(UINT index) {
    // WebGL has no BGRA: Direct3D's memory order (B, G, R[, A] from the least
    // significant byte up) becomes R, G, B[, A]; 5-6-5 has the same layout in both.
    const Level& l = levels[index];
    const BYTE* source = memory.get() + l.offset;
    const size_t pixels = (size_t)l.width * l.height;
    GLenum internalFormat = GL_RGB8, pixelFormat = GL_RGB, type = GL_UNSIGNED_BYTE;
    bool direct = false;  // uploaded from Direct3D's memory as it is
    switch (format) {
    case D3DFMT_R5G6B5:
        internalFormat = GL_RGB565;
        type = GL_UNSIGNED_SHORT_5_6_5;
        direct = true;
        break;
    case D3DFMT_A8R8G8B8:
        internalFormat = GL_RGBA8;
        pixelFormat = GL_RGBA;
        staging.resize(pixels * 4);
        // Swaps the first and third bytes: 10 20 30 FF in memory becomes 30 20 10 FF.
        for (size_t i = 0; i < pixels; ++i) {
            staging[4 * i] = source[4 * i + 2];
            staging[4 * i + 1] = source[4 * i + 1];
            staging[4 * i + 2] = source[4 * i];
            staging[4 * i + 3] = source[4 * i + 3];
        }
        break;
    case D3DFMT_X8R8G8B8:
    case D3DFMT_R8G8B8: {
        // 4 for X8R8G8B8 and 3 for R8G8B8, so one loop serves both. The unused fourth byte is
        // dropped, and a texture without alpha samples as opaque.
        const UINT step = bytesPerPixel;
        staging.resize(pixels * 3);
        for (size_t i = 0; i < pixels; ++i) {
            staging[3 * i] = source[step * i + 2];
            staging[3 * i + 1] = source[step * i + 1];
            staging[3 * i + 2] = source[step * i];
        }
        break;
    }
    // GL's packed 5-5-5-1 type has alpha in the lowest bit and Direct3D's in the highest, so these
    // formats are widened to bytes.
    case D3DFMT_A1R5G5B5:
    case D3DFMT_X1R5G5B5: {
        const bool alpha = format == D3DFMT_A1R5G5B5;
        internalFormat = alpha ? GL_RGBA8 : GL_RGB8;
        pixelFormat = alpha ? GL_RGBA : GL_RGB;
        const size_t channels = alpha ? 4 : 3;
        staging.resize(pixels * channels);
        for (size_t i = 0; i < pixels; ++i) {
            const unsigned word = source[2 * i] | source[2 * i + 1] << 8;
            BYTE* out = &staging[channels * i];
            // Stretches 0 to 31 over 0 to 255, rounding down. The word 0xC000 has red 16, which
            // becomes 16 * 255 / 31 = 131, and its top bit gives alpha 255.
            out[0] = (BYTE)(((word >> 10) & 31) * 255 / 31);
            out[1] = (BYTE)(((word >> 5) & 31) * 255 / 31);
            out[2] = (BYTE)((word & 31) * 255 / 31);
            if (alpha) out[3] = (word & 0x8000) ? 255 : 0;
        }
        break;
    }
    // Not reached after a successful format check in Init: the cases above cover each format
    // WglTextureBytesPerPixel accepts.
    default:
        return;
    }
    const void* data = direct ? static_cast<const void*>(source) : staging.data();
    // Rows are packed without gaps. GL's default alignment of 4 would expect 12 bytes for a row of
    // three RGB pixels that takes 9.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, (GLint)index, (GLint)internalFormat, (GLsizei)l.width, (GLsizei)l.height, 0,
                 pixelFormat, type, data);
}

HRESULT WglTexture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
    if (!desc || level >= levels.size()) return D3DERR_INVALIDCALL;
    const Level& l = levels[level];
    D3d8SurfaceDesc(format, usage, pool, l.width, l.height, l.pitch, desc);
    return D3D_OK;
}

// A level takes one lock at a time, unlike a vertex buffer, but different levels may be locked
// together. The pitch returned is that of the whole level even when a rectangle is locked.
HRESULT WglTexture::LockRect(UINT level, D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) {
    if (!lockedRect || level >= levels.size()) return D3DERR_INVALIDCALL;
    if (!D3d8TextureLockable(pool, usage)) return D3DERR_INVALIDCALL;
    Level& l = levels[level];
    if (l.locked) return D3DERR_INVALIDCALL;
    size_t offset = 0;
    if (FAILED(D3d8LockOffset(rect, l.width, l.height, l.pitch, bytesPerPixel, &offset))) return D3DERR_INVALIDCALL;
    // The offset so far counts from the start of the level; this moves it to the level's place in
    // the shared allocation.
    offset += l.offset;
    l.locked = true;
    // Remembered because UnlockRect receives no flags and must know whether to upload.
    l.readOnly = (flags & D3DLOCK_READONLY) != 0;
    lockedRect->Pitch = (INT)l.pitch;
    lockedRect->pBits = memory.get() + offset;
    return D3D_OK;
}

// Uploads the whole level, however small the locked rectangle was. A texture without a GL name has
// nothing to upload.
HRESULT WglTexture::UnlockRect(UINT level) {
    if (level >= levels.size() || !levels[level].locked) return D3DERR_INVALIDCALL;
    Level& l = levels[level];
    l.locked = false;
    if (l.readOnly || !name) return D3D_OK;
    WglDevice* device = Device();
    device->MakeCurrent();
    device->BindTextureForUpload(name);
    Upload(level);
    return D3D_OK;
}

// The source may have larger levels that this texture lacks; skip says how many to pass over. With
// skip 2, level 0 here is filled from source level 2, level 1 from source level 3, and so on.
HRESULT WglTexture::UpdateFrom(const WglTexture& source) {
    const int skip = D3d8UpdateTextureSkip(source.pool, source.format, source.levels, pool, format, levels);
    if (skip < 0) return D3DERR_INVALIDCALL;
    WglDevice* device = Device();
    device->MakeCurrent();
    device->BindTextureForUpload(name);
    for (size_t i = 0; i < levels.size(); ++i) {
        const Level& from = source.levels[skip + i];
        // Copies the level as one block using the source's pitch, so it relies on the matched
        // levels having the same pitch and height.
        memcpy(memory.get() + levels[i].offset, source.memory.get() + from.offset, (size_t)from.pitch * from.height);
        Upload((UINT)i);
    }
    return D3D_OK;
}

// ---------------------------------------------------------------------------
// Image surfaces

WglSurface::WglSurface(WglDevice* device, UINT width, UINT height, D3DFORMAT format)
    : WglResource(device), width(width), height(height), pitch(0), format(format), bytesPerPixel(0), locked(false) {}

HRESULT WglSurface::Init() {
    bytesPerPixel = WglSurfaceBytesPerPixel(format);
    const UINT kLargest = 1u << 16;
    if (!bytesPerPixel || width == 0 || height == 0 || width > kLargest || height > kLargest) return D3DERR_INVALIDCALL;
    // Rounds the row up to a multiple of 64: 100 pixels of 2 bytes make 200, and (200 + 63) / 64 *
    // 64 gives 256. The side limit above keeps this arithmetic well within 32 bits.
    pitch = (width * bytesPerPixel + kRowAlignment - 1) / kRowAlignment * kRowAlignment;
    memory.reset(new (std::nothrow) BYTE[(size_t)pitch * height]());
    return memory ? D3D_OK : E_OUTOFMEMORY;
}

HRESULT WglSurface::GetDesc(D3DSURFACE_DESC* desc) {
    if (!desc) return D3DERR_INVALIDCALL;
    D3d8SurfaceDesc(format, 0, D3DPOOL_SYSTEMMEM, width, height, pitch, desc);
    return D3D_OK;
}

HRESULT WglSurface::LockRect(D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) {
    (void)flags;  // system memory: read-only or not, nothing to upload
    if (!lockedRect || locked) return D3DERR_INVALIDCALL;
    size_t offset = 0;
    if (FAILED(D3d8LockOffset(rect, width, height, pitch, bytesPerPixel, &offset))) return D3DERR_INVALIDCALL;
    // Set after the rectangle has been accepted, so a refused lock does not leave the surface
    // locked.
    locked = true;
    lockedRect->Pitch = (INT)pitch;
    lockedRect->pBits = memory.get() + offset;
    return D3D_OK;
}

HRESULT WglSurface::UnlockRect() {
    if (!locked) return D3DERR_INVALIDCALL;
    locked = false;
    return D3D_OK;
}
