// Private header of the desktop platform of the Direct3D 8 core: the
// contract of platform/d3d8/d3d8_private.h ("the platform beside the core")
// over SDL and desktop OpenGL. The window's GL context (compatibility, or 3.3
// core), the swap chain on its three present paths, the exact visuals of the
// direct path, the front-buffer and X11 desktop reads, the GL entry-point
// loader, Direct3DCreate8 and the adapter's display mode.
#pragma once

#include <SDL.h>

#include "platform/d3d8/d3d8_private.h"

// ---------------------------------------------------------------------------
// GL entry points (gl_functions.cpp)

// Loads g_gl for the current context; false (and traced) when an entry point
// the core needs is missing.
bool GlLoadFunctions();
// The context's version as major * 10 + minor, and its extensions (GL 3.0 way).
int GlVersion();
bool GlHasExtension(const char* name);

// A desktop's colour depth as Direct3D names its format; D3DFMT_UNKNOWN (traced)
// for a depth it has none for.
D3DFORMAT GlDisplayFormat(int bitsPerPixel);
// The format of a desktop of SDL's pixel format.
D3DFORMAT GlDesktopFormat(Uint32 pixelFormat);

// ---------------------------------------------------------------------------
// Present paths (present_path.cpp)

// How a device presents. Direct: the back buffer is the window's own
// framebuffer and Present is the buffer swap. Flip: two framebuffer objects
// trade places at each Present, nothing is copied (no window shows them, as on
// SDL's offscreen driver). Copy: the back buffer, a framebuffer object, is
// copied into the window at each Present.
enum class GlPresentPath { kDirect, kFlip, kCopy };

struct GlPathQuery {
    const char* driver;  // SDL's video driver
    bool windowed;
    bool exactMode;    // full screen: the display runs at the back buffer's size
    D3DFORMAT format;  // of the back buffer
    DWORD samples;
    D3DSWAPEFFECT swapEffect;
};
// The path to try; kDirect still needs the window's framebuffer to come out
// with exactly the requested bits, and falls back to kCopy where it does not.
GlPresentPath GlChoosePath(const GlPathQuery& query);
const char* GlPathName(GlPresentPath path);
// The bits the window's framebuffer needs to be the back buffer of these
// (accepted) parameters on the direct path.
struct SdlGlBits;
SdlGlBits GlWindowBits(const D3DPRESENT_PARAMETERS& params);

// ---------------------------------------------------------------------------
// The swap chain (swap_chain.cpp)

// The back buffer and its presentation on one of the present paths: the
// window's own framebuffer (direct), or framebuffer objects. Flip and discard
// swap two of them, so the presented image stays readable as the front
// buffer; the copy swap effect keeps the back buffer.
class GlSwapChain {
public:
    GlSwapChain();
    // Creates the buffers; the device's context is current. Negative on failure,
    // with nothing left behind.
    HRESULT Create(SDL_Window* window, const D3DPRESENT_PARAMETERS& params, GLsizei samples, GlPresentPath path);
    void Destroy();
    GLuint BackFramebuffer() const { return msaaFbo ? msaaFbo : fbo[back]; }  // 0: the window's
    GlPresentPath Path() const { return path; }
    // Presents on the path (the copy blits the back buffer to the window;
    // sourceRect/destRect, checked: copy swap effect only) and swaps; a
    // direct path whose window was resized away turns into the copy. Leaves
    // the back buffer bound for drawing.
    HRESULT Present(const RECT* sourceRect, const RECT* destRect);
    // On the direct path, a window no longer of the back buffer's size turns
    // the device to the copy before anything is drawn into the window's
    // framebuffer at that size; called as a frame begins.
    void LeaveDirectIfResized();
    // Renders the last presented image, scaled to destWidth x destHeight, into
    // rows of B, G, R, A bytes at dest (top-down, pitch bytes apart).
    bool ReadFront(int destWidth, int destHeight, BYTE* dest, UINT pitch);
    // Where the back buffer lands in a drawable of width x height: the whole of
    // it when windowed, aspect kept with black bars in full screen.
    void PresentRect(int drawableWidth, int drawableHeight, int* x, int* y, int* w, int* h) const;

private:
    // The framebuffer objects of the flip and copy paths.
    HRESULT CreateBuffers();
    bool ReadFramebuffer(GLuint source, int destWidth, int destHeight, BYTE* dest, UINT pitch);
    void BindBack();

    SDL_Window* window;
    int width, height;
    GLenum colorFormat, depthFormat;
    GLsizei samples;
    D3DSWAPEFFECT swapEffect;
    bool windowed;
    GLuint fbo[2], color[2], depth;
    GLuint msaaFbo, msaaColor;
    int back, front;
    GLuint readFbo, readColor;  // scaled copies for ReadFront
    int readWidth, readHeight;
    GlPresentPath path;
};

// Copies the desktop's pixels in bounds (screen coordinates) into rows of
// B, G, R, A bytes; false where the window system does not let us read them.
bool GlReadDesktop(SDL_Window* window, const SDL_Rect& bounds, BYTE* dest, UINT pitch);

// ---------------------------------------------------------------------------
// A device's output (context.cpp)

struct D3d8Output {
    HWND hwnd;
    SDL_Window* window;  // the window's SDL window, re-created on the exact visual where the direct path needs one
    SDL_GLContext context;
    bool windowed;
    bool fullScreenEntered;
    D3DFORMAT backBufferFormat;
    GlPresentPath path;  // the path tried; the swap chain's own says which it took
    GlSwapChain swapChain;
};
