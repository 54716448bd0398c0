// IDirect3DTexture8 as a GL 2D texture with a system-memory copy of every
// level: LockRect hands out that memory, UnlockRect uploads the level. Where
// the dialect has no GL layout of Direct3D's byte order (OpenGL ES: no BGRA,
// no 1-5-5-5) the level is converted into a copy kept for the next upload.
// A D3DPOOL_SYSTEMMEM texture is that memory alone, for UpdateTexture to copy.
// Filtering and addressing are the device's stage states, not kept here.
#include <cstring>
#include <new>

#include "platform/d3d8/d3d8_private.h"

D3d8Texture::D3d8Texture(D3d8Device* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                         D3DPOOL pool)
    : D3d8Resource(device),
      width(width),
      height(height),
      requestedLevels(levels),
      usage(usage),
      format(format),
      pool(pool),
      pixel{0, 0, 0, 0, GlConversion::kNone},
      name(0) {}

D3d8Texture::~D3d8Texture() {
    if (!name) return;
    D3d8Device* device = Device();
    if (device->MakeCurrent()) glDeleteTextures(1, &name);
    device->TextureDeleted(name);
}

HRESULT D3d8Texture::Init() {
    pixel = GlTextureFormat(format);
    if (!pixel.internalFormat || FAILED(D3d8CheckTexture(width, height, usage, pool, (UINT)Device()->MaxTextureSize())))
        return D3DERR_INVALIDCALL;
    const size_t bytes = D3d8LayoutTextureLevels(width, height, requestedLevels, pixel.bytesPerPixel, &levels);
    memory.reset(new (std::nothrow) BYTE[bytes]());
    if (!memory) return E_OUTOFMEMORY;
    if (pool == D3DPOOL_SYSTEMMEM) return D3D_OK;  // never drawn from, so no GL texture
    return CreateGlTexture();
}

#ifdef KORVALEN_GLES
void D3d8Texture::RestoreGl() {
    if (pool == D3DPOOL_SYSTEMMEM) return;
    name = 0;
    CreateGlTexture();
}
#endif

HRESULT D3d8Texture::CreateGlTexture() {
    D3d8Device* device = Device();
    const UINT count = (UINT)levels.size();
    GlClearErrors();
    glGenTextures(1, &name);
    device->BindTextureForUpload(name);
    // Every level exists from the start, so any mip filter finds the texture
    // complete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, (GLint)count - 1);
    for (UINT i = 0; i < count; ++i)
        glTexImage2D(GL_TEXTURE_2D, (GLint)i, (GLint)pixel.internalFormat, (GLsizei)levels[i].width,
                     (GLsizei)levels[i].height, 0, pixel.format, pixel.type, UploadData(i));
    if (glGetError() != GL_NO_ERROR) {
        Trace(kTraceD3d8, "texture %u x %u, %u levels, format %d: no storage", width, height, count, (int)format);
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    return D3D_OK;
}

HRESULT D3d8Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
    if (!desc || level >= levels.size()) return D3DERR_INVALIDCALL;
    const Level& l = levels[level];
    D3d8SurfaceDesc(format, usage, pool, l.width, l.height, l.pitch, desc);
    return D3D_OK;
}

HRESULT D3d8Texture::LockRect(UINT level, D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) {
    if (!lockedRect || level >= levels.size()) return D3DERR_INVALIDCALL;
    if (!D3d8TextureLockable(pool, usage)) return D3DERR_INVALIDCALL;
    Level& l = levels[level];
    if (l.locked) return D3DERR_INVALIDCALL;
    size_t offset = 0;
    if (FAILED(D3d8LockOffset(rect, l.width, l.height, l.pitch, pixel.bytesPerPixel, &offset)))
        return D3DERR_INVALIDCALL;
    offset += l.offset;
    l.locked = true;
    l.readOnly = (flags & D3DLOCK_READONLY) != 0;
    lockedRect->Pitch = (INT)l.pitch;
    lockedRect->pBits = memory.get() + offset;
    return D3D_OK;
}

HRESULT D3d8Texture::UnlockRect(UINT level) {
    if (level >= levels.size() || !levels[level].locked) return D3DERR_INVALIDCALL;
    Level& l = levels[level];
    l.locked = false;
    if (l.readOnly || !name) return D3D_OK;
    Upload(level);
    GL_CHECK("UnlockRect");
    return D3D_OK;
}

const BYTE* D3d8Texture::UploadData(UINT level) {
    const Level& l = levels[level];
    const BYTE* source = memory.get() + l.offset;
    if (pixel.conversion == GlConversion::kNone) return source;
    const size_t pixels = (size_t)l.width * l.height;
    converted.resize(GlConvertedSize(pixel.conversion, pixels));
    GlConvertPixels(pixel.conversion, source, pixels, converted.data());
    return converted.data();
}

void D3d8Texture::Upload(UINT level) {
    const Level& l = levels[level];
    D3d8Device* device = Device();
    device->MakeCurrent();
    device->BindTextureForUpload(name);
    glTexSubImage2D(GL_TEXTURE_2D, (GLint)level, 0, 0, (GLsizei)l.width, (GLsizei)l.height, pixel.format, pixel.type,
                    UploadData(level));
}

HRESULT D3d8Texture::UpdateFrom(const D3d8Texture& source) {
    const int skip = D3d8UpdateTextureSkip(source.pool, source.format, source.levels, pool, format, levels);
    if (skip < 0) return D3DERR_INVALIDCALL;
    for (size_t i = 0; i < levels.size(); ++i) {
        const Level& from = source.levels[skip + i];
        std::memcpy(memory.get() + levels[i].offset, source.memory.get() + from.offset,
                    (size_t)from.pitch * from.height);
        Upload((UINT)i);
    }
    GL_CHECK("UpdateTexture");
    return D3D_OK;
}
