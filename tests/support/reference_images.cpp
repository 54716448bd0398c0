// The reference readers: libjpeg's decoder with its errors turned into a
// return value, and SDL's BMP loader converted to RGB rows.
#include "tests/support/reference_images.h"

#include <SDL.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

namespace {

// Decodes whole JPEG and BMP files into the same top-down RGB rows, so that Mean and At work alike
// on either. Both loaders clear the image first and fill it only once the library has opened the
// file. libjpeg reports fatal errors by calling OnJpegError, which jumps back into DecodeJpegFile
// for its clean-up, while SDL reports them as null surfaces.
struct JpegError {
    // Must stay the first member: info->err points here, and OnJpegError casts that pointer back
    // to the whole JpegError.
    jpeg_error_mgr manager;
    jmp_buf escape;
};

void OnJpegError(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->escape, 1); }

}  // namespace

// Bounds are cut to whole pixels: on a width of 10, 0.25 to 0.75 covers x 2 to 6. An area without
// pixels gives black. The fractions must lie within 0 to 1, as At checks no range.
Rgb RgbImage::Mean(float u0, float u1, float v0, float v1) const {
    long r = 0, g = 0, b = 0, n = 0;
    for (int y = int(v0 * height); y < int(v1 * height); ++y)
        for (int x = int(u0 * width); x < int(u1 * width); ++x, ++n) {
            const Rgb t = At(x, y);
            r += t.r;
            g += t.g;
            b += t.b;
        }
    return n ? Rgb{int(r / n), int(g / n), int(b / n)} : Rgb{};
}

bool DecodeJpegFile(const std::string& path, RgbImage* image) {
    *image = RgbImage();
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    jpeg_decompress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = OnJpegError;
    // Set before the first libjpeg call that can fail, since error_exit must not return to
    // libjpeg.
    if (setjmp(error.escape)) {
        jpeg_destroy_decompress(&info);
        std::fclose(file);
        *image = RgbImage();
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    // After jpeg_read_header, which chooses a default output space, and before
    // jpeg_start_decompress, which fixes it.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    image->width = int(info.output_width);
    image->height = int(info.output_height);
    image->rgb.resize(size_t(image->width) * image->height * 3);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = &image->rgb[size_t(info.output_scanline) * image->width * 3];
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    return true;
}

bool LoadBmpFile(const std::string& path, RgbImage* image) {
    *image = RgbImage();
    SDL_Surface* loaded = SDL_LoadBMP(path.c_str());
    if (!loaded) return false;
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
    SDL_FreeSurface(loaded);
    if (!rgb) return false;
    image->width = rgb->w;
    image->height = rgb->h;
    image->rgb.resize(size_t(rgb->w) * rgb->h * 3);
    // Row by row because the surface's pitch may include padding that image->rgb does not have.
    for (int y = 0; y < rgb->h; ++y)
        std::memcpy(&image->rgb[size_t(y) * rgb->w * 3], static_cast<const uint8_t*>(rgb->pixels) + y * rgb->pitch,
                    size_t(rgb->w) * 3);
    SDL_FreeSurface(rgb);
    return true;
}
