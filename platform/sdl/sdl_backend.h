// What the SDL window layer hands to the other platform backends (the OpenGL
// device); never included by application code.
#pragma once

#include "platform/win32.h"

struct SDL_Window;

// Starts SDL's video subsystem once; false when no display can be opened.
bool SdlVideoInit();
// The OpenGL library of the running video subsystem, loaded by SdlVideoInit
// and kept loaded whatever windows come and go; false (traced) when there is
// none, or while video is not running.
bool SdlLoadOpenGl();
// The SDL window behind a window handle of ours; null for an unknown handle.
SDL_Window* SdlWindowFromHwnd(HWND hwnd);
