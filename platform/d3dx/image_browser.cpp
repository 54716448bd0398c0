// JPEG and BMP decoding through the browser's own image decoders: the bytes
// become a Blob, createImageBitmap decodes them without colour management or
// premultiplication, and a 2D canvas hands back the pixels. What follows the
// decoding (size limits, mip chain, colour key, texture) stays in platform/d3dx.
#include <emscripten.h>

#include <cstdlib>
#include <new>

#include "platform/d3dx/d3dx_private.h"
#include "platform/d3dx8.h"

namespace {

// 1 with *pixels (malloc'd RGBA rows, top-down) and the size; 0 when the
// browser cannot decode the bytes or the image is larger than maxSide; -1 when
// memory runs out.
// clang-format off
EM_ASYNC_JS(int, BrowserDecode, (const uint8_t* data, int size, const char* mime, int maxSide, int* width,
                                 int* height, uint8_t** pixels), {
    var bytes = HEAPU8.slice(data, data + size);
    var bitmap;
    try {
        bitmap = await createImageBitmap(new Blob([bytes], {type: UTF8ToString(mime)}),
                                         {colorSpaceConversion: 'none', premultiplyAlpha: 'none'});
    } catch (e) {
        return 0;
    }
    var w = bitmap.width, h = bitmap.height;
    if (w < 1 || h < 1 || w > maxSide || h > maxSide) {
        bitmap.close();
        return 0;
    }
    var canvas = new OffscreenCanvas(w, h);
    var context = canvas.getContext('2d', {'willReadFrequently': true});
    context.drawImage(bitmap, 0, 0);
    bitmap.close();
    var rgba = context.getImageData(0, 0, w, h).data;
    var target = _malloc(rgba.length);
    if (!target) return -1;
    HEAPU8.set(rgba, target);
    HEAP32[width >> 2] = w;
    HEAP32[height >> 2] = h;
    HEAPU32[pixels >> 2] = target;
    return 1;
});
// clang-format on

HRESULT Decode(const uint8_t* data, size_t size, const char* mime, UINT maxSide, Image* image) {
    *image = Image();
    if (!data || size == 0 || size > kMaxImageFileBytes || maxSide > kMaxImageSide) return D3DXERR_INVALIDDATA;
    int width = 0, height = 0;
    uint8_t* rgba = nullptr;
    const int result =
        BrowserDecode(data, static_cast<int>(size), mime, static_cast<int>(maxSide), &width, &height, &rgba);
    if (result < 0) return E_OUTOFMEMORY;
    if (result == 0 || FAILED(CheckImageSize(static_cast<uint64_t>(width), static_cast<uint64_t>(height), maxSide))) {
        std::free(rgba);
        return D3DXERR_INVALIDDATA;
    }
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    try {
        image->pixels.resize(count);
    } catch (const std::bad_alloc&) {
        std::free(rgba);
        return E_OUTOFMEMORY;
    }
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = rgba + 4 * i;
        image->pixels[i] = D3DCOLOR_ARGB(p[3], p[0], p[1], p[2]);
    }
    std::free(rgba);
    image->width = static_cast<UINT>(width);
    image->height = static_cast<UINT>(height);
    return S_OK;
}

}  // namespace

HRESULT DecodeJpeg(const uint8_t* data, size_t size, UINT maxSide, Image* image) {
    return Decode(data, size, "image/jpeg", maxSide, image);
}

HRESULT DecodeBmp(const uint8_t* data, size_t size, UINT maxSide, Image* image) {
    return Decode(data, size, "image/bmp", maxSide, image);
}
