// JPEG and BMP decoding on Windows through the system's Windows Imaging
// Component, from memory, converted to 32-bit BGRA (ARGB words). A JPEG is
// walked first (jpeg_markers.cpp) and refused where the libjpeg build would
// refuse it: cut short, too large, too many scans; sizes are checked before
// any pixels exist.
#include <cstring>
#include <new>

#include "platform/d3dx/d3dx_private.h"
#include "platform/d3dx8.h"

#include <objbase.h>
#include <wincodec.h>

namespace {

// Releases a COM pointer when it goes out of scope.
template <typename T>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ~ComPtr() {
        if (pointer) pointer->Release();
    }
    T** Out() { return &pointer; }
    T* operator->() const { return pointer; }
    T* Get() const { return pointer; }

private:
    T* pointer = nullptr;
};

// COM for the calling thread during one decode; a thread already in another
// apartment model keeps it (RPC_E_CHANGED_MODE) and WIC still works there.
class ComScope {
public:
    ComScope() : result(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;
    ~ComScope() {
        if (SUCCEEDED(result)) CoUninitialize();
    }
    bool Usable() const { return SUCCEEDED(result) || result == RPC_E_CHANGED_MODE; }

private:
    HRESULT result;
};

HRESULT DecodeWic(const uint8_t* data, size_t size, UINT maxSide, const GUID& container, Image* image) {
    *image = Image();
    if (data == nullptr || size < 2 || size > kMaxImageFileBytes) {
        return D3DXERR_INVALIDDATA;
    }
    ComScope com;
    if (!com.Usable()) {
        return E_FAIL;
    }
    ComPtr<IWICImagingFactory> factory;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                reinterpret_cast<void**>(factory.Out())))) {
        return E_FAIL;
    }
    ComPtr<IWICStream> stream;
    if (FAILED(factory->CreateStream(stream.Out())) ||
        FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(data), static_cast<DWORD>(size)))) {
        return E_OUTOFMEMORY;
    }
    // The container the first bytes named, whatever the system would guess.
    ComPtr<IWICBitmapDecoder> decoder;
    ComPtr<IWICBitmapFrameDecode> frame;
    if (FAILED(factory->CreateDecoder(container, nullptr, decoder.Out())) ||
        FAILED(decoder->Initialize(stream.Get(), WICDecodeMetadataCacheOnDemand)) ||
        FAILED(decoder->GetFrame(0, frame.Out()))) {
        return D3DXERR_INVALIDDATA;
    }
    UINT width = 0, height = 0;
    if (FAILED(frame->GetSize(&width, &height)) || FAILED(CheckImageSize(width, height, maxSide))) {
        return D3DXERR_INVALIDDATA;
    }
    ComPtr<IWICFormatConverter> converter;
    if (FAILED(factory->CreateFormatConverter(converter.Out())) ||
        FAILED(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                     WICBitmapPaletteTypeCustom))) {
        return D3DXERR_INVALIDDATA;
    }
    // CheckImageSize keeps width * height * 4 far below 2^32, as CopyPixels' UINT sizes need.
    try {
        image->pixels.resize(static_cast<size_t>(width) * height);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    const UINT stride = width * 4;
    if (FAILED(
            converter->CopyPixels(nullptr, stride, stride * height, reinterpret_cast<BYTE*>(image->pixels.data())))) {
        *image = Image();
        return D3DXERR_INVALIDDATA;
    }
    // 32bppBGRA is B, G, R, A in memory: on x86 each pixel one ARGB word already.
    image->width = width;
    image->height = height;
    return S_OK;
}

}  // namespace

HRESULT DecodeJpeg(const uint8_t* data, size_t size, UINT maxSide, Image* image) {
    *image = Image();
    // What the libjpeg build refuses, refused before WIC sees it: a file cut
    // short, a frame of no usable size, and more scans than the bound allows
    // (WIC would take minutes over a crafted progressive file, deaf meanwhile).
    const JpegMarkers markers = WalkJpegMarkers(data, size);
    if (!markers.reachesEnd || FAILED(CheckImageSize(markers.width, markers.height, maxSide)) ||
        !JpegScansAffordable(markers.scans, markers.width, markers.height)) {
        return D3DXERR_INVALIDDATA;
    }
    return DecodeWic(data, size, maxSide, GUID_ContainerFormatJpeg, image);
}

HRESULT DecodeBmp(const uint8_t* data, size_t size, UINT maxSide, Image* image) {
    return DecodeWic(data, size, maxSide, GUID_ContainerFormatBmp, image);
}
