// The OpenGL framebuffer of a window with exactly the bits a device asks for:
// on X11 a TrueColor GLX visual is chosen by its exact colour, alpha, depth,
// stencil and sample counts, and the SDL window re-created on it under the
// core's record of the same handle, in the shown one's place without a message.
#include <cstdio>
#include <cstring>

#include "platform/win32/sdl/sdl_private.h"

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

// Where the X input focus is; a window of another client, the root, or one
// of ours. Null display where the window is not an X11 one.
Display* FindInputFocus(SDL_Window* window, Window* own, Window* focus, int* revert) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    *own = info.info.x11.window;
    XGetInputFocus(info.info.x11.display, focus, revert);
    return info.info.x11.display;
}

// Gives the X input focus back to where it was; a window gone since is
// refused by the server and the focus stays.
void RestoreInputFocus(Display* display, Window focus, int revert) {
    SdlBeginXErrorTrap(display);
    XSetInputFocus(display, focus, revert, CurrentTime);
    if (SdlEndXErrorTrap(display)) Trace(kTraceSdl, "GL visual: the input focus could not be given back");
}

}  // namespace

unsigned long SdlExactGlVisual(SDL_Window* window, const SdlGlBits& want) {
    VisualID current = 0;
    return window ? ExactVisualFor(window, want, &current) : 0;
}

bool SdlUseExactGlVisual(HWND hwnd, const SdlGlBits& want) {
    Win32Window* rec = Win32FindWindow(hwnd);
    if (!rec) return false;
    VisualID current = 0;
    VisualID visual = ExactVisualFor(SdlWindowOf(rec), want, &current);
    if (!visual) return false;
    if (current == visual) return true;
    // A minimised window stays with the window manager that holds it.
    if (rec->visible && rec->minimized) return false;
    bool shown = rec->visible;
    // What SDL has already queued for the old window becomes the program's
    // messages now: from the swap on, its events no longer reach the handle.
    if (shown) SdlPollEvents();

    // A new SDL window on that visual takes the old one's place in the record,
    // with its title, size, position, style, icon, grabs and full-screen state;
    // a shown one is shown in its place before the old one goes.
    SDL_Window* old = SdlWindowOf(rec);
    int w = 0, h = 0;
    SDL_GetWindowSize(old, &w, &h);
    Uint32 flags = SDL_GetWindowFlags(old);
    Uint32 keep = flags & (SDL_WINDOW_BORDERLESS | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALWAYS_ON_TOP |
                           SDL_WINDOW_MAXIMIZED | SDL_WINDOW_SKIP_TASKBAR);
    int x = rec->placed ? rec->clientX : SDL_WINDOWPOS_UNDEFINED,
        y = rec->placed ? rec->clientY : SDL_WINDOWPOS_UNDEFINED;
    if (shown) SDL_GetWindowPosition(old, &x, &y);  // where the window manager has it now
    // The focus as the program knows it, as SDL has it, or as X has it and
    // SDL is yet to tell.
    Window own = 0, focus = 0;
    int revert = RevertToNone;
    Display* display = shown ? FindInputFocus(old, &own, &focus, &revert) : nullptr;
    bool focused = shown && (Win32ActiveWindow() == hwnd || SDL_GetKeyboardFocus() == old || (display && focus == own));
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", (unsigned long)visual);
    SDL_SetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID, id);
    SDL_Window* window =
        SDL_CreateWindow(SDL_GetWindowTitle(old), x, y, w, h, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | keep);
    SDL_ResetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID);
    if (!window) {
        Trace(kTraceSdl, "GL visual: window not re-created: %s", SDL_GetError());
        return false;
    }
    // The window manager is told the same largest size as for the first window.
    SdlKeepToLargestClient(window, rec);
    HICON iconSmall = nullptr, icon = nullptr;
    Win32ClassIcons(rec, &iconSmall, &icon);
    SdlApplyIcon(window, iconSmall, icon);
    SDL_SetWindowMouseGrab(window, SDL_GetWindowMouseGrab(old));
    SDL_SetWindowKeyboardGrab(window, SDL_GetWindowKeyboardGrab(old));
    if (const SDL_Rect* clip = SDL_GetWindowMouseRect(old)) SDL_SetWindowMouseRect(window, clip);
    Uint32 fullScreen = flags & SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (fullScreen) {
        SDL_DisplayMode mode;
        if (SDL_GetWindowDisplayMode(old, &mode) == 0) SDL_SetWindowDisplayMode(window, &mode);
        SDL_SetWindowFullscreen(window, fullScreen);
    }
    rec->native = reinterpret_cast<Win32NativeWindow*>(window);
    if (shown) {
        // The handle keeps its activation: the new window takes the input
        // focus where the old one had it, and is not activated otherwise.
        SDL_SetHint(SDL_HINT_WINDOW_NO_ACTIVATION_WHEN_SHOWN, focused ? "0" : "1");
        SDL_ShowWindow(window);
        SDL_ResetHint(SDL_HINT_WINDOW_NO_ACTIVATION_WHEN_SHOWN);
        SdlCoverDisplay(window);
        if (!fullScreen && Win32StyleDecorated((DWORD)rec->style)) SdlPlaceClientAfterShow(window, x, y);
        if (focused) {
            SDL_RaiseWindow(window);
            SDL_SetWindowInputFocus(window);
        } else if (display) {
            // Showing took the focus (SDL forces it where no window manager
            // runs): it goes back to the window that had it.
            RestoreInputFocus(display, focus, revert);
        }
        Trace(kTraceSdl, "GL visual: shown window re-created at %d, %d, %d x %d%s", x, y, w, h,
              focused ? ", with the focus" : "");
    }
    SDL_DestroyWindow(old);
    return true;
}
#else
unsigned long SdlExactGlVisual(SDL_Window*, const SdlGlBits&) { return 0; }

bool SdlUseExactGlVisual(HWND, const SdlGlBits&) { return false; }
#endif
