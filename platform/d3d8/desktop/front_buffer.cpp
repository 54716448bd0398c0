// The desktop's front buffer and display: the whole display as the front
// buffer (GetFrontBuffer). On the direct path it is what the window system
// shows; otherwise the desktop read behind a window with the last presented
// image scaled over it. The swap chain (swap_chain.cpp) does the GL reads.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/d3d8/desktop/desktop_private.h"
#include "platform/win32/sdl/sdl_backend.h"

#ifdef KORVALEN_HAVE_X11
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace {

// The whole display the window is on: the desktop when windowed, the mode in
// force in full screen.
void DisplayBounds(const D3d8Output& o, SDL_Rect* bounds, D3DDISPLAYMODE* mode) {
    int display = std::max(SDL_GetWindowDisplayIndex(o.window), 0);
    SDL_DisplayMode current;
    std::memset(&current, 0, sizeof current);
    if (o.windowed)
        SDL_GetDesktopDisplayMode(display, &current);
    else
        SDL_GetCurrentDisplayMode(display, &current);
    if (SDL_GetDisplayBounds(display, bounds) != 0) *bounds = {0, 0, current.w, current.h};
    bounds->w = current.w;
    bounds->h = current.h;
    mode->Width = (UINT)current.w;
    mode->Height = (UINT)current.h;
    mode->RefreshRate = (UINT)current.refresh_rate;
    mode->Format = o.windowed ? GlDesktopFormat(current.format) : o.backBufferFormat;
}

}  // namespace

void D3d8OutputDisplayMode(D3d8Output* output, D3DDISPLAYMODE* mode) {
    SDL_Rect bounds;
    DisplayBounds(*output, &bounds, mode);
}

HRESULT D3d8ReadFrontBuffer(D3d8Output* output, BYTE* bits, UINT pitch) {
    D3d8Output& o = *output;
    D3DDISPLAYMODE mode;
    SDL_Rect bounds;
    DisplayBounds(o, &bounds, &mode);
    const int width = (int)mode.Width, height = (int)mode.Height;

    // Drawn into the window itself: the front buffer is what the display
    // shows, in a window with the windows over ours, as in Direct3D 8; in
    // full screen the window covers the display.
    bool shown = o.swapChain.Path() == GlPresentPath::kDirect && GlReadDesktop(o.window, bounds, bits, pitch);
    // Otherwise, behind the frame: the desktop where the window system lets
    // us read it, else black; in full screen, the black bars.
    if (!shown && (!o.windowed || !GlReadDesktop(o.window, bounds, bits, pitch)))
        for (int y = 0; y < height; ++y) std::memset(bits + (size_t)y * pitch, 0, (size_t)width * 4);
    if (shown) return D3D_OK;

    int x = 0, y = 0, w = 0, h = 0;
    if (o.windowed) {
        SDL_GetWindowPosition(o.window, &x, &y);
        SDL_GetWindowSize(o.window, &w, &h);
        x -= bounds.x;
        y -= bounds.y;
    } else {
        o.swapChain.PresentRect(width, height, &x, &y, &w, &h);
    }
    if (w <= 0 || h <= 0) return D3D_OK;
    if (x >= 0 && y >= 0 && x + w <= width && y + h <= height)
        return o.swapChain.ReadFront(w, h, bits + (size_t)y * pitch + (size_t)x * 4, pitch) ? D3D_OK
                                                                                            : D3DERR_NOTAVAILABLE;
    // The window lies partly off the display: read it whole, copy what shows.
    std::vector<BYTE> frame((size_t)w * h * 4);
    if (!o.swapChain.ReadFront(w, h, frame.data(), (UINT)w * 4)) return D3DERR_NOTAVAILABLE;
    for (int row = std::max(0, -y); row < h && y + row < height; ++row) {
        int first = std::max(0, -x), last = std::min(w, width - x);
        if (first < last)
            std::memcpy(bits + (size_t)(y + row) * pitch + (size_t)(x + first) * 4,
                        frame.data() + ((size_t)row * w + first) * 4, (size_t)(last - first) * 4);
    }
    return D3D_OK;
}

#ifdef KORVALEN_HAVE_X11
bool GlReadDesktop(SDL_Window* window, const SDL_Rect& bounds, BYTE* dest, UINT pitch) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    Display* display = info.info.x11.display;
    // Xlib's default handler ends the program on an error: catch it instead.
    SdlBeginXErrorTrap(display);
    XImage* image = XGetImage(display, DefaultRootWindow(display), bounds.x, bounds.y, (unsigned)bounds.w,
                              (unsigned)bounds.h, AllPlanes, ZPixmap);
    bool failed = SdlEndXErrorTrap(display);
    if (!image || failed) {
        if (image) XDestroyImage(image);
        Trace(kTraceGl, "desktop: XGetImage failed");
        return false;
    }
    bool direct = image->bits_per_pixel == 32 && image->red_mask == 0xFF0000 && image->green_mask == 0xFF00 &&
                  image->blue_mask == 0xFF && image->byte_order == LSBFirst;
    for (int y = 0; y < bounds.h; ++y) {
        BYTE* out = dest + (size_t)y * pitch;
        if (direct) {
            memcpy(out, image->data + (size_t)y * image->bytes_per_line, (size_t)bounds.w * 4);
            continue;
        }
        for (int x = 0; x < bounds.w; ++x) {
            unsigned long pixel = XGetPixel(image, x, y);
            unsigned long masks[3] = {image->blue_mask, image->green_mask, image->red_mask};
            for (int c = 0; c < 3; ++c) {
                unsigned long mask = masks[c];
                if (!mask) {
                    out[4 * x + c] = 0;
                    continue;
                }
                // Widened to eight bits rounded to nearest, as OpenGL reads a
                // 5-6-5 buffer back: 5-bit 16 is 0x84, as in the copy path.
                int shift = __builtin_ctzl(mask);
                unsigned long top = mask >> shift;
                out[4 * x + c] = (BYTE)((((pixel & mask) >> shift) * 255 + top / 2) / top);
            }
        }
    }
    XDestroyImage(image);
    return true;
}
#else
bool GlReadDesktop(SDL_Window*, const SDL_Rect&, BYTE*, UINT) { return false; }
#endif
