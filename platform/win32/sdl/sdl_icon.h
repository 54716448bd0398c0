// The pictures of the program's icons and their decoding to ARGB pixels;
// private to the SDL driver and its tests.
#pragma once

#include <SDL.h>

#include "platform/win32.h"

struct SdlIconImage {
    int size;                     // width and height
    const unsigned char* pixels;  // 4-bit palette indices, high nibble first
    const unsigned char* mask;    // 1 bit per pixel, MSB first, 1 = transparent
};

struct SdlIconGroup {
    int id;
    const SdlIconImage* images;
    int count;
};

// The group behind an icon handle of ours; null for others.
const SdlIconGroup* SdlIconFromHandle(HICON icon);
// Fills size x size ARGB words, rows top-down; transparent pixels are 0.
bool SdlIconDecode(const SdlIconImage& image, Uint32* argb);
