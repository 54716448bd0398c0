// The scan bounds on crafted progressive JPEGs, for every decoder: built with
// libjpeg-turbo on Linux and with WIC for Windows (run under Wine), where a
// file of 16384 x 16384 with 883 scans kept the decoder busy for minutes
// before the bounds were applied ahead of it. Flat grey where taken.
#include <gtest/gtest.h>

#include "platform/d3dx/d3dx_private.h"
#include "platform/d3dx8.h"
#include "tests/support/crafted_jpeg.h"

namespace {

TEST(ImageDecode, CraftedProgressiveFilesAtTheScanBounds) {
    for (const ScanBoundCase& c : kScanBoundCases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> jpeg = MakeProgressiveGreyJpeg(c.width, c.height, c.scans);
        ASSERT_EQ(static_cast<uint64_t>(c.scans), WalkJpegMarkers(jpeg.data(), jpeg.size()).scans);
        Image image;
        const HRESULT hr = DecodeImage(jpeg.data(), jpeg.size(), kMaxImageSide, &image);
        if (c.decoded) {
            ASSERT_EQ(S_OK, hr);
            ASSERT_EQ(static_cast<size_t>(c.width) * c.height, image.pixels.size());
            size_t notGrey = 0;
            for (D3DCOLOR pixel : image.pixels) notGrey += pixel != 0xFF808080;
            EXPECT_EQ(0u, notGrey) << "pixels other than 0xFF808080";
        } else {
            EXPECT_EQ(D3DXERR_INVALIDDATA, hr);
            EXPECT_TRUE(image.pixels.empty());
        }
    }
}

}  // namespace
