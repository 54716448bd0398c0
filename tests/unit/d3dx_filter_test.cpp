// The box filter, the mip chain's length and the colour key, on images with
// known pixel values.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/d3dx/d3dx_private.h"

namespace {

// Runs the image routines on tiny pictures whose results can be worked out by hand, then compares
// the output pixel by pixel. Each test builds its own images with MakeImage and Grey, and most
// hand the result to ExpectPixels, which checks the pixel count before the values. Colours are
// compared as hex text, so a failed check prints something like 0xFF336699 instead of a decimal
// number. The expected values also fix the rounding: a channel mean ending in .5 goes up.
std::string Hex(D3DCOLOR c) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(c));  // DWORD is unsigned long on Windows
    return text;
}

Image MakeImage(UINT width, UINT height, std::vector<D3DCOLOR> pixels) {
    Image image;
    image.width = width;
    image.height = height;
    image.pixels = std::move(pixels);
    return image;
}

// A grey level in all four channels, alpha included.
D3DCOLOR Grey(unsigned v) { return v * 0x01010101u; }

// The size assertion guards the indexing of got.pixels below. A failed ASSERT leaves only this
// helper, so the calling test carries on after it.
void ExpectPixels(const std::vector<D3DCOLOR>& expected, const Image& got, const std::string& what) {
    ASSERT_EQ(expected.size(), got.pixels.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(Hex(expected[i]), Hex(got.pixels[i])) << what << ", pixel " << i;
    }
}

TEST(MipChain, LevelCount) {
    struct Case {
        UINT width, height, levels;
    };
    // The longer side alone decides the count: it is halved, rounding down, until it reaches 1.
    // For 5 x 3 the sides run 5, 2, 1, which gives 3 levels; 255 needs 8 and 256 needs 9.
    const Case cases[] = {{1, 1, 1},   {2, 2, 2}, {2, 1, 2},     {3, 3, 2},      {256, 256, 9},     {5, 3, 3},
                          {256, 1, 9}, {1, 7, 3}, {255, 255, 8}, {800, 600, 10}, {16384, 16384, 15}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.levels, MipLevelCount(c.width, c.height)) << c.width << " x " << c.height;
    }
}

TEST(MipChain, LevelSizesHalveDownToOne) {
    Image level = MakeImage(5, 3, std::vector<D3DCOLOR>(15, 0xFF336699));
    // Each side halves rounding down but never drops below 1, so 5 x 3 gives 2 x 1 and then 1 x 1.
    // The last entry checks that a 1 x 1 level yields another 1 x 1 level.
    const UINT expected[][2] = {{2, 1}, {1, 1}, {1, 1}};
    for (const auto& size : expected) {
        Image below;
        NextMipLevel(level, &below);
        EXPECT_EQ(size[0], below.width);
        EXPECT_EQ(size[1], below.height);
        // A flat image stays flat at every level.
        ExpectPixels(std::vector<D3DCOLOR>(size[0] * size[1], 0xFF336699), below, "flat level");
        level = below;
    }
}

TEST(MipChain, EvenSizesAverageTwoByTwoBlocks) {
    // Two blocks side by side; the left one's channels average to x.5 and round up.
    const Image image = MakeImage(4, 2,
                                  {Grey(0), Grey(1), Grey(100), Grey(100),  //
                                   Grey(2), Grey(3), Grey(200), Grey(204)});
    Image below;
    NextMipLevel(image, &below);
    ASSERT_EQ(2u, below.width);
    ASSERT_EQ(1u, below.height);
    // The left block is (0 + 1 + 2 + 3) / 4 = 1.5, rounded up to 2; the right one is (100 + 100 +
    // 200 + 204) / 4 = 151 exactly.
    ExpectPixels({Grey(2), Grey(151)}, below, "4x2 -> 2x1");
}

TEST(MipChain, ChannelsAreFilteredIndependently) {
    const Image image = MakeImage(2, 2, {0xFF000000, 0x00FFFFFF, 0x00000000, 0xFFFFFFFF});
    Image below;
    NextMipLevel(image, &below);
    // Every channel holds 0xFF in two of the four pixels and 0 in the others, though alpha has
    // them in different pixels than the colours. The mean is 127.5, which rounds up to 0x80.
    ExpectPixels({0x80808080}, below, "alpha and colour each averaged");
}

TEST(MipChain, OddSizesWeighPixelsByTheAreaUnderEachTarget) {
    // 5 -> 2: target 0 covers source 0 and 1 fully and half of 2, target 1 the rest.
    const Image row = MakeImage(5, 1, {Grey(10), Grey(20), Grey(30), Grey(40), Grey(50)});
    Image below;
    NextMipLevel(row, &below);
    // Each target is 2.5 sources wide. The first is (10 + 20 + 30 / 2) / 2.5 = 18 and the second
    // (30 / 2 + 40 + 50) / 2.5 = 42.
    ExpectPixels({Grey(18), Grey(42)}, below, "5x1 -> 2x1");

    // 3 x 3 -> 1 x 1: every pixel weighs the same.
    const Image square =
        MakeImage(3, 3, {Grey(9), Grey(0), Grey(0), Grey(0), Grey(90), Grey(0), Grey(0), Grey(0), Grey(0)});
    // The output image still holds the two pixels of the previous result, so the call has to
    // replace them and not append; the size check in ExpectPixels would show leftovers.
    NextMipLevel(square, &below);
    ExpectPixels({Grey(11)}, below, "3x3 -> 1x1");

    // 3 x 2 -> 1 x 1 along one odd axis.
    const Image wide = MakeImage(3, 2, {Grey(30), Grey(60), Grey(90), Grey(30), Grey(60), Grey(90)});
    NextMipLevel(wide, &below);
    ExpectPixels({Grey(60)}, below, "3x2 -> 1x1");
}

TEST(ResizeBox, EnlargingSpreadsAndBlendsAtBoundaries) {
    const Image two = MakeImage(2, 1, {Grey(0), Grey(200)});
    Image out;
    ResizeBox(two, 4, 1, &out);
    // A target is half a source wide and lies wholly inside one of them, so the values are
    // repeated and no in-between grey appears.
    ExpectPixels({Grey(0), Grey(0), Grey(200), Grey(200)}, out, "2 -> 4");
    // 2 -> 3: the middle target straddles both sources half and half.
    ResizeBox(two, 3, 1, &out);
    // Targets are 2/3 of a source wide. The middle one spans 2/3 to 4/3 and takes 1/3 from each
    // source, hence the mean of 0 and 200.
    ExpectPixels({Grey(0), Grey(100), Grey(200)}, out, "2 -> 3");
    ResizeBox(MakeImage(1, 1, {0xFF102030}), 3, 2, &out);
    ExpectPixels(std::vector<D3DCOLOR>(6, 0xFF102030), out, "1x1 -> 3x2");
}

TEST(ResizeBox, ShrinkingByAnyFactorAveragesEverything) {
    std::vector<D3DCOLOR> pixels;
    for (unsigned i = 0; i < 7 * 5; ++i) {
        // The largest value is 34 * 7 = 238, so the modulo never wraps here and the pixels form a
        // plain ramp.
        pixels.push_back(Grey(i * 7 % 256));
    }
    unsigned sum = 0;
    for (D3DCOLOR p : pixels) {
        sum += p & 0xFF;
    }
    Image out;
    ResizeBox(MakeImage(7, 5, pixels), 1, 1, &out);
    // Doubling the sum and adding 35 before dividing by 70 rounds sum / 35 to the nearest integer.
    // The sum is 4165, so this is 8365 / 70 = 119 in integer division.
    ExpectPixels({Grey((sum * 2 + 35) / 70)}, out, "7x5 -> 1x1 is the rounded mean");
}

TEST(ColorKey, OnlyExactOpaqueBlackBecomesTransparent) {
    struct Case {
        D3DCOLOR in, out;
    };
    // Each near miss is one step away from the key in a single channel, alpha included, so a
    // comparison that ignored a channel or allowed a tolerance would fail.
    const Case cases[] = {
        {0xFF000000, 0x00000000}, {0xFF000001, 0xFF000001}, {0xFF000100, 0xFF000100}, {0xFF010000, 0xFF010000},
        {0xFE000000, 0xFE000000}, {0x00000000, 0x00000000}, {0xFFFFFFFF, 0xFFFFFFFF},
    };
    Image image;
    image.width = sizeof cases / sizeof cases[0];
    image.height = 1;
    for (const Case& c : cases) {
        image.pixels.push_back(c.in);
    }
    // The copy has to be taken before the first call, because ApplyColorKey changes the image in
    // place.
    Image unkeyed = image;
    ApplyColorKey(&image, 0xFF000000);
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        EXPECT_EQ(Hex(cases[i].out), Hex(image.pixels[i])) << "keying " << Hex(cases[i].in);
    }
    ApplyColorKey(&unkeyed, 0);
    for (size_t i = 0; i < unkeyed.pixels.size(); ++i) {
        EXPECT_EQ(Hex(cases[i].in), Hex(unkeyed.pixels[i])) << "key 0 changes nothing";
    }
}

}  // namespace
