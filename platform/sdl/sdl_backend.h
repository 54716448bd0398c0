// What the SDL window layer hands to the other platform backends (the OpenGL
// device); never included by application code.
#pragma once

#include "platform/win32.h"

struct SDL_Window;

// Starts SDL's video subsystem once; false when no display can be opened.
bool SdlVideoInit();
// The SDL window behind a window handle of ours; null for an unknown handle.
SDL_Window* SdlWindowFromHwnd(HWND hwnd);

// The largest client width and height a window of ours takes: the largest
// drawable the renderer draws into and the X server's image transfer at
// Present survives. Larger sizes are clamped to it, as Windows clamps a window
// to its largest tracking size.
const int kSdlLargestClient = 16384;
