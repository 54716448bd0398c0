// The walk over a JPEG's markers that every decoder can run before decoding:
// whether the file reaches its end marker, how many scans it holds and how
// large its frame is, and the bound on the scans a decode may cost. Pure.
#include "platform/d3dx/d3dx_private.h"

namespace {

bool IsRestart(uint8_t marker) { return marker >= 0xD0 && marker <= 0xD7; }

// SOF0 to SOF15, without DHT (C4), JPG (C8) and DAC (CC), which share the range.
bool IsFrameHeader(uint8_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

}  // namespace

JpegMarkers WalkJpegMarkers(const uint8_t* data, size_t size) {
    JpegMarkers found;
    if (data == nullptr || size < 2 || data[0] != 0xFF || data[1] != 0xD8) {
        return found;
    }
    size_t at = 2;  // past SOI
    bool inScan = false;
    bool haveFrame = false;
    while (at + 1 < size) {
        if (data[at] != 0xFF) {
            if (!inScan) {
                return found;  // junk where a marker belongs
            }
            ++at;
            continue;
        }
        const uint8_t marker = data[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (inScan && (marker == 0x00 || IsRestart(marker))) {  // stuffed byte or restart
            at += 2;
            continue;
        }
        if (marker == 0xD9) {
            found.reachesEnd = true;
            return found;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {  // markers without a length
            at += 2;
            continue;
        }
        if (at + 3 >= size) {
            return found;
        }
        const size_t length = static_cast<size_t>(data[at + 2]) << 8 | data[at + 3];
        if (length < 2 || length > size - at - 2) {
            return found;
        }
        // Length, precision, height, width: the frame's size is in bytes 5 to 8.
        if (IsFrameHeader(marker) && !haveFrame && length >= 7) {
            found.height = static_cast<UINT>(data[at + 5]) << 8 | data[at + 6];
            found.width = static_cast<UINT>(data[at + 7]) << 8 | data[at + 8];
            haveFrame = true;
        }
        if (marker == 0xDA) {
            ++found.scans;
        }
        at += 2 + length;
        inScan = marker == 0xDA;
    }
    return found;
}

bool JpegScansAffordable(uint64_t scans, uint64_t width, uint64_t height) {
    // width and height are 16-bit in a JPEG; scans are bounded by the file's size.
    return scans <= static_cast<uint64_t>(kMaxJpegScans) && scans * (width * height) <= kMaxJpegScanPixels;
}
