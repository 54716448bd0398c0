// Generates platform/windows/icon101.ico, icon resource 101 of the Windows
// build, from the images tools/make_icon.cpp made (platform/win32/sdl/icon101.inc):
// a 32 x 32 and a 16 x 16 entry, 4 bits a pixel with their AND masks.
#include <cstdio>
#include <vector>

#include "platform/win32/sdl/icon101.inc"

namespace {

void Put16(std::vector<unsigned char>* out, unsigned value) {
    out->push_back(static_cast<unsigned char>(value));
    out->push_back(static_cast<unsigned char>(value >> 8));
}

void Put32(std::vector<unsigned char>* out, unsigned value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// One icon image: BITMAPINFOHEADER (height doubled for the mask), the
// palette as B, G, R, 0, then the colour rows and the mask rows, each bottom-up
// and padded to 4 bytes. The .inc rows are top-down without padding.
std::vector<unsigned char> IconImage(int size, const unsigned char* pixels, const unsigned char* mask) {
    std::vector<unsigned char> out;
    Put32(&out, 40);
    Put32(&out, size);
    Put32(&out, 2 * size);
    Put16(&out, 1);  // planes
    Put16(&out, 4);  // bits a pixel
    Put32(&out, 0);  // BI_RGB
    const int pixelRow = size / 2, pixelPitch = (pixelRow + 3) / 4 * 4;
    const int maskRow = size / 8, maskPitch = (maskRow + 3) / 4 * 4;
    Put32(&out, static_cast<unsigned>((pixelPitch + maskPitch) * size));
    Put32(&out, 0);
    Put32(&out, 0);
    Put32(&out, 16);  // colours used
    Put32(&out, 0);
    for (const unsigned char* c : kIcon101Palette) {
        out.push_back(c[2]);
        out.push_back(c[1]);
        out.push_back(c[0]);
        out.push_back(0);
    }
    for (int y = size - 1; y >= 0; --y) {
        out.insert(out.end(), pixels + y * pixelRow, pixels + (y + 1) * pixelRow);
        out.insert(out.end(), pixelPitch - pixelRow, 0);
    }
    for (int y = size - 1; y >= 0; --y) {
        out.insert(out.end(), mask + y * maskRow, mask + (y + 1) * maskRow);
        out.insert(out.end(), maskPitch - maskRow, 0);
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.ico\n", argv[0]);
        return 2;
    }
    const std::vector<unsigned char> images[2] = {IconImage(32, kIcon101Pixels32, kIcon101Mask32),
                                                  IconImage(16, kIcon101Pixels16, kIcon101Mask16)};
    std::vector<unsigned char> file;
    Put16(&file, 0);  // reserved
    Put16(&file, 1);  // an icon
    Put16(&file, 2);  // entries
    unsigned offset = 6 + 2 * 16;
    const int sizes[2] = {32, 16};
    for (int i = 0; i < 2; ++i) {
        file.push_back(static_cast<unsigned char>(sizes[i]));
        file.push_back(static_cast<unsigned char>(sizes[i]));
        file.push_back(16);  // colours
        file.push_back(0);
        Put16(&file, 1);  // planes
        Put16(&file, 4);  // bits a pixel
        Put32(&file, static_cast<unsigned>(images[i].size()));
        Put32(&file, offset);
        offset += static_cast<unsigned>(images[i].size());
    }
    for (const std::vector<unsigned char>& image : images) file.insert(file.end(), image.begin(), image.end());
    FILE* f = std::fopen(argv[1], "wb");
    if (!f) {
        std::perror(argv[1]);
        return 1;
    }
    const bool written = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    if (std::fclose(f) != 0 || !written) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
