// Writers of the JPEG and BMP fixtures used by the D3DX tests and fuzz seeds.
// JPEGs go through libjpeg's compressor; BMP bytes are laid out by hand so a
// test can lie in any header field.
#include "tests/unit/d3dx_fixtures.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <jpeglib.h>

namespace {

// A fixture that cannot be written is a broken test, not a case to handle.
[[noreturn]] void OnCompressError(j_common_ptr cinfo) {
    char message[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, message);
    std::fprintf(stderr, "fixture JPEG compression failed: %s\n", message);
    // libjpeg requires error_exit not to return to its caller, and ending the process meets that.
    std::abort();
}

}  // namespace

// Compresses in memory, asking pixel for the samples of each position row by row from the top. The
// callback must return at least 1 sample for grey, 3 for YCbCr and Rgb and 4 for the CMYK kinds; a
// shorter vector makes at() throw, and extra samples are ignored.
Bytes MakeJpeg(int width, int height, JpegColor color, bool progressive,
               const std::function<std::vector<uint8_t>(int x, int y)>& pixel) {
    jpeg_compress_struct cinfo = {};
    jpeg_error_mgr errors = {};
    cinfo.err = jpeg_std_error(&errors);
    // jpeg_std_error fills in every handler, so the replacement has to follow it. Both come before
    // jpeg_create_compress, which can already report an error.
    errors.error_exit = OnCompressError;
    jpeg_create_compress(&cinfo);
    // A null buffer of size 0 makes jpeg_mem_dest allocate its own memory and enlarge it as
    // needed. It belongs to this function, which releases it with free after copying the bytes.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    switch (color) {
    case JpegColor::Grey:
        cinfo.in_color_space = JCS_GRAYSCALE;
        cinfo.input_components = 1;
        break;
    // Both kinds take RGB samples from the callback. They differ in what is stored in the file,
    // which is chosen after the defaults are set.
    case JpegColor::YCbCr:
    case JpegColor::Rgb:
        cinfo.in_color_space = JCS_RGB;
        cinfo.input_components = 3;
        break;
    case JpegColor::CmykAdobe:
    case JpegColor::CmykPlain:
    case JpegColor::Ycck:
        cinfo.in_color_space = JCS_CMYK;
        cinfo.input_components = 4;
        break;
    }
    // The defaults depend on in_color_space, so that must be set first. They also pick the stored
    // colour space, YCbCr for RGB input and CMYK for CMYK input, so the exceptions below have to
    // come afterwards.
    jpeg_set_defaults(&cinfo);
    if (color == JpegColor::Rgb) {
        jpeg_set_colorspace(&cinfo, JCS_RGB);
    } else if (color == JpegColor::Ycck) {
        jpeg_set_colorspace(&cinfo, JCS_YCCK);
    }
    // The defaults switch the Adobe marker on for CMYK, so it can only be turned off after them.
    // The two CMYK kinds differ in this marker alone.
    if (color == JpegColor::CmykPlain) {
        cinfo.write_Adobe_marker = FALSE;
    }
    // Quality 100 brings every quantiser step down to 1, which keeps the decoded samples close to
    // the ones supplied.
    jpeg_set_quality(&cinfo, 100, TRUE);
    // The defaults store chroma at half resolution for YCbCr, which would blend neighbouring
    // pixels. Factors of 1 keep every component at full size.
    for (int c = 0; c < cinfo.num_components; ++c) {
        cinfo.comp_info[c].h_samp_factor = 1;
        cinfo.comp_info[c].v_samp_factor = 1;
    }
    // The scan script is built from the component count and the stored colour space, so it must
    // come after both are settled.
    if (progressive) {
        jpeg_simple_progression(&cinfo);
    }
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<uint8_t> row(static_cast<size_t>(width) * cinfo.input_components);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::vector<uint8_t> samples = pixel(x, y);
            for (int c = 0; c < cinfo.input_components; ++c) {
                row[static_cast<size_t>(x) * cinfo.input_components + c] = samples.at(c);
            }
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    // Finishing the compression flushes the last bytes and sets the final buffer and size, so the
    // copy can't be made any earlier.
    Bytes jpeg(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return jpeg;
}

// Makes a progressive grey JPEG of side x side pixels with the given number of scans, up to 64
// bands * 11 = 704. For 13 scans, band 0 gets Al 10 down to 0 and band 1 gets Al 10 and 9.
Bytes MakeJpegWithScans(int scans, int side) {
    // libjpeg's compressor allows point transforms up to 10 for 8-bit samples:
    // a first scan with Al 10, then refinements down to Al 0, 11 scans a band.
    const int kMaxAl = 10;
    std::vector<jpeg_scan_info> script;
    // Band 0 is the DC coefficient and has to come first, since libjpeg rejects a script that
    // sends AC data before any DC scan of the component.
    for (int band = 0; band < 64 && static_cast<int>(script.size()) < scans; ++band) {
        for (int al = kMaxAl; al >= 0 && static_cast<int>(script.size()) < scans; --al) {
            jpeg_scan_info scan = {};
            scan.comps_in_scan = 1;
            scan.component_index[0] = 0;
            scan.Ss = band;
            scan.Se = band;
            // Ah 0 marks the first pass over a band. A refinement must name the Al of the pass
            // before it, so Al 9 goes with Ah 10.
            scan.Ah = al == kMaxAl ? 0 : al + 1;
            scan.Al = al;
            script.push_back(scan);
        }
    }
    jpeg_compress_struct cinfo = {};
    jpeg_error_mgr errors = {};
    cinfo.err = jpeg_std_error(&errors);
    errors.error_exit = OnCompressError;
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(side);
    cinfo.image_height = static_cast<JDIMENSION>(side);
    cinfo.in_color_space = JCS_GRAYSCALE;
    cinfo.input_components = 1;
    jpeg_set_defaults(&cinfo);
    // The script is set after jpeg_set_defaults, which clears it. libjpeg keeps the pointer and
    // does not copy the entries, so the vector must live until the compression is finished.
    cinfo.scan_info = script.data();
    cinfo.num_scans = static_cast<int>(script.size());
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<uint8_t> row(static_cast<size_t>(side));
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            // The cast wraps modulo 256, so x = 9, y = 0 gives 279 - 256 = 23. The sloping,
            // wrapping pattern gives the blocks detail beyond their mean.
            row[static_cast<size_t>(x)] = static_cast<uint8_t>(x * 31 + y * 17);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    Bytes jpeg(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return jpeg;
}

// Overwrites four bytes, lowest first, so 0x12345678 is stored as 78 56 34 12. The vector is not
// enlarged: at + 3 must already be inside it.
void PutLe32(Bytes* bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        (*bytes)[at + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

void PutLe16(Bytes* bytes, size_t at, uint16_t value) {
    (*bytes)[at] = static_cast<uint8_t>(value);
    (*bytes)[at + 1] = static_cast<uint8_t>(value >> 8);
}

// The callback gets y counted from the top of the picture whichever way the rows are stored. Only
// the low bitsPerPixel bits of its result are used, and from 8 bits up they are stored lowest byte
// first.
Bytes MakeBmp(int width, int height, const BmpOptions& options, const std::function<uint32_t(int x, int y)>& value) {
    const int bits = options.bitsPerPixel;
    const size_t infoSize = options.coreHeader ? 12 : 40;
    const size_t paletteEntry = options.coreHeader ? 3 : 4;
    // Rows are padded to a multiple of 4 bytes. At 24 bits a width of 5 needs 15 bytes, and (120 +
    // 31) / 32 * 4 gives 16.
    const size_t stride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
    const size_t pixelOffset = 14 + infoSize + options.palette.size() * paletteEntry;
    // The zero fill matters: header fields not written below, the fourth byte of a palette entry
    // and the row padding stay 0, and pixels under 8 bits are merged in with OR.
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
        // A negative height tells readers that the first stored row is the top one. A height of 2
        // is then written as 0xFFFFFFFE.
        PutLe32(&bmp, kBmpHeightAt, static_cast<uint32_t>(options.topDown ? -height : height));
        PutLe16(&bmp, 26, 1);
        PutLe16(&bmp, kBmpBitCountAt, static_cast<uint16_t>(bits));
        PutLe32(&bmp, 34, static_cast<uint32_t>(stride * height));
        PutLe32(&bmp, kBmpColorsUsedAt, static_cast<uint32_t>(options.palette.size()));
    }
    size_t at = 14 + infoSize;
    // Palette colours carry red in bits 16 to 23 and blue in the lowest byte, so writing from the
    // low byte up gives the blue, green, red order of the format.
    for (uint32_t colour : options.palette) {
        bmp[at] = static_cast<uint8_t>(colour);
        bmp[at + 1] = static_cast<uint8_t>(colour >> 8);
        bmp[at + 2] = static_cast<uint8_t>(colour >> 16);
        at += paletteEntry;
    }
    for (int y = 0; y < height; ++y) {
        // Bottom-up files store the last picture row first: with a height of 3, y = 0 goes to
        // stored row 2.
        const int storedRow = options.topDown ? y : height - 1 - y;
        uint8_t* row = bmp.data() + pixelOffset + stride * storedRow;
        for (int x = 0; x < width; ++x) {
            const uint32_t v = value(x, y);
            if (bits < 8) {
                const int perByte = 8 / bits;
                // The leftmost pixel takes the highest bits of its byte. At 4 bits x = 0 is
                // shifted by 4 and x = 1 by 0; at 1 bit x = 0 is shifted by 7.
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

// Returns the offset of the 0xFF byte that starts the first SOF0, SOF1 or SOF2 marker. The search
// begins after the two-byte start marker, so 0 can't be a match and means that none was found.
size_t FindJpegFrameHeader(const Bytes& jpeg) {
    for (size_t i = 2; i + 1 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] >= 0xC0 && jpeg[i + 1] <= 0xC2) {
            return i;
        }
    }
    return 0;
}

TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/korvalen-d3dx-XXXXXX";
    // mkdtemp replaces the X characters in place, so it needs a writable, null-terminated copy of
    // the pattern.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) {
        std::perror("mkdtemp");
        std::abort();
    }
    path = name.data();
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The error_code overload reports failure without throwing, which a destructor must not do; a
    // directory that can't be removed is left behind.
    std::filesystem::remove_all(path, ignored);
}

std::string TempDir::Path(const std::string& name) const {
    return path + "/" + name;
}

std::string TempDir::Write(const std::string& name, const Bytes& bytes) const {
    const std::string full = Path(name);
    std::ofstream out(full, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open leaves the stream in a failed state as well, so this one check covers the open
    // and the write.
    if (!out) {
        std::fprintf(stderr, "cannot write fixture %s\n", full.c_str());
        std::abort();
    }
    return full;
}
