// Screenshot files: 24-bit bottom-up BMP encoding and the numbered name search.
#pragma once

#include <cstddef>
#include <cstdint>

// Row stride of a 24-bit BMP row: 3 * width raised to a multiple of 4.
size_t BmpRowStride(int width);
// Writes the 54-byte file and information headers for a width x height image.
void EncodeBmpHeaders(int width, int height, uint8_t headers[54]);
// Converts top-down 32-bit B,G,R,A rows (pitch bytes apart) into bottom-up 24-bit
// rows of stride BmpRowStride(width); out holds stride * height bytes.
void ConvertRowsToBmp(const uint8_t* pixels, int width, int height, int pitch, uint8_t* out);
// The first name screen000.bmp..screen998.bmp that cannot be opened for reading,
// searched in the working directory; screen998.bmp when all exist. out holds >= 16 bytes.
void ChooseScreenshotName(char* out);
