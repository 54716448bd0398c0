// Image files read independently of the program's loaders -- JPEG with
// libjpeg alone, BMP through SDL -- as the reference that the tests (and the
// benchmark's baseline) hold the program's textures and frames against.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/rgb.h"

struct RgbImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;  // top-down rows, R, G, B a pixel

    bool Empty() const { return rgb.empty(); }
    Rgb At(int x, int y) const {
        const uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
        return {p[0], p[1], p[2]};
    }
    // Mean over the fractions [u0, u1) x [v0, v1) of the image (v down).
    Rgb Mean(float u0, float u1, float v0, float v1) const;
};

// False (and *image empty) when the file cannot be read or decoded.
bool DecodeJpegFile(const std::string& path, RgbImage* image);
bool LoadBmpFile(const std::string& path, RgbImage* image);
