// Image decoding on small fixtures: JPEG colour models and progressions, BMP
// bit depths and row orders, and every kind of bad input failing cleanly.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/d3dx/d3dx_private.h"
#include "platform/d3dx8.h"
#include "tests/support/crafted_jpeg.h"
#include "tests/support/image_fixtures.h"

namespace {

// Colours are compared or printed as text so that a failure shows channels in hexadecimal instead
// of one decimal number. The text is always ten characters and a terminator, which fits the
// buffer.
std::string Hex(D3DCOLOR c) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", c);
    return text;
}

// Each channel of got within tolerance of expected.
::testing::AssertionResult ColorNear(D3DCOLOR expected, D3DCOLOR got, int tolerance) {
    // Goes through blue, green, red and alpha in turn, from the lowest byte up. Comparing whole
    // numbers would not do: a difference of 1 in red is 65536 in the packed value.
    for (int shift = 0; shift < 32; shift += 8) {
        const int e = (expected >> shift) & 0xFF, g = (got >> shift) & 0xFF;
        // The channels are held as signed ints, so both differences can be taken and the negative
        // one simply does not exceed the tolerance.
        if (e - g > tolerance || g - e > tolerance) {
            return ::testing::AssertionFailure()
                   << "expected " << Hex(expected) << " (within " << tolerance << "), got " << Hex(got);
        }
    }
    return ::testing::AssertionSuccess();
}

// Pixels lie row by row from the top. at() throws for an index past the vector, but an x beyond
// the width would quietly read from the next row, so callers must stay inside the image.
D3DCOLOR At(const Image& image, UINT x, UINT y) { return image.pixels.at(static_cast<size_t>(y) * image.width + x); }

// Four flat 8 x 8 quadrants, aligned with JPEG blocks so they survive compression.
const D3DCOLOR kQuadrants[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};

// Valid for x and y from 0 to 15. For example (12, 4) gives 0 * 2 + 1 = 1, green, and (4, 12)
// gives 1 * 2 + 0 = 2, blue.
D3DCOLOR QuadrantColor(int x, int y) { return kQuadrants[(y / 8) * 2 + x / 8]; }

// The order is red, green, blue, the reverse of the bytes of a D3DCOLOR in little-endian memory.
// Alpha is dropped, since these samples have none.
std::vector<uint8_t> RgbSamples(D3DCOLOR c) {
    return {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)};
}

// Stored samples that mean colour c: plain CMYK stores ink amounts, Adobe CMYK
// and YCCK store them inverted. Pure red, green, blue and yellow need no black.
std::vector<uint8_t> CmykSamples(D3DCOLOR c, bool inverted) {
    const uint8_t r = static_cast<uint8_t>(c >> 16), g = static_cast<uint8_t>(c >> 8), b = static_cast<uint8_t>(c);
    // Inverted, 255 means no ink, so each of the first three samples equals the RGB channel and
    // the black sample is 255. Red becomes 255, 0, 0, 255.
    if (inverted) {
        return {r, g, b, 255};
    }
    // Here 0 means no ink: red becomes 0, 255, 255, 0, that is full magenta and yellow and no
    // black.
    return {static_cast<uint8_t>(255 - r), static_cast<uint8_t>(255 - g), static_cast<uint8_t>(255 - b), 0};
}

// name also becomes the end of the test's name through the generator given to
// INSTANTIATE_TEST_SUITE_P, so it must be unique and hold only letters, digits and underscores.
struct JpegCase {
    const char* name;
    JpegColor color;
    bool progressive;
};

// GoogleTest finds this overload by the type of its argument. Without it a failing parameter would
// be printed as raw bytes.
void PrintTo(const JpegCase& c, std::ostream* os) { *os << c.name; }

class JpegDecode : public ::testing::TestWithParam<JpegCase> {};

TEST_P(JpegDecode, QuadrantsComeBackInPlaceAndOpaque) {
    const JpegCase& c = GetParam();
    const bool grey = c.color == JpegColor::Grey;
    const Bytes jpeg = MakeJpeg(16, 16, c.color, c.progressive, [&](int x, int y) {
        const D3DCOLOR colour = QuadrantColor(x, y);
        switch (c.color) {
        case JpegColor::Grey:
            // The quadrants get the grey levels 40, 100, 160 and 220, far enough apart that the
            // tolerance of 4 cannot confuse two of them.
            return std::vector<uint8_t>{static_cast<uint8_t>(40 + 60 * ((y / 8) * 2 + x / 8))};
        case JpegColor::CmykPlain:
            return CmykSamples(colour, false);
        case JpegColor::CmykAdobe:
        case JpegColor::Ycck:
            return CmykSamples(colour, true);
        // Only the YCbCr and RGB models are left here, and both are given plain RGB samples.
        default:
            return RgbSamples(colour);
        }
    });
    Image image;
    // ASSERT, because the checks below index into the pixels and a failed decode leaves none.
    ASSERT_EQ(S_OK, DecodeImage(jpeg.data(), jpeg.size(), kMaxImageSide, &image));
    ASSERT_EQ(16u, image.width);
    ASSERT_EQ(16u, image.height);
    ASSERT_EQ(256u, image.pixels.size());
    for (int q = 0; q < 4; ++q) {
        // Takes a pixel near the middle of each 8 x 8 block: quadrant 3 is read at (12, 12). A
        // quadrant that landed in the wrong place would show another colour there.
        const UINT x = (q % 2) * 8 + 4, y = (q / 2) * 8 + 4;
        D3DCOLOR expected = kQuadrants[q];
        if (grey) {
            // Repeats the formula the samples were made with, as q is (y / 8) * 2 + x / 8 for the
            // pixel that is read.
            const unsigned v = 40 + 60 * q;
            expected = D3DCOLOR_ARGB(0xFF, v, v, v);
        }
        EXPECT_TRUE(ColorNear(expected, At(image, x, y), 4)) << c.name << " quadrant " << q;
        // Checked exactly, since the tolerance above would also let an alpha of 0xFB through.
        EXPECT_EQ(0xFFu, At(image, x, y) >> 24) << c.name << " alpha of quadrant " << q;
    }
}

// The instance name goes in front of the suite's name, so these run as ColourModels/JpegDecode and
// stay apart from the plain TEST cases that also use JpegDecode.
INSTANTIATE_TEST_SUITE_P(ColourModels, JpegDecode,
                         ::testing::Values(JpegCase{"YCbCrBaseline", JpegColor::YCbCr, false},
                                           JpegCase{"YCbCrProgressive", JpegColor::YCbCr, true},
                                           JpegCase{"GreyBaseline", JpegColor::Grey, false},
                                           JpegCase{"GreyProgressive", JpegColor::Grey, true},
                                           JpegCase{"Rgb", JpegColor::Rgb, false},
                                           JpegCase{"CmykAdobe", JpegColor::CmykAdobe, false},
                                           JpegCase{"CmykPlain", JpegColor::CmykPlain, false},
                                           JpegCase{"Ycck", JpegColor::Ycck, true}),
                         [](const ::testing::TestParamInfo<JpegCase>& info) { return std::string(info.param.name); });

// Neither 13 nor 7 is a multiple of 8, so the last blocks hold samples beyond the image that must
// be cut off. (12, 6) is the last real pixel and lies in such a partial block.
TEST(JpegDecode, OddSizeKeepsEveryPixel) {
    const Bytes jpeg = MakeJpeg(13, 7, JpegColor::YCbCr, false, [](int, int) { return RgbSamples(0xFF204060); });
    Image image;
    ASSERT_EQ(S_OK, DecodeImage(jpeg.data(), jpeg.size(), kMaxImageSide, &image));
    EXPECT_EQ(13u, image.width);
    EXPECT_EQ(7u, image.height);
    EXPECT_TRUE(ColorNear(0xFF204060, At(image, 12, 6), 3));
}

// Every scan is a pass over the whole image; a file with very many is refused,
// and the more pixels, the fewer scans are taken.
TEST(JpegDecode, ScanCountIsLimitedAndScansTimesPixelsBounded) {
    struct ScanCase {
        int scans, side;
        bool decoded;
    };
    // Two limits are at work. The first pair of rows has tiny images and differs only in the
    // number of scans. The others stay within that number and differ in work: 300 scans of 64 x 64
    // are about 1.2 million pixel visits and 10 of 1024 x 1024 about 10.5 million, both taken,
    // while 300 of 1024 x 1024 are about 315 million and refused.
    const ScanCase cases[] = {
        {kMaxJpegScans, 8, true}, {kMaxJpegScans + 1, 8, false}, {300, 64, true}, {10, 1024, true},
        {300, 1024, false},  // 300 passes over a megapixel
    };
    for (const ScanCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.scans) + " scans of " + std::to_string(c.side) + " x " + std::to_string(c.side));
        const Bytes jpeg = MakeJpegWithScans(c.scans, c.side);
        Image image;
        const HRESULT hr = DecodeImage(jpeg.data(), jpeg.size(), kMaxImageSide, &image);
        if (c.decoded) {
            EXPECT_EQ(S_OK, hr);
            EXPECT_EQ(static_cast<size_t>(c.side) * c.side, image.pixels.size());
        } else {
            EXPECT_EQ(D3DXERR_INVALIDDATA, hr);
            EXPECT_TRUE(image.pixels.empty());
        }
    }
}

// A JPEG from its SOI marker to its EOI marker, assembled from segments and scan data.
Bytes JpegOf(std::initializer_list<Bytes> parts) {
    // Only the start marker is added here. The caller passes kEnd as the last part.
    Bytes out = {0xFF, 0xD8};
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// The two bytes after the marker are a big-endian length that counts itself but not the marker: 2
// + 1 for precision + 4 for height and width + 1 for the component count + 3 for the one component
// = 11.
const Bytes kFrame8x16 = {0xFF, 0xC0, 0, 11, 8, 0, 16, 0, 8, 1, 1, 0x11, 0};  // SOF0: height 16, width 8
// The length 8 again includes its own two bytes. The scan names component 1, which kFrame8x16
// declares, and covers coefficients 0 to 63.
const Bytes kScanHeader = {0xFF, 0xDA, 0, 8, 1, 1, 0x00, 0, 63, 0};
const Bytes kEnd = {0xFF, 0xD9};

// The marker walk every decoder may run before decoding, on whole, cut and
// crafted files; it decodes nothing, so markers alone make its cases.
TEST(JpegMarkerWalk, EndScansAndFrameSize) {
    const Bytes whole = MakeJpegWithScans(37, 64);
    Bytes pastTheEnd = whole;
    // Bytes 0 and 1 are the start marker and 2 and 3 the first segment's marker, so its length
    // sits at 4 and 5 and becomes 65535.
    pastTheEnd[4] = 0xFF;  // the first segment's length now runs past the end of the file
    pastTheEnd[5] = 0xFF;
    // None of this may end the scan. 0xFF 0x00 is a data byte of 0xFF with its stuffed zero, so
    // the 0xD9 after it is data and no end marker; 0xFF 0xD0 and 0xFF 0xD7 are restarts; in 0xFF
    // 0xFF 0x00 the first 0xFF is fill.
    const Bytes inScan = {0x12, 0xFF, 0x00, 0xD9, 0xFF, 0xD0, 0x34, 0xFF, 0xD7, 0xFF, 0xFF, 0x00, 0x56};
    // The length 6 covers itself and the four bytes that follow. A walk that searched for markers
    // instead of jumping by the length would count a scan too many and stop too early.
    const Bytes markerInPayload = {0xFF, 0xE1, 0, 6, 0xFF, 0xDA, 0xFF, 0xD9};  // APP1 whose bytes look like SOS, EOI
    const struct {
        const char* what;
        Bytes bytes;
        // Where this is false the counts and sizes are not compared, and the zeros in those rows
        // are only there to fill them. With no frame header the end can still be reached, and the
        // size is then 0 x 0.
        bool reachesEnd;
        uint64_t scans;
        UINT width, height;
    } cases[] = {
        {"a whole progressive file", whole, true, 37, 64, 64},
        {"cut in half", Bytes(whole.begin(), whole.begin() + whole.size() / 2), false, 0, 0, 0},
        {"without its end marker", Bytes(whole.begin(), whole.end() - 2), false, 0, 0, 0},
        {"a segment past the end", pastTheEnd, false, 0, 0, 0},
        {"stuffed bytes, fill bytes and restarts in a scan", JpegOf({kFrame8x16, kScanHeader, inScan, kEnd}), true, 1,
         8, 16},
        {"markers inside a segment's payload", JpegOf({markerInPayload, kFrame8x16, kScanHeader, inScan, kEnd}), true,
         1, 8, 16},
        {"junk where a marker belongs", JpegOf({kFrame8x16, {0x12}, kScanHeader, kEnd}), false, 0, 0, 0},
        {"no frame header", JpegOf({kScanHeader, inScan, kEnd}), true, 1, 0, 0},
        {"the end marker alone", JpegOf({kEnd}), true, 0, 0, 0},
        {"no start marker", Bytes(whole.begin() + 2, whole.end()), false, 0, 0, 0},
        {"too many scans", MakeProgressiveGreyJpeg(16384, 16384, kMaxCraftedScans), true, kMaxCraftedScans, 16384,
         16384},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const JpegMarkers found = WalkJpegMarkers(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(c.reachesEnd, found.reachesEnd);
        if (c.reachesEnd) {
            EXPECT_EQ(c.scans, found.scans);
            EXPECT_EQ(c.width, found.width);
            EXPECT_EQ(c.height, found.height);
        }
    }
    // A null pointer is refused even though the size given with it is not zero.
    EXPECT_FALSE(WalkJpegMarkers(nullptr, 10).reachesEnd);
}

// The rows pin both limits at their edges. 16 scans of 4096 x 4096 and one of 16384 x 16384 both
// come to 268,435,456 pixel visits and are accepted; one scan more is refused in each case. A tiny
// image is held by kMaxJpegScans alone.
TEST(JpegMarkerWalk, ScanBounds) {
    const struct {
        // 64 bits are needed for the product: 65535 x 65535 is 4,294,836,225, so already two scans
        // of that size do not fit in 32.
        uint64_t scans, width, height;
        bool affordable;
    } cases[] = {
        {kMaxJpegScans, 8, 8, true},
        {kMaxJpegScans + 1, 8, 8, false},
        {16, 4096, 4096, true},
        {17, 4096, 4096, false},
        {1, 16384, 16384, true},
        {2, 16384, 16384, false},
        {kMaxCraftedScans, 65535, 65535, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.affordable, JpegScansAffordable(c.scans, c.width, c.height))
            << c.scans << " scans of " << c.width << " x " << c.height;
    }
}

// BMP pixels counted from the top: a different colour in every pixel, so a
// flipped, mirrored or shifted row shows.
D3DCOLOR BmpColor(int x, int y) { return D3DCOLOR_ARGB(0xFF, 40 * x + 10, 50 * y + 20, 7 * x + 11 * y); }

TEST(BmpDecode, TrueColourDepthsAndRowOrders) {
    struct Case {
        const char* name;
        BmpOptions options;
    };
    BmpOptions core24;
    core24.coreHeader = true;
    BmpOptions topDown24;
    topDown24.topDown = true;
    BmpOptions bottomUp32;
    bottomUp32.bitsPerPixel = 32;
    // Copied from bottomUp32, so it keeps the 32 bits per pixel and only the row order changes.
    BmpOptions topDown32 = bottomUp32;
    topDown32.topDown = true;
    // Three 24-bit pixels are 9 bytes, padded to 12 in the file. A decoder that forgot the padding
    // would read the second row shifted by three bytes.
    const Case cases[] = {{"24-bit bottom-up", BmpOptions()},
                          {"24-bit top-down", topDown24},
                          {"24-bit core header", core24},
                          {"32-bit bottom-up", bottomUp32},
                          {"32-bit top-down", topDown32}};
    for (const Case& c : cases) {
        // 32-bit BI_RGB files usually leave the fourth byte 0: that is no alpha.
        const Bytes bmp = MakeBmp(3, 2, c.options, [](int x, int y) { return BmpColor(x, y) & 0x00FFFFFF; });
        Image image;
        ASSERT_EQ(S_OK, DecodeImage(bmp.data(), bmp.size(), kMaxImageSide, &image)) << c.name;
        ASSERT_EQ(3u, image.width) << c.name;
        ASSERT_EQ(2u, image.height) << c.name;
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 3; ++x) {
                // BMP loses nothing, so the match is exact. BmpColor has alpha 0xFF while the file
                // was written with 0, which makes this the check that an alpha of 0 throughout is
                // read as opaque.
                EXPECT_EQ(Hex(BmpColor(x, y)), Hex(At(image, x, y))) << c.name << " pixel " << x << "," << y;
            }
        }
    }
}

TEST(BmpDecode, ThirtyTwoBitAlphaIsKeptWhenPresent) {
    BmpOptions options;
    options.bitsPerPixel = 32;
    // The fourth bytes are 0x80 and 0xFF, not 0 throughout as in the test above, so they count as
    // alpha. The one half-transparent pixel shows that the value itself is kept and not replaced
    // by 0xFF.
    const Bytes bmp = MakeBmp(2, 2, options, [](int x, int y) { return x == 0 && y == 0 ? 0x80102030u : 0xFF405060u; });
    Image image;
    ASSERT_EQ(S_OK, DecodeImage(bmp.data(), bmp.size(), kMaxImageSide, &image));
    EXPECT_EQ(Hex(0x80102030), Hex(At(image, 0, 0)));
    EXPECT_EQ(Hex(0xFF405060), Hex(At(image, 1, 1)));
}

TEST(BmpDecode, PaletteDepths) {
    const std::vector<uint32_t> palette = {0xFF000000, 0xFFFFFFFF, 0xFF123456, 0xFFABCDEF,
                                           0xFF00FF00, 0xFF808080, 0xFF0000FF, 0xFFFF0000};
    struct Case {
        int bits;
        size_t colours;
        bool topDown;
    };
    // colours never exceeds what the depth can index: 2 for 1 bit, 8 of 16 for 4 bits and 8 of 256
    // for 8 bits. The last two depths therefore also cover palettes shorter than the full size.
    const Case cases[] = {{1, 2, false}, {1, 2, true}, {4, 8, false}, {8, 8, false}, {8, 8, true}};
    for (const Case& c : cases) {
        BmpOptions options;
        options.bitsPerPixel = c.bits;
        options.topDown = c.topDown;
        options.palette.assign(palette.begin(), palette.begin() + c.colours);
        // 11 wide so 1-bit rows end mid-byte and carry padding.
        auto index = [&](int x, int y) { return static_cast<uint32_t>((x * 3 + y) % c.colours); };
        // The same index function writes the file and picks the expected colour. Rows of 11 pixels
        // take 2, 6 or 11 bytes at 1, 4 and 8 bits and are padded to 4, 8 and 12.
        const Bytes bmp = MakeBmp(11, 3, options, index);
        Image image;
        ASSERT_EQ(S_OK, DecodeImage(bmp.data(), bmp.size(), kMaxImageSide, &image))
            << c.bits << "-bit, top-down " << c.topDown;
        ASSERT_EQ(11u, image.width);
        ASSERT_EQ(3u, image.height);
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 11; ++x) {
                EXPECT_EQ(Hex(palette[index(x, y)]), Hex(At(image, x, y)))
                    << c.bits << "-bit, top-down " << c.topDown << ", pixel " << x << "," << y;
            }
        }
    }
}

TEST(BmpDecode, SixteenBitFiveFiveFive) {
    BmpOptions options;
    options.bitsPerPixel = 16;
    // Red 31, green 0, blue 16 in the left column; green 31 in the right.
    const Bytes bmp = MakeBmp(2, 1, options, [](int x, int) { return x == 0 ? (31u << 10) | 16u : 31u << 5; });
    Image image;
    ASSERT_EQ(S_OK, DecodeImage(bmp.data(), bmp.size(), kMaxImageSide, &image));
    // Blue 16 of 31 widens to 0x84 when its top bits are repeated and to 0x83 when scaled by 255 /
    // 31 and cut. The tolerance accepts either.
    EXPECT_TRUE(ColorNear(0xFFFF0084, At(image, 0, 0), 4));
    EXPECT_TRUE(ColorNear(0xFF00FF00, At(image, 1, 0), 4));
}

// A side above the limit is refused by both decoders, whatever the file holds.
TEST(ImageDecode, SizeLimitAppliesToEveryFormat) {
    const Bytes jpeg = MakeJpeg(16, 8, JpegColor::YCbCr, false, [](int, int) { return RgbSamples(0xFF808080); });
    const Bytes bmp = MakeBmp(16, 8, BmpOptions(), [](int, int) { return 0xFF808080u; });
    for (const Bytes* file : {&jpeg, &bmp}) {
        Image image;
        // The limit is inclusive: the longer side is exactly 16.
        EXPECT_EQ(S_OK, DecodeImage(file->data(), file->size(), 16, &image));
        // image still holds the pixels of the successful decode above, so the two checks that
        // follow show that a refusal clears them.
        EXPECT_EQ(D3DXERR_INVALIDDATA, DecodeImage(file->data(), file->size(), 15, &image));
        EXPECT_TRUE(image.pixels.empty());
        EXPECT_EQ(0u, image.width);
    }
}

TEST(ImageDecode, CheckImageSizeBounds) {
    struct Case {
        uint64_t width, height;
        UINT maxSide;
        HRESULT expected;
    };
    // The last row differs in kind: the image is small enough, but a maxSide above kMaxImageSide
    // is itself refused.
    const Case cases[] = {
        {1, 1, kMaxImageSide, S_OK},
        {kMaxImageSide, kMaxImageSide, kMaxImageSide, S_OK},
        {0, 1, kMaxImageSide, D3DXERR_INVALIDDATA},
        {1, 0, kMaxImageSide, D3DXERR_INVALIDDATA},
        {kMaxImageSide + 1, 1, kMaxImageSide, D3DXERR_INVALIDDATA},
        {1, kMaxImageSide + 1, kMaxImageSide, D3DXERR_INVALIDDATA},
        {1ull << 32, 1ull << 32, kMaxImageSide, D3DXERR_INVALIDDATA},  // width * height * 4 wraps 64 bits
        {64, 64, kMaxImageSide + 1, D3DXERR_INVALIDDATA},              // a caller cannot raise the limit
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, CheckImageSize(c.width, c.height, c.maxSide))
            << c.width << " x " << c.height << " under " << c.maxSide;
    }
}

// Bad inputs: each must fail with D3DXERR_INVALIDDATA and leave no image.
struct BadInput {
    std::string name;
    Bytes bytes;
};

// size must not exceed bytes.size(), or the end iterator would lie outside the vector.
Bytes Truncated(const Bytes& bytes, size_t size) {
    return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
}

// Starts from three files meant to be valid and damages copies of them, so that each input differs
// from a good file in one respect and its name says which. The handful of tiny inputs at the start
// are written by hand.
std::vector<BadInput> BadInputs() {
    const Bytes baseline =
        MakeJpeg(16, 16, JpegColor::YCbCr, false, [](int x, int y) { return RgbSamples(QuadrantColor(x, y)); });
    const Bytes progressive =
        MakeJpeg(16, 16, JpegColor::YCbCr, true, [](int x, int y) { return RgbSamples(QuadrantColor(x, y)); });
    const Bytes bmp = MakeBmp(5, 4, BmpOptions(), [](int x, int y) { return BmpColor(x, y); });
    BmpOptions paletteOptions;
    // These options serve only the palette case at the very end.
    paletteOptions.bitsPerPixel = 8;
    paletteOptions.palette = {0xFF000000, 0xFFFFFFFF};
    std::vector<BadInput> inputs;
    inputs.push_back({"empty", {}});
    inputs.push_back({"one byte", {0xFF}});
    inputs.push_back({"text", Bytes{'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e', '\n'}});
    inputs.push_back({"SOI alone", {0xFF, 0xD8}});
    inputs.push_back({"SOI then garbage", {0xFF, 0xD8, 'g', 'a', 'r', 'b', 'a', 'g', 'e', 0x00, 0x13, 0x37}});
    inputs.push_back({"BM alone", {'B', 'M'}});
    for (const Bytes* jpeg : {&baseline, &progressive}) {
        const std::string kind = jpeg == &baseline ? "baseline" : "progressive";
        // Offset of the frame header's marker: the marker takes two bytes, the length two and the
        // precision one, which puts the height at sof + 5.
        const size_t sof = FindJpegFrameHeader(*jpeg);
        // The cuts fall at different stages: at sof + 4 the frame header has its marker and length
        // but no sizes, and at size() - 2 only the end marker is gone.
        for (size_t size : {size_t(3), size_t(20), sof + 4, jpeg->size() / 2, jpeg->size() - 40, jpeg->size() - 2}) {
            inputs.push_back({kind + " JPEG truncated to " + std::to_string(size), Truncated(*jpeg, size)});
        }
        // Frame header sizes: height at sof + 5, width at sof + 7, big-endian.
        Bytes zeroWidth = *jpeg;
        zeroWidth[sof + 7] = zeroWidth[sof + 8] = 0;
        inputs.push_back({kind + " JPEG width 0", zeroWidth});
        Bytes huge = *jpeg;
        // Both sizes become 65535. The scan data stays that of a 16 x 16 image.
        huge[sof + 5] = huge[sof + 6] = huge[sof + 7] = huge[sof + 8] = 0xFF;
        inputs.push_back({kind + " JPEG 65535 x 65535", huge});
        Bytes scrambled = *jpeg;
        // Leaves the first half and the final end marker alone, so the damage lies between them.
        // As 37 is odd, the pattern takes all 256 byte values in 256 steps, 0xFF among them, and
        // so can also form false markers.
        for (size_t i = scrambled.size() / 2; i < scrambled.size() - 2; ++i) {
            scrambled[i] = static_cast<uint8_t>(i * 37);
        }
        inputs.push_back({kind + " JPEG with scrambled entropy data", scrambled});
    }
    // 54 is the 14-byte file header plus a 40-byte info header, so that cut leaves no pixels at
    // all. Five 24-bit pixels take 15 bytes padded to 16, so size() - 1 removes just the last
    // padding byte, and even that must fail.
    for (size_t size : {size_t(10), size_t(14), size_t(20), size_t(30), size_t(54), bmp.size() / 2, bmp.size() - 1}) {
        inputs.push_back({"BMP truncated to " + std::to_string(size), Truncated(bmp, size)});
    }
    struct Patch {
        const char* name;
        size_t at;
        uint32_t value;
        // True for a four-byte field, false for a two-byte one. Writing four bytes at the bit
        // depth would also overwrite the field behind it.
        bool wide;
    };
    // A negative height means rows from the top, so the decoder has to negate it. 0x80000000 has
    // no positive counterpart in 32 bits. 0x40000000 squared is 2 to the power 60, which wraps to
    // 0 in 32 bits and would look like an empty image.
    const Patch patches[] = {
        {"width 0", kBmpWidthAt, 0, true},
        {"height 0", kBmpHeightAt, 0, true},
        {"negative width", kBmpWidthAt, static_cast<uint32_t>(-5), true},
        {"width 20000", kBmpWidthAt, 20000, true},
        {"height -20000", kBmpHeightAt, static_cast<uint32_t>(-20000), true},
        {"height INT_MIN", kBmpHeightAt, 0x80000000u, true},
        {"width and height 0x40000000", kBmpWidthAt, 0x40000000u, true},
        {"height larger than the data", kBmpHeightAt, 400, true},
        {"pixel offset past the end", kBmpPixelOffsetAt, 100000, true},
        {"bit depth 0", kBmpBitCountAt, 0, false},
        {"bit depth 7", kBmpBitCountAt, 7, false},
        {"bit depth 64", kBmpBitCountAt, 64, false},
        {"info header size 5", kBmpInfoSizeAt, 5, true},
        {"info header size past the end", kBmpInfoSizeAt, 100000, true},
    };
    for (const Patch& p : patches) {
        Bytes patched = bmp;
        if (p.wide) {
            PutLe32(&patched, p.at, p.value);
        } else {
            PutLe16(&patched, p.at, static_cast<uint16_t>(p.value));
        }
        // This case needs a second field, which a Patch cannot hold, so it is recognised by its
        // name. Renaming the row without changing this text would leave the height unpatched.
        if (std::string(p.name) == "width and height 0x40000000") {
            PutLe32(&patched, kBmpHeightAt, 0x40000000u);
        }
        inputs.push_back({std::string("BMP ") + p.name, patched});
    }
    // Indices 0 and 1 in a two-colour palette, then one pixel that points past it.
    Bytes outOfPalette = MakeBmp(4, 1, paletteOptions, [](int x, int) { return x == 3 ? 9u : x % 2u; });
    // The index 9 fits in 8 bits, so only a comparison with the two palette entries can reject it.
    inputs.push_back({"BMP palette index past the palette", outOfPalette});
    return inputs;
}

TEST(ImageDecode, BadInputsFailCleanly) {
    for (const BadInput& input : BadInputs()) {
        Image image;
        // Filled with leftovers first: an untouched Image would start without pixels, and the
        // checks below could not tell whether a failing decode clears what was there.
        image.width = 99;
        image.pixels.assign(4, 0xFFFFFFFF);
        const HRESULT hr = DecodeImage(input.bytes.data(), input.bytes.size(), kMaxImageSide, &image);
        EXPECT_EQ(D3DXERR_INVALIDDATA, hr)
            << input.name << ": expected D3DXERR_INVALIDDATA, got 0x" << std::hex << static_cast<uint32_t>(hr);
        EXPECT_TRUE(image.pixels.empty()) << input.name << ": expected no pixels, got " << image.pixels.size();
        EXPECT_EQ(0u, image.width) << input.name;
        EXPECT_EQ(0u, image.height) << input.name;
    }
}

TEST(ImageDecode, NullDataFails) {
    Image image;
    EXPECT_EQ(D3DXERR_INVALIDDATA, DecodeImage(nullptr, 100, kMaxImageSide, &image));
}

TEST(ReadFileBytes, ReadsWholeFileAndHonoursLimit) {
    TempDir dir;
    Bytes content(200000);
    for (size_t i = 0; i < content.size(); ++i) {
        content[i] = static_cast<uint8_t>(i * 7);
    }
    const std::string path = dir.Write("data.bin", content);
    Bytes read;
    // The limit equals the file's size, so a file of exactly the limit is accepted; one byte less
    // is refused below.
    ASSERT_EQ(S_OK, ReadFileBytes(path.c_str(), content.size(), &read));
    EXPECT_TRUE(read == content) << "expected " << content.size() << " bytes back, got " << read.size();
    EXPECT_EQ(D3DXERR_INVALIDDATA, ReadFileBytes(path.c_str(), content.size() - 1, &read));
    // read held the whole file from the call before, so this shows that a refusal empties it.
    EXPECT_TRUE(read.empty());
    EXPECT_EQ(D3DXERR_INVALIDDATA, ReadFileBytes(dir.Path("missing.bin").c_str(), 1000, &read));
    // An empty file is a success with no bytes, unlike a missing one. Only DecodeImage turns down
    // the empty content.
    EXPECT_EQ(S_OK, ReadFileBytes(dir.Write("empty.bin", {}).c_str(), 1000, &read));
    EXPECT_TRUE(read.empty());
    EXPECT_EQ(D3DXERR_INVALIDDATA, ReadFileBytes(dir.Path("").c_str(), 1000, &read)) << "a directory is no file";
    // Neither may hang or run on: a FIFO without a writer, a device without an end.
    ASSERT_EQ(0, mkfifo(dir.Path("fifo.jpg").c_str(), 0644));
    // Opening a FIFO for reading normally waits until somebody opens it for writing, and nobody
    // does here, so a plain open would hang the test.
    EXPECT_EQ(D3DXERR_INVALIDDATA, ReadFileBytes(dir.Path("fifo.jpg").c_str(), 1000, &read)) << "a FIFO";
    ASSERT_EQ(0, symlink("/dev/zero", dir.Path("zero.jpg").c_str()));
    // The name is an ordinary one and the target is reached through a link, so the kind of file
    // has to be judged after following it. The limit of 1 GiB means that reading until the limit
    // is hit would be a very long way to the same error.
    EXPECT_EQ(D3DXERR_INVALIDDATA, ReadFileBytes(dir.Path("zero.jpg").c_str(), 1u << 30, &read)) << "/dev/zero";
}

}  // namespace
