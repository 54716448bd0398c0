// Screenshot files: 24-bit bottom-up BMP encoding, the numbered name search and
// the file write, on pixels the caller captured. Standard library only.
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
// "screenNNN.bmp" for a number NNN from 0 to 999; out holds >= 16 bytes.
void ScreenshotName(int number, char* out);
// The first number 0..998 whose name nothing stands under in the working
// directory; 998 when all are taken.
int ChooseScreenshotNumber();
// 1 with the pixel bytes of a width x height BMP in imageBytes; 0 for a size of 0
// or one whose file would not fit the headers' 32-bit fields.
int BmpImageFits(uint32_t width, uint32_t height, size_t* imageBytes);
// Writes headers and pixels to a new file in the working directory and, once
// complete, moves it to the first name from screen<firstNumber>.bmp on that
// nothing stands under, claimed in one step, so that a name another program
// takes meanwhile is passed over, never replaced; with every name from there
// to screen998.bmp taken, screen998.bmp is replaced. 1 on success. On any
// failure the new file is removed and every name is left as it was.
int WriteScreenshotFile(int firstNumber, const uint8_t headers[54], const uint8_t* image, size_t imageBytes);
// Chooses the next name and writes the headers and the converted image (stride
// BmpRowStride(width), bottom-up) to it; 1 on success.
int SaveBmpImage(const uint8_t* image, int width, int height, size_t imageBytes);
