// Writers of the JPEG and BMP fixtures used by the tests and fuzz seeds.
// JPEGs go through libjpeg's compressor; BMP bytes are laid out by hand so a
// test can lie in any header field.
#include "tests/support/image_fixtures.h"

#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace {

// A fixture that cannot be written is a broken test, not a case to handle.
[[noreturn]] void OnCompressError(j_common_ptr cinfo) {
    char message[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, message);
    std::fprintf(stderr, "fixture JPEG compression failed: %s\n", message);
    std::abort();
}

// One compression into memory: libjpeg's defaults for the input's colour
// space, which the caller adjusts through info before Start.
class MemoryCompressor {
public:
    MemoryCompressor(int width, int height, J_COLOR_SPACE space, int components) {
        // The error manager must be in place before jpeg_create_compress, which can already report
        // errors through it.
        info.err = jpeg_std_error(&errors_);
        errors_.error_exit = OnCompressError;
        jpeg_create_compress(&info);
        // With a null buffer_ libjpeg allocates the memory itself and grows it as needed; the
        // destructor has to free it.
        jpeg_mem_dest(&info, &buffer_, &size_);
        info.image_width = static_cast<JDIMENSION>(width);
        info.image_height = static_cast<JDIMENSION>(height);
        info.in_color_space = space;
        info.input_components = components;
        // The defaults depend on in_color_space, so the input fields are set before this call and
        // adjustments come after it.
        jpeg_set_defaults(&info);
    }
    ~MemoryCompressor() {
        jpeg_destroy_compress(&info);
        std::free(buffer_);
    }
    // info points at errors_ and libjpeg at buffer_ and size_, so a copy would refer to the
    // members of another object.
    MemoryCompressor(const MemoryCompressor&) = delete;
    MemoryCompressor& operator=(const MemoryCompressor&) = delete;

    void Start() { jpeg_start_compress(&info, TRUE); }
    void WriteRow(uint8_t* samples) {
        JSAMPROW rows[1] = {samples};
        jpeg_write_scanlines(&info, rows, 1);
    }
    Bytes Finish() {
        // The buffer's final address and size are only settled by this call, so the bytes are
        // copied out after it.
        jpeg_finish_compress(&info);
        return Bytes(buffer_, buffer_ + size_);
    }

    jpeg_compress_struct info = {};

private:
    jpeg_error_mgr errors_ = {};
    unsigned char* buffer_ = nullptr;
    unsigned long size_ = 0;
};

}  // namespace

// The order of the settings matters: the colour space comes first because setting it resets the
// components' sampling factors and the Adobe marker flag, and the progressive script is built from
// the components it leaves. Pixels are then asked for row by row from the top.
Bytes MakeJpeg(int width, int height, JpegColor color, bool progressive,
               const std::function<std::vector<uint8_t>(int x, int y)>& pixel) {
    J_COLOR_SPACE space = JCS_RGB;
    int components = 3;
    switch (color) {
    case JpegColor::Grey:
        space = JCS_GRAYSCALE;
        components = 1;
        break;
    case JpegColor::YCbCr:
    // Both take RGB input. libjpeg's default for that is to store YCbCr, so only Rgb needs its
    // colour space set below.
    case JpegColor::Rgb:
        break;
    case JpegColor::CmykAdobe:
    case JpegColor::CmykPlain:
    case JpegColor::Ycck:
        // Ycck also takes CMYK samples; libjpeg converts them once the stored colour space is set
        // to YCCK.
        space = JCS_CMYK;
        components = 4;
        break;
    }
    MemoryCompressor compressor(width, height, space, components);
    jpeg_compress_struct& cinfo = compressor.info;
    if (color == JpegColor::Rgb) {
        jpeg_set_colorspace(&cinfo, JCS_RGB);
    } else if (color == JpegColor::Ycck) {
        jpeg_set_colorspace(&cinfo, JCS_YCCK);
    }
    if (color == JpegColor::CmykPlain) {
        // libjpeg turns the Adobe marker on for CMYK by default, so the plain kind has to switch
        // it off.
        cinfo.write_Adobe_marker = FALSE;
    }
    jpeg_set_quality(&cinfo, 100, TRUE);
    for (int c = 0; c < cinfo.num_components; ++c) {
        // The default halves the chroma of YCbCr by giving luma a factor of 2; with 1 everywhere
        // each component keeps full resolution.
        cinfo.comp_info[c].h_samp_factor = 1;
        cinfo.comp_info[c].v_samp_factor = 1;
    }
    if (progressive) {
        jpeg_simple_progression(&cinfo);
    }
    compressor.Start();
    std::vector<uint8_t> row(static_cast<size_t>(width) * components);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::vector<uint8_t> samples = pixel(x, y);
            for (int c = 0; c < components; ++c) {
                // at() throws when pixel returns too few samples; extra ones are ignored.
                row[static_cast<size_t>(x) * components + c] = samples.at(c);
            }
        }
        compressor.WriteRow(row.data());
    }
    return compressor.Finish();
}

// Builds the scan script first, then compresses a small gradient with it. With 12 scans, band 0
// takes Al 10 down to 0 and band 1 gets only its first scan. The 64 bands hold 64 * 11 = 704
// scans, the most the script can reach.
Bytes MakeJpegWithScans(int scans) {
    // libjpeg's compressor allows point transforms up to 10 for 8-bit samples:
    // a first scan with Al 10, then refinements down to Al 0, 11 scans a band.
    const int kMaxAl = 10;
    std::vector<jpeg_scan_info> script;
    for (int band = 0; band < 64 && static_cast<int>(script.size()) < scans; ++band) {
        for (int al = kMaxAl; al >= 0 && static_cast<int>(script.size()) < scans; --al) {
            jpeg_scan_info scan = {};
            scan.comps_in_scan = 1;
            scan.component_index[0] = 0;
            scan.Ss = band;
            scan.Se = band;
            // A band's first scan has Ah 0; each refinement names the previous scan's Al, so Al 9
            // goes with Ah 10.
            scan.Ah = al == kMaxAl ? 0 : al + 1;
            scan.Al = al;
            script.push_back(scan);
        }
    }
    MemoryCompressor compressor(8, 8, JCS_GRAYSCALE, 1);
    // libjpeg keeps only this pointer, so script must outlive the compression and must not grow
    // from here on.
    compressor.info.scan_info = script.data();
    compressor.info.num_scans = static_cast<int>(script.size());
    compressor.Start();
    for (int y = 0; y < 8; ++y) {
        uint8_t row[8];
        for (int x = 0; x < 8; ++x) {
            // The cast wraps values past 255: at (7, 7) the sum 336 becomes 80.
            row[x] = static_cast<uint8_t>(x * 31 + y * 17);
        }
        compressor.WriteRow(row);
    }
    return compressor.Finish();
}

// Lowest byte first whatever the host's byte order: 310 (0x136) becomes 36 01 00 00. The four
// bytes must already exist, as nothing here grows the vector.
void PutLe32(Bytes* bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        (*bytes)[at + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

void PutLe16(Bytes* bytes, size_t at, uint16_t value) {
    (*bytes)[at] = static_cast<uint8_t>(value);
    (*bytes)[at + 1] = static_cast<uint8_t>(value >> 8);
}

Bytes MakeBmp(int width, int height, const BmpOptions& options, const std::function<uint32_t(int x, int y)>& value) {
    const int bits = options.bitsPerPixel;
    const size_t infoSize = options.coreHeader ? 12 : 40;
    const size_t paletteEntry = options.coreHeader ? 3 : 4;
    // Rows are padded to a multiple of 4 bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 =
    // 3 words, so 12 bytes for 9 of pixels.
    const size_t stride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
    // The file header's 14 bytes, the info header and the palette come before the pixels: 14 + 40
    // = 54 without a palette, 14 + 40 + 16 * 4 = 118 with 16 colours.
    const size_t pixelOffset = 14 + infoSize + options.palette.size() * paletteEntry;
    // Zero-filled, which the row padding, the header fields left unset and the OR of packed pixels
    // below rely on.
    Bytes bmp(pixelOffset + stride * height, 0);
    bmp[0] = 'B';
    bmp[1] = 'M';
    PutLe32(&bmp, 2, static_cast<uint32_t>(bmp.size()));
    PutLe32(&bmp, kBmpPixelOffsetAt, static_cast<uint32_t>(pixelOffset));
    PutLe32(&bmp, kBmpInfoSizeAt, static_cast<uint32_t>(infoSize));
    if (options.coreHeader) {
        PutLe16(&bmp, 18, static_cast<uint16_t>(width));
        PutLe16(&bmp, 20, static_cast<uint16_t>(height));
        PutLe16(&bmp, 22, 1);
        PutLe16(&bmp, 24, static_cast<uint16_t>(bits));
    } else {
        PutLe32(&bmp, kBmpWidthAt, static_cast<uint32_t>(width));
        // A negative height wraps to its two's complement, so -4 is stored as FC FF FF FF.
        PutLe32(&bmp, kBmpHeightAt, static_cast<uint32_t>(options.topDown ? -height : height));
        PutLe16(&bmp, 26, 1);
        PutLe16(&bmp, kBmpBitCountAt, static_cast<uint16_t>(bits));
        PutLe32(&bmp, 34, static_cast<uint32_t>(stride * height));
        PutLe32(&bmp, kBmpColorsUsedAt, static_cast<uint32_t>(options.palette.size()));
    }
    size_t at = 14 + infoSize;
    for (uint32_t colour : options.palette) {
        // Stored blue, green, red. The fourth byte of a 4-byte entry stays 0, and the core
        // header's 3-byte entries have none.
        bmp[at] = static_cast<uint8_t>(colour);
        bmp[at + 1] = static_cast<uint8_t>(colour >> 8);
        bmp[at + 2] = static_cast<uint8_t>(colour >> 16);
        at += paletteEntry;
    }
    for (int y = 0; y < height; ++y) {
        // Bottom-up files start with the last row: with height 4, y 0 goes to stored row 3.
        const int storedRow = options.topDown ? y : height - 1 - y;
        uint8_t* row = bmp.data() + pixelOffset + stride * storedRow;
        for (int x = 0; x < width; ++x) {
            const uint32_t v = value(x, y);
            if (bits < 8) {
                const int perByte = 8 / bits;
                // The leftmost pixel takes the highest bits: at 4 bits, x 0 shifts by 4 and x 1 by
                // 0. The mask below keeps an oversized index from spilling into its neighbour.
                const int shift = 8 - bits * (x % perByte + 1);
                row[x / perByte] |= static_cast<uint8_t>((v & ((1u << bits) - 1)) << shift);
            } else {
                const size_t bytesPerPixel = bits / 8;
                for (size_t i = 0; i < bytesPerPixel; ++i) {
                    row[x * bytesPerPixel + i] = static_cast<uint8_t>(v >> (8 * i));
                }
            }
        }
    }
    return bmp;
}

Bytes SolidBmp(int width, int height, uint32_t rgb) {
    return MakeBmp(width, height, BmpOptions(), [rgb](int, int) { return rgb; });
}

size_t FindJpegFrameHeader(const Bytes& jpeg) {
    // Starts past the two-byte SOI marker, so a real match is at least 2 and 0 is free to mean
    // none.
    for (size_t i = 2; i + 1 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] >= 0xC0 && jpeg[i + 1] <= 0xC2) {
            return i;
        }
    }
    return 0;
}
