// Generates icon resource 101 of the program: a slate-blue cube in grey fog on
// a rounded square, as a 32 x 32 and a 16 x 16 image of 16 colours with a
// transparency mask, written as a C++ include; or the same picture at any size
// as a palette PNG for the desktop's icon theme. Same output on every run.
#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

const unsigned char kPalette[16][3] = {
    {0x00, 0x00, 0x00},  // 0 transparent (black under a set mask bit)
    {0x20, 0x20, 0x20},  // 1
    {0x50, 0x50, 0x50},  // 2 outline of the square
    {0x70, 0x70, 0x70},  // 3
    {0x80, 0x80, 0x80},  // 4 the program's fog grey
    {0x98, 0x98, 0x98},  // 5
    {0xB0, 0xB0, 0xB0},  // 6
    {0xC8, 0xC8, 0xC8},  // 7
    {0xE0, 0xE0, 0xE0},  // 8
    {0x1C, 0x28, 0x38},  // 9 cube edges
    {0x3C, 0x56, 0x78},  // 10 right face
    {0x5F, 0x80, 0xA8},  // 11 left face
    {0x8F, 0xB0, 0xD0},  // 12 top face
    {0xC0, 0xD8, 0xEC},  // 13 top face rim
    {0x2C, 0x3E, 0x58},  // 14 right face, shaded
    {0xFF, 0xFF, 0xFF},  // 15
};

enum Region { kOutside, kBackground, kTop, kLeft, kRight };

struct Pt {
    double x, y;
};

// Faces of the cube in a 32-unit design square, isometric from above.
const Pt kTopFace[4] = {{16, 4.5}, {27.5, 10.5}, {16, 16.5}, {4.5, 10.5}};
const Pt kLeftFace[4] = {{4.5, 10.5}, {16, 16.5}, {16, 28.5}, {4.5, 22.5}};
const Pt kRightFace[4] = {{16, 16.5}, {27.5, 10.5}, {27.5, 22.5}, {16, 28.5}};

bool InConvex(const Pt* poly, int n, Pt p) {
    int sign = 0;
    for (int i = 0; i < n; ++i) {
        Pt a = poly[i], b = poly[(i + 1) % n];
        double cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        int s = cross > 0 ? 1 : (cross < 0 ? -1 : 0);
        if (s == 0) continue;
        if (sign == 0)
            sign = s;
        else if (s != sign)
            return false;
    }
    return true;
}

bool InRoundedSquare(Pt p, double radius) {
    double cx = std::fmin(std::fmax(p.x, radius), 32 - radius);
    double cy = std::fmin(std::fmax(p.y, radius), 32 - radius);
    double dx = p.x - cx, dy = p.y - cy;
    return p.x >= 0 && p.x <= 32 && p.y >= 0 && p.y <= 32 && dx * dx + dy * dy <= radius * radius;
}

const int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

struct Image {
    int size;
    std::vector<int> index;    // palette index per pixel
    std::vector<bool> masked;  // true: transparent
};

Image Render(int size) {
    double unit = 32.0 / size;
    std::vector<Region> region(size * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            Pt p = {(x + 0.5) * unit, (y + 0.5) * unit};
            Region r = kOutside;
            if (InRoundedSquare(p, 5.0)) r = kBackground;
            if (InConvex(kTopFace, 4, p))
                r = kTop;
            else if (InConvex(kLeftFace, 4, p))
                r = kLeft;
            else if (InConvex(kRightFace, 4, p))
                r = kRight;
            region[y * size + x] = r;
        }
    auto at = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= size || y >= size) return kOutside;
        return region[y * size + x];
    };
    Image image{size, std::vector<int>(size * size), std::vector<bool>(size * size)};
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            Region r = at(x, y);
            int& out = image.index[y * size + x];
            const int dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
            bool touchesOutside = false, touchesBackground = false, touchesTop = false, touchesLeft = false;
            for (int k = 0; k < 4; ++k) {
                Region n = at(x + dx[k], y + dy[k]);
                touchesOutside |= n == kOutside;
                touchesBackground |= n == kBackground;
                touchesTop |= n == kTop;
                touchesLeft |= n == kLeft;
            }
            switch (r) {
            case kOutside:
                out = 0;
                image.masked[y * size + x] = true;
                break;
            case kBackground: {
                if (touchesOutside) {
                    out = 2;
                    break;
                }
                // Fog: light at the top, the program's grey at the bottom, dithered.
                double level = 7.0 - 3.0 * (y + 0.5) / size;
                int base = (int)std::floor(level);
                double frac = level - base;
                // At 16 x 16 a dither is noise: bands instead.
                if (size < 32)
                    out = frac >= 0.5 ? base + 1 : base;
                else
                    out = frac * 16 > kBayer[y & 3][x & 3] ? base + 1 : base;
                if (out > 7) out = 7;
                break;
            }
            case kTop:
                if (touchesBackground || touchesOutside)
                    out = 9;
                else
                    // A light rim along the front edges, where there is room for one.
                    out = size >= 32 && (touchesLeft || at(x, y + 1) == kRight) ? 13 : 12;
                break;
            case kLeft:
                out = touchesBackground || touchesOutside ? 9 : 11;
                break;
            case kRight:
                if (touchesBackground || touchesOutside || touchesLeft)
                    out = 9;
                else
                    // Deeper in fog towards the bottom of the face.
                    out = (y + 0.5) * unit > 22.0 && kBayer[y & 3][x & 3] < 8 ? 14 : 10;
                break;
            }
            (void)touchesTop;
        }
    return image;
}

void WriteBytes(FILE* f, const char* name, const std::vector<unsigned char>& bytes) {
    std::fprintf(f, "static const unsigned char %s[%zu] = {\n", name, bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i)
        std::fprintf(f, "%s0x%02X,%s", i % 16 == 0 ? "    " : "", bytes[i],
                     i % 16 == 15 || i + 1 == bytes.size() ? "\n" : " ");
    std::fprintf(f, "};\n");
}

void WriteImage(FILE* f, const Image& image) {
    int size = image.size;
    std::vector<unsigned char> pixels(size * size / 2), mask(size * size / 8);
    for (int i = 0; i < size * size; ++i) {
        pixels[i / 2] |= (unsigned char)(image.index[i] << (i % 2 == 0 ? 4 : 0));
        if (image.masked[i]) mask[i / 8] |= (unsigned char)(0x80 >> (i % 8));
    }
    char name[64];
    std::snprintf(name, sizeof name, "kIcon101Pixels%d", size);
    WriteBytes(f, name, pixels);
    std::snprintf(name, sizeof name, "kIcon101Mask%d", size);
    WriteBytes(f, name, mask);
}

// PNG, big-endian fields.
void PutBig32(std::vector<unsigned char>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back((unsigned char)(v >> shift));
}

void PutChunk(std::vector<unsigned char>& png, const char* type, const std::vector<unsigned char>& data) {
    PutBig32(png, (uint32_t)data.size());
    const size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, png.data() + start, (uInt)(png.size() - start));
    PutBig32(png, (uint32_t)crc);
}

// An 8-bit palette PNG of the 16 colours; index 0 fully transparent (tRNS), the
// others opaque. Rows unfiltered, compressed by zlib at its best level.
int WritePng(const char* path, const Image& image) {
    const int size = image.size;
    std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<unsigned char> header;
    PutBig32(header, size);
    PutBig32(header, size);
    header.insert(header.end(), {8, 3, 0, 0, 0});  // depth 8, palette, deflate, no filter, no interlace
    PutChunk(png, "IHDR", header);
    std::vector<unsigned char> palette;
    for (const auto& c : kPalette) palette.insert(palette.end(), c, c + 3);
    PutChunk(png, "PLTE", palette);
    PutChunk(png, "tRNS", {0x00});
    std::vector<unsigned char> raw;
    for (int y = 0; y < size; ++y) {
        raw.push_back(0);  // filter type None
        for (int x = 0; x < size; ++x)
            raw.push_back((unsigned char)(image.masked[y * size + x] ? 0 : image.index[y * size + x]));
    }
    uLongf packedSize = compressBound((uLong)raw.size());
    std::vector<unsigned char> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), (uLong)raw.size(), Z_BEST_COMPRESSION) != Z_OK) {
        std::fprintf(stderr, "make_icon: zlib failed\n");
        return 0;
    }
    packed.resize(packedSize);
    PutChunk(png, "IDAT", packed);
    PutChunk(png, "IEND", {});
    FILE* f = std::fopen(path, "wb");
    if (!f) {
        std::perror(path);
        return 0;
    }
    const bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    if (std::fclose(f) != 0 || !ok) {
        std::perror(path);
        return 0;
    }
    return 1;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc == 3) {
        const int size = std::atoi(argv[2]);
        if (size < 16 || size > 1024) {
            std::fprintf(stderr, "make_icon: size %s is not 16 to 1024\n", argv[2]);
            return 2;
        }
        return WritePng(argv[1], Render(size)) ? 0 : 1;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.inc | %s OUTPUT.png SIZE\n", argv[0], argv[0]);
        return 2;
    }
    FILE* f = std::fopen(argv[1], "wb");
    if (!f) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(f,
                 "// Icon resource 101: a 32 x 32 and a 16 x 16 image of 16 colours.\n"
                 "// Generated by tools/make_icon.cpp; do not edit. Pixels: 4 bits each, high\n"
                 "// nibble first, rows top-down. Masks: 1 bit each, MSB first, 1 = transparent.\n");
    std::fprintf(f, "static const unsigned char kIcon101Palette[16][3] = {\n");
    for (const auto& c : kPalette) std::fprintf(f, "    {0x%02X, 0x%02X, 0x%02X},\n", c[0], c[1], c[2]);
    std::fprintf(f, "};\n");
    WriteImage(f, Render(32));
    WriteImage(f, Render(16));
    if (std::fclose(f) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
