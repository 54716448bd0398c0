// Reading the program's screenshots: the BMP headers as written, and the
// pixels as an image with its top row first, with the measures the tests use.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/rgb.h"

namespace e2e {

struct Rect {
    int x, y, width, height;
};

// The two headers of a BMP file, fields as stored.
struct BmpHeader {
    char type[2] = {0, 0};
    uint32_t fileSize = 0;  // bfSize
    uint16_t reserved1 = 0, reserved2 = 0;
    uint32_t offBits = 0;
    uint32_t infoSize = 0;
    int32_t width = 0, height = 0;
    uint16_t planes = 0, bitCount = 0;
    uint32_t compression = 0, sizeImage = 0;
    int32_t xPelsPerMeter = 0, yPelsPerMeter = 0;
    uint32_t clrUsed = 0, clrImportant = 0;
};

class Image {
public:
    Image() = default;
    Image(int width, int height) : width_(width), height_(height), pixels_(size_t(width) * height) {}

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return pixels_.empty(); }
    const Rgb& At(int x, int y) const { return pixels_[size_t(y) * width_ + x]; }
    Rgb& At(int x, int y) { return pixels_[size_t(y) * width_ + x]; }
    Image Crop(const Rect& r) const;

private:
    int width_ = 0, height_ = 0;
    std::vector<Rgb> pixels_;
};

// Parses a 24-bit bottom-up BMP. False with *error set when the file cannot be
// read, is not such a BMP or is shorter than its headers say.
bool ReadBmp(const std::string& path, BmpHeader* header, Image* image, std::string* error);

// The measures. The fog grey is (128, 128, 128).
int GreyDistance(const Rgb& p);  // largest channel difference from the fog grey
int Chroma(const Rgb& p);        // largest minus smallest channel
int CountIf(const Image& image, const Rect& r, bool (*test)(const Rgb&));
double MeanGreyDistance(const Image& image, const Rect& r);
double MeanLuma(const Image& image, const Rect& r);  // (r + g + b) / 3 averaged
// Centre of the pixels that differ from the fog grey by more than threshold;
// false when there are none.
bool Centroid(const Image& image, const Rect& r, int threshold, double* cx, double* cy);
// Number of pixels differing from the fog grey by more than threshold.
int CountNotGrey(const Image& image, const Rect& r, int threshold);
// Number of pixels where some channel differs by more than threshold between a and b.
int CountDifferent(const Image& a, const Image& b, const Rect& r, int threshold);

}  // namespace e2e
