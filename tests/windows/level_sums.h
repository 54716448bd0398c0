// The mip chain of an image file as the texture loader builds it (read, decode,
// colour key 0xFF000000, box filter), summed level by level, so the Linux and
// the Windows decoders can be compared without sharing pixels: one line per
// level, "level W x H fnv1a", the hash over the ARGB words.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/d3dx/d3dx_private.h"

// FNV-1a over the words' bytes, low byte first, whatever the host's byte order.
inline uint32_t Fnv1aOfWords(const D3DCOLOR* words, size_t count) {
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < count; ++i) {
        for (int shift = 0; shift < 32; shift += 8) {
            hash = (hash ^ ((static_cast<uint32_t>(words[i]) >> shift) & 0xFF)) * 16777619u;
        }
    }
    return hash;
}

inline std::string LevelLine(UINT level, UINT width, UINT height, uint32_t hash) {
    char line[64];
    std::snprintf(line, sizeof line, "level %u %u x %u %08x\n", level, width, height, hash);
    return line;
}

// The lines for the file at path, or "error HRESULT" when it does not load.
inline std::string LevelSums(const char* path) {
    std::vector<uint8_t> bytes;
    Image image;
    HRESULT hr = ReadFileBytes(path, kMaxImageFileBytes, &bytes);
    if (SUCCEEDED(hr)) hr = DecodeImage(bytes.data(), bytes.size(), kMaxImageSide, &image);
    if (FAILED(hr)) {
        char line[32];
        std::snprintf(line, sizeof line, "error %08x\n", static_cast<unsigned>(hr));
        return line;
    }
    ApplyColorKey(&image, 0xFF000000);
    std::string out;
    const UINT levels = MipLevelCount(image.width, image.height);
    for (UINT level = 0; level < levels; ++level) {
        if (level > 0) {
            Image below;
            NextMipLevel(image, &below);
            image = std::move(below);
        }
        out += LevelLine(level, image.width, image.height, Fnv1aOfWords(image.pixels.data(), image.pixels.size()));
    }
    return out;
}
