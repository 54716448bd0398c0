// BMP decoding through SDL2's own loader (every bit depth and row order it
// reads), converted to ARGB words. We parse only the size fields ourselves, to
// refuse absurd sizes before SDL allocates a surface for them.
#include <cstring>
#include <limits>
#include <new>

#include <SDL.h>

#include "platform/d3dx/d3dx_private.h"
#include "platform/d3dx8.h"

namespace {

constexpr size_t kFileHeaderBytes = 14;

uint32_t ReadLe32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

uint16_t ReadLe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Width and height as the headers SDL reads store them: 16-bit unsigned in the
// 12-byte core header, 32-bit signed (negative height: top-down) in the others.
HRESULT CheckBmpHeaderSize(const uint8_t* data, size_t size, UINT maxSide) {
    if (size < kFileHeaderBytes + 4 || data[0] != 'B' || data[1] != 'M') {
        return D3DXERR_INVALIDDATA;
    }
    // SDL skips over an info header that claims to run past the end of the
    // file; such a header is lying, so we refuse it.
    const uint32_t infoSize = ReadLe32(data + kFileHeaderBytes);
    if (infoSize > size - kFileHeaderBytes) {
        return D3DXERR_INVALIDDATA;
    }
    const uint8_t* info = data + kFileHeaderBytes;
    if (infoSize == 12) {
        return CheckImageSize(ReadLe16(info + 4), ReadLe16(info + 6), maxSide);
    }
    if (infoSize < 16) {
        return D3DXERR_INVALIDDATA;
    }
    const int64_t width = static_cast<int32_t>(ReadLe32(info + 4));
    const int64_t height = static_cast<int32_t>(ReadLe32(info + 8));
    if (width < 0) {
        return D3DXERR_INVALIDDATA;
    }
    return CheckImageSize(static_cast<uint64_t>(width), static_cast<uint64_t>(height < 0 ? -height : height), maxSide);
}

HRESULT CopySurface(const SDL_Surface* surface, UINT maxSide, Image* image) {
    if (surface->w <= 0 || surface->h <= 0 ||
        FAILED(CheckImageSize(static_cast<uint64_t>(surface->w), static_cast<uint64_t>(surface->h), maxSide))) {
        return D3DXERR_INVALIDDATA;
    }
    const UINT width = static_cast<UINT>(surface->w), height = static_cast<UINT>(surface->h);
    try {
        image->pixels.resize(static_cast<size_t>(width) * height);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    image->width = width;
    image->height = height;
    // ARGB8888 is a packed format: each pixel one native 32-bit word, alpha on top.
    const uint8_t* row = static_cast<const uint8_t*>(surface->pixels);
    for (UINT y = 0; y < height; ++y, row += surface->pitch) {
        std::memcpy(image->pixels.data() + static_cast<size_t>(y) * width, row, width * sizeof(D3DCOLOR));
    }
    return S_OK;
}

}  // namespace

HRESULT DecodeBmp(const uint8_t* data, size_t size, UINT maxSide, Image* image) {
    *image = Image();
    if (data == nullptr || size > static_cast<size_t>(std::numeric_limits<int>::max())) {
        return D3DXERR_INVALIDDATA;
    }
    HRESULT hr = CheckBmpHeaderSize(data, size, maxSide);
    if (FAILED(hr)) {
        return hr;
    }
    SDL_RWops* stream = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (stream == nullptr) {
        return E_OUTOFMEMORY;
    }
    SDL_Surface* loaded = SDL_LoadBMP_RW(stream, 1);  // closes the stream
    if (loaded == nullptr) {
        return D3DXERR_INVALIDDATA;
    }
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (converted == nullptr) {
        return E_OUTOFMEMORY;
    }
    // A converted surface is never RLE-encoded, so its pixels need no lock.
    hr = CopySurface(converted, maxSide, image);
    SDL_FreeSurface(converted);
    if (FAILED(hr)) {
        *image = Image();
    }
    return hr;
}
