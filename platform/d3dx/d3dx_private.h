// Internals of the D3DX helpers: decoded images, the decoders, the box filter
// and the colour key, as pure functions that tests reach without a device.
// Nothing here knows about textures; texture_from_file.cpp puts them together.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/d3d8.h"

// A decoded image: ARGB words (D3DCOLOR), rows top-down, no padding.
struct Image {
    UINT width = 0;
    UINT height = 0;
    std::vector<D3DCOLOR> pixels;
};

// Largest width or height accepted from a file or a caller; keeps
// width * height * 4 far inside size_t and the allocation bounded.
constexpr UINT kMaxImageSide = 16384;
// Largest image file read into memory.
constexpr size_t kMaxImageFileBytes = 256u * 1024u * 1024u;
// Progressive JPEGs with more scans than this are refused: each scan costs a
// pass over the whole coefficient buffer, so a crafted file could stall us.
constexpr int kMaxJpegScans = 500;
// And the scans times the pixels are bounded as well: a progressive JPEG may
// cost sixteen passes over a 4096 x 4096 image (libjpeg's own progression
// makes ten), so many scans are taken only from small images.
constexpr uint64_t kMaxJpegScanPixels = 16ull * 4096 * 4096;

// What a walk over a JPEG's markers found: whether its segments and
// entropy-coded data lead to an EOI marker within the data, the scans (SOS
// segments) before it, and the frame's size from its first SOF segment (0 x 0
// without one).
struct JpegMarkers {
    bool reachesEnd = false;
    uint64_t scans = 0;
    UINT width = 0;
    UINT height = 0;
};

// Walks data from its SOI marker to its EOI marker without decoding; a file
// that does not start with SOI reaches nothing. Never reads past size.
JpegMarkers WalkJpegMarkers(const uint8_t* data, size_t size);

// Whether decoding scans scans of a width x height image keeps within
// kMaxJpegScans and kMaxJpegScanPixels.
bool JpegScansAffordable(uint64_t scans, uint64_t width, uint64_t height);

// S_OK when width x height is a usable image size under maxSide (both at least
// 1); D3DXERR_INVALIDDATA otherwise. Call before allocating for an image.
HRESULT CheckImageSize(uint64_t width, uint64_t height, UINT maxSide);

// Reads a whole file into bytes. D3DXERR_INVALIDDATA when it cannot be opened
// or read or holds more than maxBytes; E_OUTOFMEMORY when memory runs out.
HRESULT ReadFileBytes(const char* path, size_t maxBytes, std::vector<uint8_t>* bytes);

// Decodes a JPEG or BMP image recognised by its first bytes, whatever the file
// is called. Images wider or taller than maxSide are refused before their pixels
// are allocated. On failure the image is left empty.
HRESULT DecodeImage(const uint8_t* data, size_t size, UINT maxSide, Image* image);
HRESULT DecodeJpeg(const uint8_t* data, size_t size, UINT maxSide, Image* image);
HRESULT DecodeBmp(const uint8_t* data, size_t size, UINT maxSide, Image* image);

// Every pixel equal to key becomes transparent black; key 0 means no key.
void ApplyColorKey(Image* image, D3DCOLOR key);

// Box filter: each target pixel is the area-weighted average of the source
// pixels its footprint covers, per channel, rounded to nearest. Halving an even
// size averages 2 x 2 blocks; an odd size spreads a source pixel over the two
// targets it straddles. May throw std::bad_alloc.
void ResizeBox(const Image& source, UINT width, UINT height, Image* target);

// The next mip level: max(1, size / 2) on each side, box filtered from above.
void NextMipLevel(const Image& above, Image* below);

// Levels in a complete chain from width x height down to 1 x 1.
UINT MipLevelCount(UINT width, UINT height);
