// GrabScreen through Xlib's XGetImage of the root window, pixel by pixel
// through the visual's masks, so any 24- or 32-bit TrueColor screen reads right.
#include "tests/windows/x_grab.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace e2e {

namespace {

int Channel(unsigned long pixel, unsigned long mask) {
    if (mask == 0) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    const unsigned long value = (pixel & mask) >> shift, top = mask >> shift;
    return static_cast<int>(value * 255 / top);
}

}  // namespace

Image GrabScreen(const std::string& display) {
    Display* x = XOpenDisplay(display.c_str());
    if (!x) return Image();
    const int screen = DefaultScreen(x);
    const int width = DisplayWidth(x, screen), height = DisplayHeight(x, screen);
    XImage* shot = XGetImage(x, RootWindow(x, screen), 0, 0, width, height, AllPlanes, ZPixmap);
    Image image;
    if (shot) {
        image = Image(width, height);
        for (int y = 0; y < height; ++y) {
            for (int xPos = 0; xPos < width; ++xPos) {
                const unsigned long pixel = XGetPixel(shot, xPos, y);
                image.At(xPos, y) = {Channel(pixel, shot->red_mask), Channel(pixel, shot->green_mask),
                                     Channel(pixel, shot->blue_mask)};
            }
        }
        XDestroyImage(shot);
    }
    XCloseDisplay(x);
    return image;
}

}  // namespace e2e
