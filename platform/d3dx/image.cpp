// Recognising an image by its content, the size limits every decoder applies,
// and the colour key. The decoders themselves are image_jpeg.cpp and image_bmp.cpp.
#include "platform/d3dx/d3dx_private.h"
#include "platform/d3dx8.h"

HRESULT CheckImageSize(uint64_t width, uint64_t height, UINT maxSide) {
    if (width == 0 || height == 0 || width > maxSide || height > maxSide || maxSide > kMaxImageSide) {
        return D3DXERR_INVALIDDATA;
    }
    return S_OK;
}

HRESULT DecodeImage(const uint8_t* data, size_t size, UINT maxSide, Image* image) {
    *image = Image();
    if (data == nullptr || size < 2) {
        return D3DXERR_INVALIDDATA;
    }
    // JPEG starts with its SOI marker, BMP with its "BM" signature.
    if (data[0] == 0xFF && data[1] == 0xD8) {
        return DecodeJpeg(data, size, maxSide, image);
    }
    if (data[0] == 'B' && data[1] == 'M') {
        return DecodeBmp(data, size, maxSide, image);
    }
    return D3DXERR_INVALIDDATA;
}

void ApplyColorKey(Image* image, D3DCOLOR key) {
    if (key == 0) {
        return;
    }
    for (D3DCOLOR& pixel : image->pixels) {
        if (pixel == key) {
            pixel = 0x00000000;
        }
    }
}
