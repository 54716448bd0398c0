// Screenshot reading and the pixel measures of the end-to-end tests.
#include "tests/e2e/bmp_image.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "tests/support/files.h"

namespace e2e {

namespace {

// The low byte comes first, and building the value from bytes makes the result independent of the
// host's byte order and of p's alignment: 0x02, 0x01 gives 0x0102.
uint16_t U16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t U32(const unsigned char* p) {
    // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would
    // reach the sign bit.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

Image Image::Crop(const Rect& r) const {
    Image out(r.width, r.height);
    // At does no bounds check and nothing is clipped here, so r must lie wholly inside this image.
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x) out.At(x, y) = At(r.x + x, r.y + y);
    return out;
}

// On failure *image keeps its old contents. *h is already filled when the format or pixel length
// is rejected, but untouched when the file is missing or too short.
bool ReadBmp(const std::string& path, BmpHeader* h, Image* image, std::string* error) {
    if (!FileExists(path)) {
        *error = "cannot open " + path;
        return false;
    }
    const Bytes bytes = ReadWholeFile(path);
    // The field reads below end at byte 53, so this check has to precede them.
    if (bytes.size() < 54) {
        *error = path + ": " + std::to_string(bytes.size()) + " bytes, shorter than the 54 of the headers";
        return false;
    }
    const unsigned char* p = bytes.data();
    h->type[0] = char(p[0]);
    h->type[1] = char(p[1]);
    h->fileSize = U32(p + 2);
    h->reserved1 = U16(p + 6);
    h->reserved2 = U16(p + 8);
    h->offBits = U32(p + 10);
    h->infoSize = U32(p + 14);
    h->width = int32_t(U32(p + 18));
    // Read as signed so that a top-down file shows up as a negative height, which the format check
    // rejects.
    h->height = int32_t(U32(p + 22));
    h->planes = U16(p + 26);
    h->bitCount = U16(p + 28);
    h->compression = U32(p + 30);
    h->sizeImage = U32(p + 34);
    h->xPelsPerMeter = int32_t(U32(p + 38));
    h->yPelsPerMeter = int32_t(U32(p + 42));
    h->clrUsed = U32(p + 46);
    h->clrImportant = U32(p + 50);
    if (h->type[0] != 'B' || h->type[1] != 'M' || h->bitCount != 24 || h->compression != 0 || h->width <= 0 ||
        h->height <= 0 || h->width > 16384 || h->height > 16384) {
        *error = path + ": not an uncompressed 24-bit bottom-up BMP";
        return false;
    }
    // Rows are padded to a multiple of 4 bytes: width 5 has 15 bytes of pixels and a stride of 16,
    // width 4 stays at 12.
    size_t stride = (size_t(h->width) * 3 + 3) / 4 * 4;
    // The length is judged from the dimensions, not from fileSize or sizeImage; extra bytes at the
    // end are accepted.
    if (h->offBits < 54 || bytes.size() < h->offBits + stride * size_t(h->height)) {
        *error = path + ": " + std::to_string(bytes.size()) + " bytes, too short for its pixels";
        return false;
    }
    *image = Image(h->width, h->height);
    for (int row = 0; row < h->height; ++row) {
        const unsigned char* src = p + h->offBits + stride * size_t(row);
        int y = h->height - 1 - row;  // the first stored row is the bottom one
        for (int x = 0; x < h->width; ++x) {
            Rgb& px = image->At(x, y);
            px.b = src[3 * x];
            px.g = src[3 * x + 1];
            px.r = src[3 * x + 2];
        }
    }
    return true;
}

// The largest difference, not a sum: (0, 128, 200) gives 128.
int GreyDistance(const Rgb& p) { return std::max({std::abs(p.r - 128), std::abs(p.g - 128), std::abs(p.b - 128)}); }

int Chroma(const Rgb& p) { return std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b}); }

// The right and bottom edges of r are exclusive, and an empty r counts 0.
int CountIf(const Image& image, const Rect& r, bool (*test)(const Rgb&)) {
    int n = 0;
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x) n += test(image.At(x, y)) ? 1 : 0;
    return n;
}

double MeanGreyDistance(const Image& image, const Rect& r) {
    double sum = 0;
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x) sum += GreyDistance(image.At(x, y));
    // The width is converted first so the area is not multiplied in int. An r without area would
    // divide zero by zero.
    return sum / (double(r.width) * r.height);
}

double MeanLuma(const Image& image, const Rect& r) {
    double sum = 0;
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x) {
            const Rgb& p = image.At(x, y);
            sum += (p.r + p.g + p.b) / 3.0;
        }
    return sum / (double(r.width) * r.height);
}

// Every pixel over the threshold weighs the same, however far from grey. The result is in image
// coordinates, not relative to r: columns 10 and 13 give 11.5. When false is returned, *cx and *cy
// are not written.
bool Centroid(const Image& image, const Rect& r, int threshold, double* cx, double* cy) {
    double sx = 0, sy = 0;
    long n = 0;
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x)
            if (GreyDistance(image.At(x, y)) > threshold) {
                sx += x;
                sy += y;
                ++n;
            }
    if (n == 0) return false;
    *cx = sx / n;
    *cy = sy / n;
    return true;
}

// Uses the same strict comparison as Centroid, so for equal arguments it returns 0 exactly when
// Centroid returns false.
int CountNotGrey(const Image& image, const Rect& r, int threshold) {
    int n = 0;
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x) n += GreyDistance(image.At(x, y)) > threshold ? 1 : 0;
    return n;
}

// r must fit inside both images, as their sizes are not compared. A largest channel difference of
// 4 is not counted at threshold 4.
int CountDifferent(const Image& a, const Image& b, const Rect& r, int threshold) {
    int n = 0;
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x) {
            const Rgb& p = a.At(x, y);
            const Rgb& q = b.At(x, y);
            int d = std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
            n += d > threshold ? 1 : 0;
        }
    return n;
}

}  // namespace e2e
