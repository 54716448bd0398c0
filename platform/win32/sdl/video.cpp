// Start-up of SDL's video subsystem for the window layer, and the one load of
// the OpenGL library. Video starts lazily, once, on the first call that needs
// a display; the subsystem is left running until the process ends.
#include "platform/win32/sdl/sdl_private.h"

namespace {

int g_videoState = 0;      // 0 not tried, 1 running, -1 failed (no display)
int g_glLibraryState = 0;  // for the running video subsystem: 0 not tried, 1 loaded, -1 none

// SDL's drivers that show nothing: used only when SDL_VIDEODRIVER names them
// (as the tests do), never in place of a display that cannot be opened.
bool ShowsNothing(const char* driver) {
    return SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0 || SDL_strcmp(driver, "evdev") == 0;
}

bool InitVideoOnADisplay() {
    const char* named = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (named && named[0]) return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    for (int i = 0, n = SDL_GetNumVideoDrivers(); i < n; ++i) {
        const char* driver = SDL_GetVideoDriver(i);
        if (!driver || ShowsNothing(driver)) continue;
        // Over an empty SDL_VIDEODRIVER in the environment, which a plain hint does not override.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, driver, SDL_HINT_OVERRIDE);
        bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        if (started) return true;
        Trace(kTraceSdl, "video driver %s: %s", driver, SDL_GetError());
    }
    SDL_SetError("no display");
    return false;
}

}  // namespace

bool SdlVideoInit() {
    if (g_videoState > 0 && SDL_WasInit(SDL_INIT_VIDEO)) return true;
    if (g_videoState < 0) return false;
    // Windows takes no mouse capture unless asked (SetCapture): a button
    // released outside the window is not seen, as the program expects.
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
    // The close box is SDL_WINDOWEVENT_CLOSE; signals are ours, not SDL's.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SdlInstallEndSignals();
    if (!InitVideoOnADisplay()) {
        Trace(kTraceSdl, "SDL_InitSubSystem(SDL_INIT_VIDEO) failed: %s", SDL_GetError());
        g_videoState = -1;
        return false;
    }
    // Character messages come from TranslateMessage, not from an input method.
    SDL_StopTextInput();
    g_glLibraryState = 0;
    SdlLoadOpenGl();
    Trace(kTraceSdl, "video driver %s", SDL_GetCurrentVideoDriver());
    g_videoState = 1;
    return true;
}

bool SdlLoadOpenGl() {
    // Every window of ours is an OpenGL one. Loaded once here, the library
    // stays loaded while windows come and go (each F4 switch), instead of
    // being unloaded with the last window and loaded again with the next.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
    if (g_glLibraryState == 0) {
        // Loading probes the driver with a context of SDL's own. Where there
        // is no usable one (its DRI driver missing, or only indirect GLX,
        // which the server refuses) that is an X error, and Xlib's default
        // handler would end the process: caught, it means no OpenGL.
        SdlBeginXErrorTrap(nullptr);
        bool loaded = SDL_GL_LoadLibrary(nullptr) == 0;
        bool refused = SdlEndXErrorTrap(nullptr);
        if (loaded && refused) SDL_GL_UnloadLibrary();
        g_glLibraryState = loaded && !refused ? 1 : -1;
        if (!loaded) Trace(kTraceSdl, "SDL_GL_LoadLibrary failed: %s", SDL_GetError());
        if (refused) Trace(kTraceSdl, "SDL_GL_LoadLibrary: the display refused OpenGL (an X error)");
    }
    return g_glLibraryState > 0;
}
