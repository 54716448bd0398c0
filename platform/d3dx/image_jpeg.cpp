// JPEG decoding through libjpeg-turbo: baseline and progressive; greyscale,
// YCbCr, RGB, CMYK and YCCK colour. Any libjpeg error or warning fails the
// decode: a damaged file is refused rather than shown with grey patches.
#include <cstdio>
#include <csetjmp>
#include <new>

#include <jpeglib.h>

#include "platform/d3dx/d3dx_private.h"
#include "platform/d3dx8.h"

namespace {

struct JpegErrorManager {
    jpeg_error_mgr pub;  // first, so a j_common_ptr's err points at the whole record
    jmp_buf jump;
};

// libjpeg's default error_exit calls exit(); we jump back to the decode instead.
[[noreturn]] void OnJpegError(j_common_ptr cinfo) { longjmp(reinterpret_cast<JpegErrorManager*>(cinfo->err)->jump, 1); }

// Level -1 is a warning about corrupt or truncated data (libjpeg then fills in
// made-up pixels); trace levels >= 0 are ignored.
void OnJpegMessage(j_common_ptr cinfo, int level) {
    if (level < 0) {
        OnJpegError(cinfo);
    }
}

// Called as libjpeg reads the scans: it stops at the first scan past the bound.
void OnJpegProgress(j_common_ptr cinfo) {
    j_decompress_ptr dinfo = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (dinfo->input_scan_number < 0 || !JpegScansAffordable(static_cast<uint64_t>(dinfo->input_scan_number),
                                                             dinfo->image_width, dinfo->image_height)) {
        OnJpegError(cinfo);
    }
}

bool AllocatePixels(Image* image, UINT width, UINT height) noexcept {
    try {
        image->pixels.assign(static_cast<size_t>(width) * height, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    image->width = width;
    image->height = height;
    return true;
}

// Adobe applications store CMYK inverted (0 = full ink) and mark the file with
// their APP14 segment; other writers store plain ink amounts.
D3DCOLOR CmykToArgb(const JSAMPLE* p, bool inverted) {
    unsigned c = p[0], m = p[1], y = p[2], k = p[3];
    if (!inverted) {
        c = 255 - c;
        m = 255 - m;
        y = 255 - y;
        k = 255 - k;
    }
    // Now each value is the fraction of light let through: 255 = no ink.
    unsigned r = (c * k + 127) / 255, g = (m * k + 127) / 255, b = (y * k + 127) / 255;
    return D3DCOLOR_ARGB(0xFF, r, g, b);
}

// The whole decompression in one frame that holds no object with a destructor,
// so a longjmp out of libjpeg skips nothing; every libjpeg allocation lives in
// cinfo's pools and goes with jpeg_destroy_decompress.
HRESULT Decompress(jpeg_decompress_struct* cinfo, JpegErrorManager* errors, const uint8_t* data, size_t size,
                   UINT maxSide, Image* image) {
    cinfo->err = jpeg_std_error(&errors->pub);
    errors->pub.error_exit = OnJpegError;
    errors->pub.emit_message = OnJpegMessage;
    jpeg_progress_mgr progress = {};
    progress.progress_monitor = OnJpegProgress;
    if (setjmp(errors->jump)) {
        jpeg_destroy_decompress(cinfo);
        return D3DXERR_INVALIDDATA;
    }
    jpeg_create_decompress(cinfo);
    cinfo->progress = &progress;
    jpeg_mem_src(cinfo, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(cinfo, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(cinfo);
        return D3DXERR_INVALIDDATA;
    }
    if (FAILED(CheckImageSize(cinfo->image_width, cinfo->image_height, maxSide))) {
        jpeg_destroy_decompress(cinfo);
        return D3DXERR_INVALIDDATA;
    }
    // Bounds libjpeg's own buffers: a progressive image keeps every coefficient
    // (2 bytes a sample, up to 4 full-size components, padded to whole MCUs).
    // Beyond the bound libjpeg fails for want of backing store, not allocating.
    const uint64_t paddedSide = static_cast<uint64_t>(maxSide) + 32;
    cinfo->mem->max_memory_to_use = static_cast<long>(paddedSide * paddedSide * 8 + (16u << 20));

    bool cmyk = false;
    switch (cinfo->jpeg_color_space) {
    case JCS_GRAYSCALE:
        cinfo->out_color_space = JCS_GRAYSCALE;
        break;
    case JCS_YCbCr:
    case JCS_RGB:
        cinfo->out_color_space = JCS_RGB;
        break;
    case JCS_CMYK:
    case JCS_YCCK:
        cinfo->out_color_space = JCS_CMYK;
        cmyk = true;
        break;
    default:
        jpeg_destroy_decompress(cinfo);
        return D3DXERR_INVALIDDATA;
    }
    const bool inverted = cinfo->saw_Adobe_marker != 0;

    jpeg_start_decompress(cinfo);
    const UINT width = cinfo->output_width, height = cinfo->output_height;
    const int components = cinfo->output_components;
    if (!AllocatePixels(image, width, height)) {
        jpeg_destroy_decompress(cinfo);
        return E_OUTOFMEMORY;
    }
    JSAMPARRAY row = (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE,
                                                 width * static_cast<JDIMENSION>(components), 1);
    while (cinfo->output_scanline < height) {
        D3DCOLOR* out = image->pixels.data() + static_cast<size_t>(cinfo->output_scanline) * width;
        if (jpeg_read_scanlines(cinfo, row, 1) != 1) {
            // Only a suspending source returns 0 lines; a memory source never
            // suspends, so this means the data ran out.
            jpeg_destroy_decompress(cinfo);
            return D3DXERR_INVALIDDATA;
        }
        const JSAMPLE* p = row[0];
        for (UINT x = 0; x < width; ++x, p += components) {
            if (cmyk) {
                out[x] = CmykToArgb(p, inverted);
            } else if (components == 1) {
                out[x] = D3DCOLOR_ARGB(0xFF, p[0], p[0], p[0]);
            } else {
                out[x] = D3DCOLOR_ARGB(0xFF, p[0], p[1], p[2]);
            }
        }
    }
    jpeg_finish_decompress(cinfo);
    jpeg_destroy_decompress(cinfo);
    return S_OK;
}

}  // namespace

HRESULT DecodeJpeg(const uint8_t* data, size_t size, UINT maxSide, Image* image) {
    *image = Image();
    if (data == nullptr || size < 2 || size > kMaxImageFileBytes) {
        return D3DXERR_INVALIDDATA;
    }
    // Zeroed so that jpeg_destroy_decompress is safe even if creation fails.
    jpeg_decompress_struct cinfo = {};
    JpegErrorManager errors = {};
    HRESULT hr = Decompress(&cinfo, &errors, data, size, maxSide, image);
    if (FAILED(hr)) {
        *image = Image();
    }
    return hr;
}
