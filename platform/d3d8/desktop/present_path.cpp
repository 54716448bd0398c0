// The present path a device tries at CreateDevice, from the video driver and
// the presentation parameters alone; whether the window's framebuffer then
// comes out exactly as asked is checked once the window and context exist.
#include <cstring>

#include "platform/d3d8/desktop/desktop_private.h"
#include "platform/win32/sdl/sdl_backend.h"

GlPresentPath GlChoosePath(const GlPathQuery& q) {
    // The copy swap effect keeps the back buffer after Present and takes
    // rectangles: a buffer of ours, copied.
    if (q.swapEffect == D3DSWAPEFFECT_COPY) return GlPresentPath::kCopy;
    const char* driver = q.driver ? q.driver : "";
    // Nobody sees the offscreen driver's window: the back buffer needs no copy
    // into it, and the front buffer is read from our own buffers.
    if (!std::strcmp(driver, "offscreen")) return GlPresentPath::kFlip;
    // Drawn into the window itself where the window can be exactly the back
    // buffer: X11 (a TrueColor visual of the exact bits and sample count,
    // read back from the server), a format a visual can have (8-8-8, or 5-6-5
    // where the server has such visuals, as one of depth 16 does), and a
    // window or a display mode of the back buffer's size. Everything else is
    // copied, as is a format or sample count the display then has no exact
    // visual for.
    bool windowFormat = q.format == D3DFMT_X8R8G8B8 || q.format == D3DFMT_A8R8G8B8 || q.format == D3DFMT_R5G6B5;
    if (!std::strcmp(driver, "x11") && windowFormat && (q.windowed || q.exactMode)) return GlPresentPath::kDirect;
    return GlPresentPath::kCopy;
}

const char* GlPathName(GlPresentPath path) {
    switch (path) {
    case GlPresentPath::kDirect:
        return "direct";
    case GlPresentPath::kFlip:
        return "flip";
    case GlPresentPath::kCopy:
        return "copy";
    }
    return "?";
}

SdlGlBits GlWindowBits(const D3DPRESENT_PARAMETERS& p) {
    int red = p.BackBufferFormat == D3DFMT_R5G6B5 ? 5 : 8;  // blue as red; 5-6-5 green has one bit more
    int alpha = p.BackBufferFormat == D3DFMT_A8R8G8B8 ? 8 : 0;
    SdlGlBits bits = {red, red == 5 ? 6 : 8, red, alpha, 0, 0, (int)D3d8MultiSampleCount(p)};
    if (p.EnableAutoDepthStencil) {
        bits.depth = p.AutoDepthStencilFormat == D3DFMT_D16 ? 16 : 24;
        bits.stencil = p.AutoDepthStencilFormat == D3DFMT_D24S8 ? 8 : 0;
    }
    return bits;
}
