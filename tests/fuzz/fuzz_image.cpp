// libFuzzer entry for the image decoders: any bytes through DecodeImage and,
// when they decode, on through the colour key and the whole mip chain. Checks
// the decoder's promises about its result as well as crashes and leaks.
#include <cstdlib>

#include "platform/d3dx/d3dx_private.h"
#include "platform/d3dx8.h"

namespace {

// Smaller than the program's limit so each input stays cheap; the limit checks
// are the same code at any size.
constexpr UINT kFuzzMaxSide = 1024;
// Images up to this many pixels also go through the key and the mip chain.
constexpr size_t kMaxFilteredPixels = 128 * 128;

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Image image;
    const HRESULT hr = DecodeImage(data, size, kFuzzMaxSide, &image);
    if (FAILED(hr)) {
        Require(hr == D3DXERR_INVALIDDATA || hr == E_OUTOFMEMORY);
        Require(image.width == 0 && image.height == 0 && image.pixels.empty());
        return 0;
    }
    Require(image.width >= 1 && image.width <= kFuzzMaxSide);
    Require(image.height >= 1 && image.height <= kFuzzMaxSide);
    Require(image.pixels.size() == static_cast<size_t>(image.width) * image.height);
    if (image.pixels.size() > kMaxFilteredPixels) {
        return 0;
    }
    ApplyColorKey(&image, 0xFF000000);
    const UINT levels = MipLevelCount(image.width, image.height);
    for (UINT level = 1; level < levels; ++level) {
        Image below;
        NextMipLevel(image, &below);
        Require(below.width == (image.width > 1 ? image.width / 2 : 1));
        Require(below.height == (image.height > 1 ? image.height / 2 : 1));
        Require(below.pixels.size() == static_cast<size_t>(below.width) * below.height);
        image = below;
    }
    Require(image.width == 1 && image.height == 1);
    return 0;
}
