// Screenshot files: 24-bit bottom-up BMP encoding, the numbered name search and
// the file write. Pixels come in from the caller; nothing here knows a device.
#include "screenshot/screenshot.h"

#include "platform/files.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

const int kFileHeaderBytes = 14;
const int kInfoHeaderBytes = 40;
const int kHeaderBytes = kFileHeaderBytes + kInfoHeaderBytes;  // 54
const int kLastScreenshotNumber = 998;

void Put16(uint8_t* at, uint32_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

void Put32(uint8_t* at, uint32_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
    at[2] = static_cast<uint8_t>(value >> 16);
    at[3] = static_cast<uint8_t>(value >> 24);
}

// Gives the finished file the first free name from screen<first>.bmp on, each
// claimed in one step: a name another program took since the probe is passed
// over, never replaced. With every name to the last taken, screen998.bmp is
// replaced, as when the probe finds them all taken.
int ClaimScreenshotName(const char* temp, int first) {
    char name[16];
    for (int n = first; n <= kLastScreenshotNumber; ++n) {
        ScreenshotName(n, name);
        const NameClaim claim = ClaimFreeName(temp, name);
        if (claim != kNameTaken) {
            return claim == kNameClaimed;
        }
    }
    ScreenshotName(kLastScreenshotNumber, name);
    return RenameOver(temp, name);
}

}  // namespace

size_t BmpRowStride(int width) {
    size_t stride = 3 * static_cast<size_t>(width);
    if (stride % 4 != 0) {
        stride += 4 - stride % 4;
    }
    return stride;
}

int BmpImageFits(uint32_t width, uint32_t height, size_t* imageBytes) {
    // biWidth and biHeight are signed 32-bit, bfSize is 32-bit: refuse what they cannot hold.
    if (width == 0 || height == 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu) {
        return 0;
    }
    const uint64_t stride = BmpRowStride(static_cast<int>(width));
    const uint64_t bytes = stride * height;
    if (bytes > 0xFFFFFFFFull - kHeaderBytes || bytes > SIZE_MAX) {
        return 0;
    }
    *imageBytes = static_cast<size_t>(bytes);
    return 1;
}

void EncodeBmpHeaders(int width, int height, uint8_t headers[54]) {
    const uint32_t imageBytes = static_cast<uint32_t>(BmpRowStride(width) * static_cast<size_t>(height));
    std::memset(headers, 0, kHeaderBytes);
    // File header
    headers[0] = 'B';
    headers[1] = 'M';
    Put32(headers + 2, kHeaderBytes + imageBytes);  // bfSize
    Put32(headers + 10, kHeaderBytes);              // bfOffBits
    // Information header; reserved, compression (BI_RGB), resolution and colour counts stay 0.
    Put32(headers + 14, kInfoHeaderBytes);               // biSize
    Put32(headers + 18, static_cast<uint32_t>(width));   // biWidth
    Put32(headers + 22, static_cast<uint32_t>(height));  // biHeight > 0: rows bottom-up
    Put16(headers + 26, 1);                              // biPlanes
    Put16(headers + 28, 24);                             // biBitCount
    Put32(headers + 34, imageBytes);                     // biSizeImage
}

void ConvertRowsToBmp(const uint8_t* pixels, int width, int height, int pitch, uint8_t* out) {
    const size_t stride = BmpRowStride(width);
    const size_t pixelBytes = 3 * static_cast<size_t>(width);
    for (int r = 0; r < height; ++r) {
        // Output row 0 is the bottom row of the top-down source; rows go through the pitch.
        const uint8_t* source = pixels + static_cast<size_t>(height - 1 - r) * static_cast<size_t>(pitch);
        uint8_t* row = out + static_cast<size_t>(r) * stride;
        for (int x = 0; x < width; ++x) {
            row[3 * x] = source[4 * x];          // blue
            row[3 * x + 1] = source[4 * x + 1];  // green
            row[3 * x + 2] = source[4 * x + 2];  // red
        }
        std::memset(row + pixelBytes, 0, stride - pixelBytes);
    }
}

void ScreenshotName(int number, char* out) {
    std::snprintf(out, 16, "screen%03u.bmp", static_cast<unsigned>(number) % 1000u);
}

int ChooseScreenshotNumber() {
    char name[16];
    for (int n = 0; n < kLastScreenshotNumber; ++n) {
        ScreenshotName(n, name);
        // Asked without opening: a name taken by anything (an unreadable file, a
        // FIFO, a dangling link) is taken, and probing it can never block.
        if (!PathExists(name)) {
            return n;
        }
    }
    // All names taken, or only the last one free: screen998.bmp.
    return kLastScreenshotNumber;
}

int WriteScreenshotFile(int firstNumber, const uint8_t headers[54], const uint8_t* image, size_t imageBytes) {
    // Written beside the names and moved to one once complete: a failed write
    // never touches a file already there, and a link there is never followed.
    char name[16];
    ScreenshotName(firstNumber, name);
    char temp[4096];
    FILE* file = CreateTempFileBeside(name, temp, sizeof temp);
    if (!file) {
        return 0;
    }
    int ok = std::fwrite(headers, 1, kFileHeaderBytes, file) == static_cast<size_t>(kFileHeaderBytes);
    ok =
        (std::fwrite(headers + kFileHeaderBytes, 1, kInfoHeaderBytes, file) == static_cast<size_t>(kInfoHeaderBytes)) &&
        ok;
    ok = (std::fwrite(image, 1, imageBytes, file) == imageBytes) && ok;
    ok = (std::fclose(file) == 0) && ok;
    ok = ok && ClaimScreenshotName(temp, firstNumber);
    if (!ok) {
        // A short file is a broken picture; every name keeps what it had.
        std::remove(temp);
    }
    return ok;
}

int SaveBmpImage(const uint8_t* image, int width, int height, size_t imageBytes) {
    uint8_t headers[kHeaderBytes];
    EncodeBmpHeaders(width, height, headers);
    return WriteScreenshotFile(ChooseScreenshotNumber(), headers, image, imageBytes);
}
