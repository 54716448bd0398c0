// Progressive JPEGs written byte by byte, without an encoder, so that the
// Windows tests can make them too: a flat grey frame of any size with any
// number of scans, each scan a run of empty blocks, so that a huge image with
// hundreds of scans stays a small file. The scan bounds' shared cases.
#pragma once

#include <cstdint>
#include <vector>

// The most scans MakeProgressiveGreyJpeg can write: the DC scan, then each of
// the 63 AC coefficients in its own band, sent bit by bit from point transform
// 13 down to 0 (14 scans a band).
constexpr int kMaxCraftedScans = 1 + 63 * 14;

// A conforming greyscale progressive JPEG (SOF2) of width x height whose every
// pixel decodes to 128, made of scans scans (1 to kMaxCraftedScans). 16384 x
// 16384 with kMaxCraftedScans scans takes about 800 KB.
std::vector<uint8_t> MakeProgressiveGreyJpeg(int width, int height, int scans);

// Files at the edges of the scan bounds, and whether a decoder must take them.
struct ScanBoundCase {
    const char* name;
    int width, height, scans;
    bool decoded;
};

const ScanBoundCase kScanBoundCases[] = {
    {"500 scans of 64 x 64", 64, 64, 500, true},
    {"501 scans of 64 x 64", 64, 64, 501, false},
    {"32 scans of 4096 x 2048: 16 passes over 4096 x 4096", 4096, 2048, 32, true},
    {"33 scans of 4096 x 2048", 4096, 2048, 33, false},
    {"883 scans of 16384 x 16384", 16384, 16384, kMaxCraftedScans, false},
};
