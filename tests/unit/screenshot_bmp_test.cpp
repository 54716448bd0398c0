// The pure BMP functions of the screenshot writer: row stride, the two
// headers, the bottom-up B,G,R conversion through the pitch, size limits.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "screenshot/screenshot.h"

namespace {

// Checks the arithmetic and the byte layout of 24-bit BMP output without touching a file. Read32
// and Read16 put little-endian fields together byte by byte, so header offsets need no alignment
// and the host's byte order does not matter. The stride and header tests work from tables of
// sizes. The conversion test builds a source whose pixels encode their own position, converts it
// and works out each expected pixel again from its coordinates.
uint32_t Read32(const uint8_t* at) {
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

uint16_t Read16(const uint8_t* at) { return uint16_t(at[0] | at[1] << 8); }

// The stride is 3 * width rounded up to a multiple of 4: width 5 gives 15, then 16, and width 1366
// gives 4098, then 4100. Width 4 gives 12 and needs no rounding.
TEST(BmpRowStride, RoundsThreeBytesPerPixelUpToFour) {
    const struct {
        int width;
        size_t stride;
    } cases[] = {{1, 4}, {2, 8}, {3, 12}, {4, 12}, {5, 16}, {800, 2400}, {1366, 4100}, {1024, 3072}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.stride, BmpRowStride(c.width)) << "width " << c.width;
    }
}

TEST(EncodeBmpHeaders, FieldsForDisplaySizes) {
    const struct {
        int width, height;
        uint32_t fileSize, imageSize;
    } cases[] = {{800, 600, 1440054, 1440000}, {1366, 768, 3148854, 3148800}, {5, 3, 102, 48}};
    // The image size is stride * height and the file size adds the 54 header bytes: 5 x 3 gives 16
    // * 3 = 48, then 102.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        uint8_t h[54];
        // A non-zero fill shows up any field the encoder leaves unwritten, including those that
        // must be zero.
        std::fill(h, h + 54, 0xEE);
        EncodeBmpHeaders(c.width, c.height, h);
        EXPECT_EQ('B', h[0]);
        EXPECT_EQ('M', h[1]);
        EXPECT_EQ(c.fileSize, Read32(h + 2)) << "bfSize";
        EXPECT_EQ(0u, Read32(h + 6)) << "bfReserved1, bfReserved2";
        EXPECT_EQ(54u, Read32(h + 10)) << "bfOffBits";
        EXPECT_EQ(40u, Read32(h + 14)) << "biSize";
        EXPECT_EQ(uint32_t(c.width), Read32(h + 18)) << "biWidth";
        EXPECT_EQ(uint32_t(c.height), Read32(h + 22)) << "biHeight (positive: bottom-up)";
        EXPECT_EQ(1, Read16(h + 26)) << "biPlanes";
        EXPECT_EQ(24, Read16(h + 28)) << "biBitCount";
        EXPECT_EQ(0u, Read32(h + 30)) << "biCompression";
        EXPECT_EQ(c.imageSize, Read32(h + 34)) << "biSizeImage";
        // The last four fields, 16 bytes in all, are the two resolutions and the two palette
        // counts, and all are expected to be zero.
        for (int at = 38; at < 54; at += 4) {
            EXPECT_EQ(0u, Read32(h + at)) << "offset " << at;
        }
    }
}

// A top-down B,G,R,A source whose pixel (x, y) is (x, y, 0x80 + x + y, 0x7F),
// with pitch - 4 * width padding bytes of 0xCD at the end of each row.
std::vector<uint8_t> MakeSource(int width, int height, int pitch) {
    std::vector<uint8_t> source(size_t(pitch) * height, 0xCD);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &source[size_t(y) * pitch + 4 * x];
            // Coordinates are cut to a byte, so x = 300 is stored as 44. The test's comparison has
            // to use the same casts, or the 1366-wide case would fail.
            p[0] = uint8_t(x);
            p[1] = uint8_t(y);
            p[2] = uint8_t(0x80 + x + y);
            p[3] = 0x7F;
        }
    }
    return source;
}

TEST(ConvertRowsToBmp, BottomUpBgrThroughThePitchWithZeroPadding) {
    const struct {
        int width, height, pitch;
    } cases[] = {
        {5, 3, 20},       // S = 16: one padding byte per row
        {5, 3, 36},       // pitch wider than 4 x width
        {4, 2, 16},       // S = 12: no padding
        {1366, 4, 5472},  // S = 4100: two padding bytes per row
        {7, 2, 64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " pitch " << c.pitch);
        const std::vector<uint8_t> source = MakeSource(c.width, c.height, c.pitch);
        const size_t stride = BmpRowStride(c.width);
        // Eight bytes beyond the image act as a guard against writing too far. The 0xEE fill also
        // makes padding that was never written differ from the zero expected below.
        std::vector<uint8_t> out(stride * c.height + 8, 0xEE);
        ConvertRowsToBmp(source.data(), c.width, c.height, c.pitch, out.data());
        int wrong = 0;
        for (int r = 0; r < c.height; ++r) {
            // With height 3, output row 0 holds source row 2 and output row 2 holds source row 0.
            const int y = c.height - 1 - r;  // output row 0 is the bottom display row
            for (int x = 0; x < c.width; ++x) {
                const uint8_t* o = &out[r * stride + 3 * x];
                if (o[0] != uint8_t(x) || o[1] != uint8_t(y) || o[2] != uint8_t(0x80 + x + y)) {
                    // Only the first three bad pixels are printed, to keep the log short; the
                    // total is checked after the loops.
                    if (++wrong <= 3) {
                        ADD_FAILURE() << "row " << r << " pixel " << x << ": expected " << x << "," << y << ","
                                      << (0x80 + x + y) << " got " << int(o[0]) << "," << int(o[1]) << "," << int(o[2]);
                    }
                }
            }
            // Width 5 has one padding byte, at offset 15 of a 16-byte row. Width 4 fills its 12
            // bytes, so the loop does not run.
            for (size_t pad = 3 * size_t(c.width); pad < stride; ++pad) {
                EXPECT_EQ(0, out[r * stride + pad]) << "row " << r << " padding byte " << pad;
            }
        }
        EXPECT_EQ(0, wrong) << "pixels wrong";
        for (size_t i = stride * c.height; i < out.size(); ++i) {
            EXPECT_EQ(0xEE, out[i]) << "byte " << i << " past the image written";
        }
    }
}

// The limit comes from the 32-bit file size. Width 21845 gives a stride of 65536, and 65536 *
// 65535 + 54 = 4294901814 still fits below 2^32, with less than one more row to spare.
TEST(BmpImageFits, RefusesEmptyAndOversizedImages) {
    const struct {
        uint32_t width, height;
        int fits;
        size_t bytes;
    } cases[] = {
        {800, 600, 1, 1440000},
        {1366, 768, 1, 3148800},
        {0, 600, 0, 0},
        {800, 0, 0, 0},
        {21845, 65535, 1, 4294901760u},  // the largest 54 + S * H that bfSize holds, near
                                         // enough
        {21846, 65535, 0, 0},            // S * H = 4295031900 passes 32 bits
        {65536, 65536, 0, 0},
        {0x80000000u, 1, 0, 0},  // biWidth is signed
        {1, 0x80000000u, 0, 0},
        {0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0},
    };
    for (const auto& c : cases) {
        // The byte count is compared only for images that fit, so the test says nothing about its
        // value after a refusal.
        size_t bytes = 12345;
        const int fits = BmpImageFits(c.width, c.height, &bytes);
        EXPECT_EQ(c.fits, fits) << c.width << " x " << c.height;
        if (c.fits) {
            EXPECT_EQ(c.bytes, bytes) << c.width << " x " << c.height;
        }
    }
}

}  // namespace
