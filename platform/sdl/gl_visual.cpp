// The OpenGL framebuffer of a window with exactly the bits a device asks for:
// on X11 a TrueColor GLX visual is chosen by its exact colour, alpha, depth,
// stencil and sample counts, and the hidden window re-created on it.
#include <cstdio>
#include <cstring>

#include "platform/sdl/sdl_private.h"

#ifdef KORVALEN_HAVE_X11
#include <GL/glx.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

typedef GLXFBConfig* (*GetFBConfigsFunction)(Display*, int, int*);
typedef int (*GetFBConfigAttribFunction)(Display*, GLXFBConfig, int, int*);

// The visual of the config with exactly the bits asked for; 0 when there is
// none. Among exact ones: no caveat, the screen's own depth (what XGetImage of
// the root reads without conversion), no accumulation buffer, then the first.
VisualID ExactVisual(Display* display, int screen, const SdlGlBits& want) {
    GetFBConfigsFunction getConfigs = reinterpret_cast<GetFBConfigsFunction>(SDL_GL_GetProcAddress("glXGetFBConfigs"));
    GetFBConfigAttribFunction attrib =
        reinterpret_cast<GetFBConfigAttribFunction>(SDL_GL_GetProcAddress("glXGetFBConfigAttrib"));
    if (!getConfigs || !attrib) return 0;
    int count = 0;
    GLXFBConfig* configs = getConfigs(display, screen, &count);
    if (!configs) return 0;
    VisualID best = 0;
    int bestScore = -1;
    for (int i = 0; i < count; ++i) {
        auto get = [&](int name) {
            int value = 0;
            attrib(display, configs[i], name, &value);
            return value;
        };
        int visual = get(GLX_VISUAL_ID);
        if (!visual || get(GLX_X_VISUAL_TYPE) != GLX_TRUE_COLOR || !(get(GLX_DRAWABLE_TYPE) & GLX_WINDOW_BIT) ||
            !(get(GLX_RENDER_TYPE) & GLX_RGBA_BIT) || !get(GLX_DOUBLEBUFFER) || get(GLX_STEREO))
            continue;
        int samples = get(GLX_SAMPLE_BUFFERS) ? get(GLX_SAMPLES) : 0;
        if (get(GLX_RED_SIZE) != want.red || get(GLX_GREEN_SIZE) != want.green || get(GLX_BLUE_SIZE) != want.blue ||
            get(GLX_ALPHA_SIZE) != want.alpha || get(GLX_DEPTH_SIZE) != want.depth ||
            get(GLX_STENCIL_SIZE) != want.stencil || samples != want.samples)
            continue;
        XVisualInfo pattern;
        std::memset(&pattern, 0, sizeof pattern);
        pattern.visualid = (VisualID)visual;
        int found = 0;
        XVisualInfo* info = XGetVisualInfo(display, VisualIDMask, &pattern, &found);
        int depth = info ? info->depth : 0;
        if (info) XFree(info);
        int score = (get(GLX_CONFIG_CAVEAT) == GLX_NONE ? 4 : 0) + (depth == DefaultDepth(display, screen) ? 2 : 0) +
                    (get(GLX_ACCUM_RED_SIZE) == 0 ? 1 : 0);
        if (score > bestScore) {
            best = (VisualID)visual;
            bestScore = score;
        }
    }
    XFree(configs);
    return best;
}

// The exact visual for the window's screen, and the window's own.
VisualID ExactVisualFor(SDL_Window* window, const SdlGlBits& want, VisualID* current) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
    Display* display = info.info.x11.display;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, info.info.x11.window, &attributes)) return 0;
    VisualID visual = ExactVisual(display, XScreenNumberOfScreen(attributes.screen), want);
    Trace(kTraceSdl, "GL visual: R%dG%dB%dA%d depth %d stencil %d samples %d: %s 0x%lx", want.red, want.green,
          want.blue, want.alpha, want.depth, want.stencil, want.samples, visual ? "exact" : "none",
          (unsigned long)visual);
    *current = XVisualIDFromVisual(attributes.visual);
    return visual;
}

}  // namespace

unsigned long SdlExactGlVisual(SDL_Window* window, const SdlGlBits& want) {
    VisualID current = 0;
    return window ? ExactVisualFor(window, want, &current) : 0;
}

bool SdlUseExactGlVisual(HWND hwnd, const SdlGlBits& want) {
    SdlWindowRecord* rec = SdlFindWindow(hwnd);
    if (!rec || !rec->window) return false;
    VisualID current = 0;
    VisualID visual = ExactVisualFor(rec->window, want, &current);
    if (!visual) return false;
    if (current == visual) return true;
    if (rec->visible) return false;  // a shown window is never re-created under the user's eyes

    // A new SDL window on that visual takes the old one's place in the record,
    // with its title, size, position, style and icon.
    int w = 0, h = 0;
    SDL_GetWindowSize(rec->window, &w, &h);
    Uint32 keep =
        SDL_GetWindowFlags(rec->window) & (SDL_WINDOW_BORDERLESS | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALWAYS_ON_TOP);
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", (unsigned long)visual);
    SDL_SetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID, id);
    SDL_Window* window = SDL_CreateWindow(
        SDL_GetWindowTitle(rec->window), rec->placed ? rec->clientX : SDL_WINDOWPOS_UNDEFINED,
        rec->placed ? rec->clientY : SDL_WINDOWPOS_UNDEFINED, w, h, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | keep);
    SDL_ResetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID);
    if (!window) {
        Trace(kTraceSdl, "GL visual: window not re-created: %s", SDL_GetError());
        return false;
    }
    // The window manager is told the same largest size as for the first window.
    SDL_SetWindowMaximumSize(window, kSdlLargestClient, kSdlLargestClient);
    const SdlWindowClass& wc = g_sdlClasses[rec->classIndex];
    SdlApplyClassIcon(window, wc.iconSmall, wc.icon);
    SDL_Window* old = rec->window;
    rec->window = window;
    rec->windowId = SDL_GetWindowID(window);
    SDL_DestroyWindow(old);
    return true;
}
#else
unsigned long SdlExactGlVisual(SDL_Window*, const SdlGlBits&) { return 0; }

bool SdlUseExactGlVisual(HWND, const SdlGlBits&) { return false; }
#endif
