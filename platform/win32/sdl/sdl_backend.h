// What the SDL window layer hands to the other platform backends (the OpenGL
// device); never included by application code.
#pragma once

#include "platform/win32.h"

struct SDL_Window;
typedef struct _XDisplay Display;  // Xlib's

// SIGTERM, SIGINT and SIGHUP become requests to end (see end_signals.cpp);
// called at the start of the process, and again harmlessly later.
void SdlInstallEndSignals();
// Starts SDL's video subsystem once; false when no display can be opened.
bool SdlVideoInit();
// The OpenGL library of the running video subsystem, loaded by SdlVideoInit
// and kept loaded whatever windows come and go; false (traced) when there is
// none, or while video is not running.
bool SdlLoadOpenGl();
// The SDL window behind a window handle of ours; null for an unknown handle.
SDL_Window* SdlWindowFromHwnd(HWND hwnd);

// The largest client size of a window of ours, by the core's rule (the
// desktop, for a window with a frame); false for an SDL window not of ours.
bool SdlLargestClientSize(SDL_Window* window, int* width, int* height);

// The bits of a window's OpenGL framebuffer: colour, alpha, depth and stencil
// sizes, and samples (0: single-sampled).
struct SdlGlBits {
    int red, green, blue, alpha, depth, stencil, samples;
};
// Puts a window on a visual whose double-buffered OpenGL framebuffer has
// exactly these bits (TrueColor on X11), re-creating its SDL window where its
// visual differs; the window handle stays, SdlWindowFromHwnd gives the new SDL
// window. A shown window is replaced by the new one shown in its place, with
// its position, size, style, full-screen state, grabs and focus, and the
// window procedure is told nothing of it. False, the window unchanged, where
// the display has no such visual, the window is minimised on another one, or
// the video driver is not X11.
bool SdlUseExactGlVisual(HWND hwnd, const SdlGlBits& bits);
// The X visual (TrueColor, those exact bits) a window on the same screen as
// this one would take for them; 0 where there is none or the driver is not X11.
unsigned long SdlExactGlVisual(SDL_Window* window, const SdlGlBits& bits);

// Catches the X errors of the calls between the two, which Xlib's default
// handler would end the process on, and puts the previous handler back at the
// end, which tells whether one came; not nested. With a display, its requests
// are answered at both ends, so that exactly the errors of the calls between
// are seen. Nothing (false) without X11.
void SdlBeginXErrorTrap(Display* display);
bool SdlEndXErrorTrap(Display* display);
// The colour depth of the X screen (30 for a deep-colour one, of which SDL
// knows no pixel format); 0 where the video driver is not X11.
int SdlDesktopDepth();
// A shown full-screen window, where no window manager carries out SDL's
// full screen on X11 (a bare X session), is put where SDL takes it to be: at
// its display's origin at the mode's size. Nothing where one runs, for other
// windows, or without X11.
void SdlCoverDisplay(SDL_Window* window);
