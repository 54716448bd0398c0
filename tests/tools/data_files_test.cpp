// Checks the committed data files as the program reads them: the glyph atlas through SDL's
// BMP loader, the cube texture through libjpeg. Layout, colour key and legibility rules only;
// byte-for-byte regeneration is checked separately.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tests/support/reference_images.h"

namespace {

// Loads each data image once per suite into a static RgbImage that the suite's tests only read.
// SetUp then runs before every test, and its fatal failure skips the body, so no test indexes the
// pixels of an image that did not load. The atlas tests go from a character to its cell through
// Glyph, and from the cell to the bounds of its lit texels through Ink. The cube texture tests
// work on averages and counts over the whole image.
const std::string kDataDir = KORVALEN_DATA_DIR;

// ---- Glyph atlas ----

struct InkBox {
    // Starts inverted, so the first lit texel sets all four sides through min and max, and right
    // stays at -1 when there is none.
    int left = 16, right = -1, top = 16, bottom = -1;
    int brightest = 0;
    bool Empty() const { return right < 0; }
};

class FontAtlas : public ::testing::Test {
protected:
    // The result is not checked here: a failed load leaves the width at 0, which SetUp reports.
    static void SetUpTestSuite() { LoadBmpFile(kDataDir + "/font.bmp", &atlas); }

    void SetUp() override {
        ASSERT_EQ(atlas.width, 256) << "font.bmp did not load";
        ASSERT_EQ(atlas.height, 256);
    }

    // Red stands for all three channels, which the first test below requires to be equal.
    static int Grey(int x, int y) { return atlas.At(x, y).r; }

    // Cells are 16 x 16 texels, 16 to a row: glyph 33 starts at x 16, y 32. Any value above 0
    // counts as ink, however faint. Bounds are relative to the cell and inclusive.
    static InkBox Ink(int glyph) {
        InkBox box;
        const int cx = (glyph % 16) * 16, cy = (glyph / 16) * 16;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const int v = Grey(cx + x, cy + y);
                if (v == 0) continue;
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
                box.brightest = std::max(box.brightest, v);
            }
        return box;
    }

    // Each set has 128 cells and starts at the space, code 32: 'A' (65) in set 1 is 128 + 65 - 32
    // = 161, which is row 10, column 1.
    static int Glyph(int set, char code) { return set * 128 + static_cast<unsigned char>(code) - 32; }

    static RgbImage atlas;
};

RgbImage FontAtlas::atlas;

TEST_F(FontAtlas, PixelsAreNeutralGreyAndTheBackgroundIsPureBlack) {
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const Rgb p = atlas.At(x, y);
            ASSERT_TRUE(p.r == p.g && p.g == p.b) << "pixel " << x << "," << y;
        }
    // Corners of cells are never inked, so the loader reads exact zeros there.
    EXPECT_EQ(Grey(0, 0), 0);
    EXPECT_EQ(Grey(255, 255), 0);
}

TEST_F(FontAtlas, UnreachedRowsSpaceDelAndQuadOverlapStayBlack) {
    // Codes 32 to 127 fill 96 cells, six rows of each set's eight, which leaves rows 6 and 7 of
    // the first set and 14 and 15 of the second.
    for (int row : {6, 7, 14, 15})
        for (int x = 0; x < 16; ++x) EXPECT_TRUE(Ink(row * 16 + x).Empty()) << "glyph " << row * 16 + x;
    for (int set = 0; set < 2; ++set) {
        EXPECT_TRUE(Ink(Glyph(set, ' ')).Empty()) << "space, set " << set;
        // DEL is code 127, and 127 - 32 = 95.
        EXPECT_TRUE(Ink(set * 128 + 95).Empty()) << "DEL, set " << set;
        // The next character starts 11 texels on; the 5 columns it overlaps must be black.
        for (int code = 33; code < 127; ++code) {
            const InkBox box = Ink(Glyph(set, static_cast<char>(code)));
            // Columns 0 to 10 are the character's own 11. An empty cell passes with -1; the next
            // test catches it.
            EXPECT_LE(box.right, 10) << "code " << code << ", set " << set;
        }
    }
}

TEST_F(FontAtlas, EveryPrintableCodeHasALightGlyph) {
    for (int set = 0; set < 2; ++set)
        for (int code = 33; code < 127; ++code) {
            const InkBox box = Ink(Glyph(set, static_cast<char>(code)));
            EXPECT_FALSE(box.Empty()) << "code " << code << ", set " << set;
            // One texel this bright is enough, so soft edges do not fail a glyph.
            EXPECT_GE(box.brightest, 200) << "code " << code << ", set " << set;
        }
}

// Cells are upright (a flipped or top-down file would swap these) and share one baseline:
// the last row above it is 11, descenders reach rows 12 to 15.
TEST_F(FontAtlas, GlyphsStandOnOneBaselineWithDescendersInTheCell) {
    // Inclusive ranges for the first and last inked row. An H on rows 2 to 11 would, if flipped,
    // cover rows 4 to 13 and fail both its top and bottom limits.
    struct Case {
        char code;
        int minTop, maxTop, minBottom, maxBottom;
    } cases[] = {
        {'H', 1, 3, 11, 11}, {'x', 3, 6, 11, 11}, {'0', 1, 3, 11, 11},   {'.', 8, 11, 11, 11}, {'g', 3, 6, 13, 15},
        {'p', 3, 6, 13, 15}, {'y', 3, 6, 13, 15}, {'_', 11, 15, 12, 15}, {'^', 0, 3, 3, 7},
    };
    for (int set = 0; set < 2; ++set)
        for (const Case& c : cases) {
            const InkBox box = Ink(Glyph(set, c.code));
            SCOPED_TRACE(std::string("glyph '") + c.code + "', set " + std::to_string(set));
            EXPECT_GE(box.top, c.minTop);
            EXPECT_LE(box.top, c.maxTop);
            EXPECT_GE(box.bottom, c.minBottom);
            EXPECT_LE(box.bottom, c.maxBottom);
        }
}

TEST_F(FontAtlas, TheTwoSetsAreDifferentStyles) {
    int differing = 0, letters = 0;
    for (char code = 'A'; code <= 'z'; ++code) {
        // Six punctuation characters lie between 'Z' and 'a' in ASCII; skipping them leaves 52
        // letters.
        if (code > 'Z' && code < 'a') continue;
        ++letters;
        const int a = Glyph(0, code), b = Glyph(1, code);
        long diff = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                diff +=
                    std::abs(Grey((a % 16) * 16 + x, (a / 16) * 16 + y) - Grey((b % 16) * 16 + x, (b / 16) * 16 + y));
        // The summed difference must exceed 2040, as much as eight texels going from black to
        // white.
        if (diff > 255 * 8) ++differing;
    }
    // Up to two letters may look nearly alike in both sets.
    EXPECT_GE(differing, letters - 2) << "of " << letters << " letters";
}

// ---- Cube texture ----

class CubeTexture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { DecodeJpegFile(kDataDir + "/textura.JPG", &texture); }

    void SetUp() override { ASSERT_GT(texture.width, 0) << "textura.JPG did not decode"; }

    // Averages the texels inside the rectangle, or with inside false all those outside it; right
    // and bottom are exclusive. The chosen part must hold at least one texel, as the sum is
    // divided by their count. The weights add up to 1, so a grey of 128 has a luma of 128.
    static double MeanLuma(int x0, int y0, int x1, int y1, bool inside) {
        double sum = 0.0;
        long count = 0;
        for (int y = 0; y < texture.height; ++y)
            for (int x = 0; x < texture.width; ++x) {
                const bool in = x >= x0 && x < x1 && y >= y0 && y < y1;
                if (in != inside) continue;
                const Rgb p = texture.At(x, y);
                sum += 0.299 * p.r + 0.587 * p.g + 0.114 * p.b;
                ++count;
            }
        return sum / count;
    }

    static RgbImage texture;
};

RgbImage CubeTexture::texture;

TEST_F(CubeTexture, IsASquarePowerOfTwo) {
    EXPECT_EQ(texture.width, texture.height);
    EXPECT_GE(texture.width, 256);
    // A power of two shares no bit with the number below it: 256 & 255 is 0, while 300 & 299 is
    // 296.
    EXPECT_EQ(texture.width & (texture.width - 1), 0) << "width " << texture.width;
}

TEST_F(CubeTexture, HasNoOpaqueBlackTexelForTheColourKey) {
    long black = 0;
    for (size_t i = 0; i < texture.rgb.size(); i += 3)
        if (texture.rgb[i] == 0 && texture.rgb[i + 1] == 0 && texture.rgb[i + 2] == 0) ++black;
    EXPECT_EQ(black, 0);
}

TEST_F(CubeTexture, IsBrightAndWarmAgainstTheGreyFog) {
    double luma = 0.0, warmth = 0.0;
    const size_t pixels = texture.rgb.size() / 3;
    for (size_t i = 0; i < texture.rgb.size(); i += 3) {
        luma += 0.299 * texture.rgb[i] + 0.587 * texture.rgb[i + 1] + 0.114 * texture.rgb[i + 2];
        // Red minus blue, computed as int, so bluish texels lower the sum instead of wrapping.
        warmth += texture.rgb[i] - texture.rgb[i + 2];
    }
    EXPECT_GE(luma / pixels, 150.0);  // fog and clear colour are 128
    EXPECT_GE(warmth / pixels, 40.0);
}

// Each face needs a border that reads against its own middle, or neighbouring faces merge.
TEST_F(CubeTexture, HasAFrameDistinctFromThePanel) {
    // For a 256 texel side the band is 16: the frame is everything outside 16 to 239, the panel
    // the middle from 64 to 191, and the ring between them counts for neither.
    const int s = texture.width, band = s / 16;
    const double frame = MeanLuma(band, band, s - band, s - band, false);
    const double panel = MeanLuma(s / 4, s / 4, 3 * s / 4, 3 * s / 4, true);
    // The difference is signed: the panel has to be the lighter of the two.
    EXPECT_GE(panel - frame, 40.0) << "frame " << frame << ", panel " << panel;
}

}  // namespace
