// Shared fixture of the overlay contract tests: a recording device as g_device,
// g_sceneFailed lowered, and small BMP atlases written to a temporary directory.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "globals/globals.h"
#include "overlay/bitmap_font.h"
#include "tests/fakes/recording_device.h"
#include "tests/support/files.h"
#include "tests/support/image_fixtures.h"

class OverlayDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        atlas = dir.Write("font.bmp", SolidBmp(32, 32, 0xFFFFFF));
        device = new RecordingDevice();
        g_device = device;
        g_sceneFailed = 0;
    }
    void TearDown() override {
        g_device = nullptr;
        device->Release();
    }
    // The glyph vertices of font's buffer as they are now.
    const GlyphVertex* Vertices() const {
        return reinterpret_cast<const GlyphVertex*>(device->vertexBuffers.at(0)->data.data());
    }
    TempDir dir{"korvalen-overlay"};
    std::string atlas;  // a white 32 x 32 BMP in dir
    RecordingDevice* device = nullptr;
};
