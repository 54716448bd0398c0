// Writes the seed corpus of fuzz_image into the directory named on the command
// line: small JPEGs of each colour model and progression, BMPs of each depth.
// Seeds only; the fuzzer finds the broken files itself.
#include <cstdio>
#include <string>

#include "tests/support/image_fixtures.h"

namespace {

// Two tables drive the program, one row per file: each row is encoded from an arithmetic pixel
// pattern and saved through Write. A failed write is reported, the remaining seeds are still
// attempted, and the exit status becomes 1. Samples gives one JPEG pixel's components, offset by
// 70 from each other and wrapped to a byte: x 7, y 7, component 2 gives 588, stored as 76.
std::vector<uint8_t> Samples(int x, int y, int components) {
    std::vector<uint8_t> s;
    for (int c = 0; c < components; ++c) {
        s.push_back(static_cast<uint8_t>(x * 23 + y * 41 + c * 70));
    }
    return s;
}

bool Write(const std::string& dir, const std::string& name, const Bytes& bytes) {
    const std::string path = dir + "/" + name;
    if (WriteWholeFile(path, bytes)) return true;
    std::perror(path.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s corpus-directory\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    bool ok = true;
    struct JpegSeed {
        const char* name;
        JpegColor color;
        int components;
        bool progressive;
        int width, height;
    };
    const JpegSeed jpegs[] = {
        {"ycbcr.jpg", JpegColor::YCbCr, 3, false, 16, 16},
        {"ycbcr-progressive.jpg", JpegColor::YCbCr, 3, true, 13, 9},
        {"grey.jpg", JpegColor::Grey, 1, false, 9, 5},
        {"grey-progressive.jpg", JpegColor::Grey, 1, true, 8, 8},
        {"rgb.jpg", JpegColor::Rgb, 3, false, 8, 8},
        {"cmyk-adobe.jpg", JpegColor::CmykAdobe, 4, false, 8, 8},
        {"cmyk-plain.jpg", JpegColor::CmykPlain, 4, false, 8, 8},
        {"ycck.jpg", JpegColor::Ycck, 4, true, 8, 8},
    };
    for (const JpegSeed& s : jpegs) {
        const int components = s.components;
        // Write stands to the left of && ok so that an earlier failure cannot short-circuit the
        // later files away.
        ok = Write(dir, s.name,
                   MakeJpeg(s.width, s.height, s.color, s.progressive,
                            [components](int x, int y) { return Samples(x, y, components); })) &&
             ok;
    }
    struct BmpSeed {
        const char* name;
        int bits;
        bool topDown, core;
        // Palette entries to generate; 0 means the pixel function's value is used directly, not as
        // an index.
        size_t colours;
    };
    const BmpSeed bmps[] = {
        {"1bit.bmp", 1, false, false, 2},   {"4bit.bmp", 4, false, false, 16},  {"8bit.bmp", 8, true, false, 7},
        {"16bit.bmp", 16, false, false, 0}, {"24bit.bmp", 24, false, false, 0}, {"24bit-core.bmp", 24, false, true, 0},
        {"32bit.bmp", 32, true, false, 0},
    };
    for (const BmpSeed& s : bmps) {
        BmpOptions options;
        options.bitsPerPixel = s.bits;
        options.topDown = s.topDown;
        options.coreHeader = s.core;
        for (size_t i = 0; i < s.colours; ++i) {
            // Entry 1 is 0xFF2468AC. By entry 15 the product, 0x2222214, spills into the top byte,
            // but the OR keeps that byte at 0xFF.
            options.palette.push_back(0xFF000000u | static_cast<uint32_t>(i * 0x2468AC));
        }
        const size_t colours = s.colours;
        // At width 7 a 24-bit row holds 21 bytes, so BMP's four-byte row alignment adds three.
        ok = Write(dir, s.name,
                   MakeBmp(7, 3, options,
                           [colours](int x, int y) {
                               // With a palette the remainder keeps the index in range: x 6, y 2
                               // gives 0x101820, which is index 6 of 7 colours. The test for 0
                               // also avoids dividing by zero.
                               const uint32_t v = static_cast<uint32_t>(x * 0x10305 + y * 0x50301);
                               return colours > 0 ? v % colours : v;
                           })) &&
             ok;
    }
    return ok ? 0 : 1;
}
