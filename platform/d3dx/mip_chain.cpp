// The box filter that resizes an image and builds each mip level from the one
// above, and the length of a complete chain. Pure arithmetic on Image records.
#include <algorithm>

#include "platform/d3dx/d3dx_private.h"

namespace {

// Along one axis, the source pixels under each target pixel and how much of
// each lies under it. Measured in units of 1 / (sourceSize * targetSize) of the
// axis, so a target pixel spans sourceSize units, a source pixel targetSize
// units, and every overlap is a whole number.
struct AxisTaps {
    std::vector<UINT> first;     // first source pixel under target t
    std::vector<size_t> offset;  // weights of target t: weights[offset[t] .. offset[t + 1])
    std::vector<uint64_t> weights;
};

AxisTaps BuildTaps(UINT sourceSize, UINT targetSize) {
    AxisTaps taps;
    taps.first.resize(targetSize);
    taps.offset.resize(static_cast<size_t>(targetSize) + 1);
    taps.weights.reserve(static_cast<size_t>(sourceSize) + targetSize);
    for (UINT t = 0; t < targetSize; ++t) {
        const uint64_t start = static_cast<uint64_t>(t) * sourceSize, end = start + sourceSize;
        const uint64_t firstSource = start / targetSize, lastSource = (end - 1) / targetSize;
        taps.first[t] = static_cast<UINT>(firstSource);
        taps.offset[t] = taps.weights.size();
        for (uint64_t s = firstSource; s <= lastSource; ++s) {
            const uint64_t low = std::max(start, s * targetSize), high = std::min(end, (s + 1) * targetSize);
            taps.weights.push_back(high - low);
        }
    }
    taps.offset[targetSize] = taps.weights.size();
    return taps;
}

}  // namespace

void ResizeBox(const Image& source, UINT width, UINT height, Image* target) {
    Image result;
    if (source.width == 0 || source.height == 0 || width == 0 || height == 0) {
        *target = result;
        return;
    }
    if (source.width == width && source.height == height) {
        *target = source;
        return;
    }
    const AxisTaps xs = BuildTaps(source.width, width), ys = BuildTaps(source.height, height);
    result.width = width;
    result.height = height;
    result.pixels.resize(static_cast<size_t>(width) * height);
    // Weights along each axis sum to the source size, so the products sum to
    // source.width * source.height: at most 2^28, times 255 well inside 64 bits.
    const uint64_t total = static_cast<uint64_t>(source.width) * source.height;
    for (UINT y = 0; y < height; ++y) {
        for (UINT x = 0; x < width; ++x) {
            uint64_t sum[4] = {0, 0, 0, 0};
            for (size_t j = ys.offset[y]; j < ys.offset[y + 1]; ++j) {
                const UINT sy = ys.first[y] + static_cast<UINT>(j - ys.offset[y]);
                const D3DCOLOR* row = source.pixels.data() + static_cast<size_t>(sy) * source.width;
                for (size_t i = xs.offset[x]; i < xs.offset[x + 1]; ++i) {
                    const D3DCOLOR pixel = row[xs.first[x] + (i - xs.offset[x])];
                    const uint64_t weight = ys.weights[j] * xs.weights[i];
                    for (int c = 0; c < 4; ++c) {
                        sum[c] += weight * ((pixel >> (8 * c)) & 0xFF);
                    }
                }
            }
            D3DCOLOR out = 0;
            for (int c = 0; c < 4; ++c) {
                out |= static_cast<D3DCOLOR>((sum[c] + total / 2) / total) << (8 * c);
            }
            result.pixels[static_cast<size_t>(y) * width + x] = out;
        }
    }
    *target = std::move(result);
}

void NextMipLevel(const Image& above, Image* below) {
    ResizeBox(above, std::max<UINT>(1, above.width / 2), std::max<UINT>(1, above.height / 2), below);
}

UINT MipLevelCount(UINT width, UINT height) {
    UINT count = 1;
    while (width > 1 || height > 1) {
        width = std::max<UINT>(1, width / 2);
        height = std::max<UINT>(1, height / 2);
        ++count;
    }
    return count;
}
