// Shared fixture of the overlay contract tests: a recording device as g_device,
// g_sceneFailed lowered, and small BMP atlases written to a temporary directory.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "globals/globals.h"
#include "overlay/bitmap_font.h"
#include "tests/fakes/recording_device.h"

// Writes a 24-bit bottom-up BMP of width x height, every pixel (r, g, b).
inline bool WriteSolidBmp(const std::string& path, int width, int height, uint8_t r, uint8_t g, uint8_t b) {
    const int stride = (3 * width + 3) & ~3;
    const uint32_t imageBytes = uint32_t(stride * height);
    std::vector<uint8_t> file(54 + imageBytes, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) file[at + i] = uint8_t(v >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, uint32_t(file.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(width));
    put32(22, uint32_t(height));
    file[26] = 1;
    file[28] = 24;
    put32(34, imageBytes);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &file[54 + size_t(y) * stride + 3 * size_t(x)];
            p[0] = b;
            p[1] = g;
            p[2] = r;
        }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    return std::fclose(f) == 0 && ok;
}

class OverlayDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/overlay_test_XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        dir = pattern;
        atlas = dir + "/font.bmp";
        ASSERT_TRUE(WriteSolidBmp(atlas, 32, 32, 255, 255, 255));
        device = new RecordingDevice();
        g_device = device;
        g_sceneFailed = 0;
    }
    void TearDown() override {
        g_device = nullptr;
        device->Release();
        std::remove(atlas.c_str());
        std::remove(dir.c_str());
    }
    // The glyph vertices of font's buffer as they are now.
    const GlyphVertex* Vertices() const {
        return reinterpret_cast<const GlyphVertex*>(device->vertexBuffers.at(0)->data.data());
    }
    std::string dir, atlas;
    RecordingDevice* device = nullptr;
};
