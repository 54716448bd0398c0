// Small image files made in memory for the tests and the fuzz seeds: JPEGs
// through libjpeg's compressor, BMPs written byte by byte. Nothing here decodes
// (reference_images.h does).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/files.h"

// Colour model of a JPEG fixture, as stored in the file.
enum class JpegColor { Grey, YCbCr, Rgb, CmykAdobe, CmykPlain, Ycck };

// A JPEG of the given size whose pixel (x, y) has the samples pixel(x, y)
// returns (1 for Grey, 3 R,G,B for YCbCr and Rgb, 4 C,M,Y,K as stored for the
// CMYK kinds and YCCK); quality 100 and no chroma subsampling, so flat areas
// come back within a step or two.
Bytes MakeJpeg(int width, int height, JpegColor color, bool progressive,
               const std::function<std::vector<uint8_t>(int x, int y)>& pixel);

// An 8 x 8 grey progressive JPEG made of exactly scans scans: one band of
// coefficients after another, each sent bit by bit (successive approximation).
Bytes MakeJpegWithScans(int scans, int side = 8);

// How MakeBmp lays the file out.
struct BmpOptions {
    int bitsPerPixel = 24;          // 1, 4, 8 (palette), 16 (5-5-5), 24, 32
    bool topDown = false;           // negative height, rows stored top row first
    bool coreHeader = false;        // the 12-byte header with 16-bit sizes
    std::vector<uint32_t> palette;  // ARGB words, for 1, 4 and 8 bits
};

// A BMP whose pixel (x, y), counted from the top, has the stored value
// value(x, y): a palette index for 1 to 8 bits, a 5-5-5 word for 16, an ARGB
// word for 24 (alpha dropped) and 32 (alpha stored in the fourth byte).
Bytes MakeBmp(int width, int height, const BmpOptions& options, const std::function<uint32_t(int x, int y)>& value);
// A 24-bit bottom-up BMP with every pixel 0xRRGGBB.
Bytes SolidBmp(int width, int height, uint32_t rgb);

// Offsets of the BITMAPINFOHEADER fields in a MakeBmp file, for patching.
constexpr size_t kBmpPixelOffsetAt = 10;
constexpr size_t kBmpInfoSizeAt = 14;
constexpr size_t kBmpWidthAt = 18;
constexpr size_t kBmpHeightAt = 22;
constexpr size_t kBmpBitCountAt = 28;
constexpr size_t kBmpColorsUsedAt = 46;

void PutLe32(Bytes* bytes, size_t at, uint32_t value);
void PutLe16(Bytes* bytes, size_t at, uint16_t value);

// Offset of the first SOF marker (FF C0..C2) in a JPEG, or 0 when there is none.
size_t FindJpegFrameHeader(const Bytes& jpeg);
