// A device's output on the desktop: the present path tried, the window on its
// exact visual, the GL context (compatibility where the driver has one, else
// 3.3 core; KORVALEN_GL_PROFILE=core asks for core), the swap chain, full-screen
// entry and exit, the swap interval, and teardown. No drawing here.
#include <algorithm>
#include <cstring>
#include <new>

#include "platform/d3d8/desktop/desktop_private.h"
#include "platform/win32/sdl/sdl_backend.h"

namespace {

// The display mode of the back buffer's size, of its colour depth where
// there is a choice, of the refresh rate asked where given.
bool ExactDisplayMode(SDL_Window* window, const D3DPRESENT_PARAMETERS& p, SDL_DisplayMode* chosenMode) {
    int display = std::max(SDL_GetWindowDisplayIndex(window), 0);
    SDL_DisplayMode mode;
    SDL_DisplayMode& chosen = *chosenMode;
    bool found = false;
    int wantBits = p.BackBufferFormat == D3DFMT_R5G6B5 ? 16 : 32;
    for (int i = 0, n = SDL_GetNumDisplayModes(display); i < n; ++i) {
        if (SDL_GetDisplayMode(display, i, &mode) != 0) continue;
        if (mode.w != (int)p.BackBufferWidth || mode.h != (int)p.BackBufferHeight) continue;
        int bits = (int)SDL_BITSPERPIXEL(mode.format) == 16 ? 16 : 32;
        bool better = !found || (bits == wantBits && (int)SDL_BITSPERPIXEL(chosen.format) != wantBits) ||
                      (p.FullScreen_RefreshRateInHz && mode.refresh_rate == (int)p.FullScreen_RefreshRateInHz);
        if (better) {
            chosen = mode;
            found = true;
        }
    }
    return found;
}

bool EnterFullScreen(D3d8Output& o, const D3DPRESENT_PARAMETERS& p) {
    // The display mode of the back buffer's size where the display has one;
    // otherwise the display keeps its mode and Present scales the back buffer
    // into it with black bars.
    int display = std::max(SDL_GetWindowDisplayIndex(o.window), 0);
    SDL_DisplayMode chosen;
    bool found = ExactDisplayMode(o.window, p, &chosen);
    if (!found && SDL_GetDesktopDisplayMode(display, &chosen) != 0) {
        Trace(kTraceGl, "full screen: %s", SDL_GetError());
        return false;
    }
    // A window not yet shown starts at the display's origin, where no window
    // manager would put it there; a shown one is left to the window manager.
    SDL_Rect bounds;
    if (!(SDL_GetWindowFlags(o.window) & SDL_WINDOW_SHOWN) && SDL_GetDisplayBounds(display, &bounds) == 0)
        SDL_SetWindowPosition(o.window, bounds.x, bounds.y);
    if (SDL_SetWindowDisplayMode(o.window, &chosen) != 0 ||
        SDL_SetWindowFullscreen(o.window, SDL_WINDOW_FULLSCREEN) != 0) {
        Trace(kTraceGl, "full screen: %s", SDL_GetError());
        SDL_SetWindowFullscreen(o.window, 0);
        return false;
    }
    o.fullScreenEntered = true;
    SdlCoverDisplay(o.window);
    SDL_DisplayMode current;
    if (SDL_GetCurrentDisplayMode(display, &current) == 0)
        Trace(kTraceGl, "display mode: requested %u x %u @ %u, got %d x %d @ %d %s (%s)", p.BackBufferWidth,
              p.BackBufferHeight, p.FullScreen_RefreshRateInHz, current.w, current.h, current.refresh_rate,
              SDL_GetPixelFormatName(current.format), found ? "exact" : "scaled to fit");
    return true;
}

bool CoreAsked() {
    const char* profile = SDL_getenv("KORVALEN_GL_PROFILE");
    return profile && std::strcmp(profile, "core") == 0;
}

// A context on the window. The window's framebuffer attributes were fixed
// with its visual. For the direct path a compatibility context is made on
// that visual itself (SDL's default attributes: glXCreateContext, a
// compatibility context of the highest version); SDL's attribute-made
// context takes the first config that matches, whatever the window's visual,
// so a core context there asks for exactly the window's bits. Otherwise only
// the version and profile are asked for: the back buffer is a framebuffer
// object of ours.
SDL_GLContext MakeContext(SDL_Window* window, const D3DPRESENT_PARAMETERS& p, bool direct, bool core) {
    if (core) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        if (direct) {
            SdlGlBits bits = GlWindowBits(p);
            SDL_GL_SetAttribute(SDL_GL_RED_SIZE, bits.red);
            SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, bits.green);
            SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, bits.blue);
            SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, bits.alpha);
            SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, bits.depth);
            SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, bits.stencil);
            SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, bits.samples ? 1 : 0);
            SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, bits.samples);
        }
    } else if (direct) {
        SDL_GL_ResetAttributes();
    } else {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context)
        Trace(kTraceGl, "CreateDevice: no %s OpenGL context: %s", core ? "core" : "compatibility", SDL_GetError());
    return context;
}

bool CoreProfile() {
    GLint mask = 0;
    if (GlVersion() >= 32) glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &mask);
    return (mask & GL_CONTEXT_CORE_PROFILE_BIT) != 0;
}

// The bits of the window's own framebuffer: red, green, blue, alpha, depth,
// stencil, samples. A core context has the attachment queries only.
SdlGlBits WindowFramebufferBits(bool core) {
    SdlGlBits bits = {0, 0, 0, 0, 0, 0, 0};
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glGetIntegerv(GL_SAMPLES, &bits.samples);
    if (!core) {
        glGetIntegerv(GL_RED_BITS, &bits.red);
        glGetIntegerv(GL_GREEN_BITS, &bits.green);
        glGetIntegerv(GL_BLUE_BITS, &bits.blue);
        glGetIntegerv(GL_ALPHA_BITS, &bits.alpha);
        glGetIntegerv(GL_DEPTH_BITS, &bits.depth);
        glGetIntegerv(GL_STENCIL_BITS, &bits.stencil);
        return bits;
    }
    struct Query {
        GLenum attachment, name;
        int* bits;
    } queries[] = {{GL_BACK_LEFT, GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE, &bits.red},
                   {GL_BACK_LEFT, GL_FRAMEBUFFER_ATTACHMENT_GREEN_SIZE, &bits.green},
                   {GL_BACK_LEFT, GL_FRAMEBUFFER_ATTACHMENT_BLUE_SIZE, &bits.blue},
                   {GL_BACK_LEFT, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE, &bits.alpha},
                   {GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &bits.depth},
                   {GL_STENCIL, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE, &bits.stencil}};
    for (const Query& q : queries) {
        GLint type = GL_NONE;
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, q.attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE,
                                              &type);
        if (type != GL_NONE) glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, q.attachment, q.name, q.bits);
    }
    return bits;
}

// Makes the context; a direct path whose window framebuffer did not come out
// exactly as asked turns into the copy.
bool CreateContext(D3d8Output& o, const D3DPRESENT_PARAMETERS& p, D3d8ContextFacts* facts) {
    const bool direct = o.path == GlPresentPath::kDirect;
    bool core = CoreAsked();
    o.context = core ? nullptr : MakeContext(o.window, p, direct, false);
    if (!o.context) {
        core = true;
        o.context = MakeContext(o.window, p, direct, true);
    }
    if (!o.context || !GlLoadFunctions()) return false;
    int version = GlVersion();
    Trace(kTraceGl, "OpenGL %s, %s", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
          reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    if (version < 33 || (version < 44 && !GlHasExtension("GL_ARB_buffer_storage"))) {
        Trace(kTraceGl, "CreateDevice: OpenGL 3.3 with buffer storage needed, got %d.%d", version / 10, version % 10);
        return false;
    }
    core = CoreProfile();
    if (direct) {
        // The window's framebuffer as it came out: exactly the bits asked, or
        // the back buffer is one of ours.
        SdlGlBits want = GlWindowBits(p);
        SdlGlBits got = WindowFramebufferBits(core);
        if (got.red != want.red || got.green != want.green || got.blue != want.blue || got.alpha != want.alpha ||
            got.depth != want.depth || got.stencil != want.stencil || got.samples != want.samples) {
            Trace(kTraceGl, "window framebuffer R%dG%dB%dA%d depth %d stencil %d samples %d, not as asked: copy",
                  got.red, got.green, got.blue, got.alpha, got.depth, got.stencil, got.samples);
            o.path = GlPresentPath::kCopy;
        }
    }
    GlClearErrors();
    facts->fixedFunction = !core;
    facts->zeroToOneDepth = glClipControl != nullptr;
    return true;
}

void LeaveFullScreen(D3d8Output& o) {
    // Leaving SDL's exclusive full screen puts the desktop's mode back.
    SDL_SetWindowFullscreen(o.window, 0);
    o.fullScreenEntered = false;
}

}  // namespace

D3d8Output* D3d8OpenOutput(HWND hwnd, const D3DPRESENT_PARAMETERS& p, D3d8ContextFacts* facts) {
    D3d8Output* output = new (std::nothrow) D3d8Output();
    if (!output) return nullptr;
    D3d8Output& o = *output;
    o.hwnd = hwnd;
    o.window = SdlWindowFromHwnd(hwnd);
    o.context = nullptr;
    o.windowed = p.Windowed != FALSE;
    o.fullScreenEntered = false;
    o.backBufferFormat = p.BackBufferFormat;

    // The direct path needs a window of the back buffer's size (or a display
    // mode of it) on a visual of exactly the requested bits.
    SDL_DisplayMode exactMode;
    GlPathQuery query = {SDL_GetCurrentVideoDriver(),
                         o.windowed,
                         !o.windowed && ExactDisplayMode(o.window, p, &exactMode),
                         p.BackBufferFormat,
                         D3d8MultiSampleCount(p),
                         p.SwapEffect};
    o.path = GlChoosePath(query);
    if (o.path == GlPresentPath::kDirect) {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(o.window, &w, &h);
        if ((o.windowed && (w != (int)p.BackBufferWidth || h != (int)p.BackBufferHeight)) ||
            !SdlUseExactGlVisual(hwnd, GlWindowBits(p)))
            o.path = GlPresentPath::kCopy;
        o.window = SdlWindowFromHwnd(hwnd);  // re-created on that visual
    }
    if (!CreateContext(o, p, facts)) {
        D3d8CloseOutput(output);
        return nullptr;
    }
    return output;
}

HRESULT D3d8CreateSwapChain(D3d8Output* output, const D3DPRESENT_PARAMETERS& p, GLsizei samples) {
    D3d8Output& o = *output;
    Trace(kTraceGl, "present path: %s", GlPathName(o.path));
    HRESULT result = o.swapChain.Create(o.window, p, samples, o.path);
    if (FAILED(result)) return result;
    if (!o.windowed && !EnterFullScreen(o, p)) return D3DERR_NOTAVAILABLE;

    // Windowed presentation never waits for the retrace; full screen waits
    // only when asked to.
    int interval = !o.windowed && p.FullScreen_PresentationInterval == D3DPRESENT_INTERVAL_ONE ? 1 : 0;
    int set = SDL_GL_SetSwapInterval(interval);
    Trace(kTraceGl, "swap interval: requested %d, got %d%s%s", interval, SDL_GL_GetSwapInterval(), set ? " - " : "",
          set ? SDL_GetError() : "");
    return D3D_OK;
}

void D3d8CloseOutput(D3d8Output* output) {
    D3d8Output& o = *output;
    // Once the window is gone its context can no longer be made current; the
    // context's deletion then frees the GL objects.
    const bool windowAlive = SdlWindowFromHwnd(o.hwnd) == o.window;
    if (o.context && windowAlive && SDL_GL_MakeCurrent(o.window, o.context) == 0) o.swapChain.Destroy();
    if (o.fullScreenEntered && windowAlive) LeaveFullScreen(o);
    if (o.context) {
        if (windowAlive) SDL_GL_MakeCurrent(o.window, nullptr);
        SDL_GL_DeleteContext(o.context);
    }
    delete output;
}

bool D3d8MakeOutputCurrent(D3d8Output* output) {
    // SDL returns at once when this context is already current.
    if (!output->context || SdlWindowFromHwnd(output->hwnd) != output->window) return false;
    SDL_GL_MakeCurrent(output->window, output->context);
    return true;
}

void D3d8BeginFrame(D3d8Output* output) { output->swapChain.LeaveDirectIfResized(); }

HRESULT D3d8PresentOutput(D3d8Output* output, const RECT* sourceRect, const RECT* destRect) {
    return output->swapChain.Present(sourceRect, destRect);
}
