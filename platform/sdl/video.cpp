// Start-up of SDL's video subsystem for the window layer, and its debug trace.
// Video starts lazily, once, on the first call that needs a display; the
// subsystem is left running until the process ends.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "platform/sdl/sdl_private.h"

namespace {

int g_traceState = -1;  // -1 not yet read from the environment, 0 off, 1 on
int g_videoState = 0;   // 0 not tried, 1 running, -1 failed (no display)

struct Unhandled {
    const char* what;
    long long value;
};
Unhandled g_unhandled[64];
int g_unhandledCount = 0;

// SDL's drivers that show nothing: used only when SDL_VIDEODRIVER names them
// (as the tests do), never in place of a display that cannot be opened.
bool ShowsNothing(const char* driver)
{
    return SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0 ||
           SDL_strcmp(driver, "evdev") == 0;
}

bool InitVideoOnADisplay()
{
    const char* named = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (named && named[0])
        return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    for (int i = 0, n = SDL_GetNumVideoDrivers(); i < n; ++i) {
        const char* driver = SDL_GetVideoDriver(i);
        if (!driver || ShowsNothing(driver))
            continue;
        // Over an empty SDL_VIDEODRIVER in the environment, which a plain hint does not override.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, driver, SDL_HINT_OVERRIDE);
        bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        if (started)
            return true;
        SdlTrace("video driver %s: %s", driver, SDL_GetError());
    }
    SDL_SetError("no display");
    return false;
}

}  // namespace

bool SdlTraceEnabled()
{
    if (g_traceState < 0) {
        const char* env = std::getenv("KORVALEN_TRACE");
        g_traceState = (env && env[0] && env[0] != '0') ? 1 : 0;
    }
    return g_traceState == 1;
}

void SdlTrace(const char* format, ...)
{
    if (!SdlTraceEnabled())
        return;
    std::fputs("korvalen sdl: ", stderr);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
}

void SdlTraceUnhandled(const char* what, long long value)
{
    for (int i = 0; i < g_unhandledCount; ++i)
        if (g_unhandled[i].what == what && g_unhandled[i].value == value)
            return;
    if (g_unhandledCount < (int)(sizeof g_unhandled / sizeof g_unhandled[0]))
        g_unhandled[g_unhandledCount++] = {what, value};
    SdlTrace("unhandled %s %lld (0x%llx)", what, value, (unsigned long long)value);
}

bool SdlVideoInit()
{
    if (g_videoState > 0 && SDL_WasInit(SDL_INIT_VIDEO))
        return true;
    if (g_videoState < 0)
        return false;
    // Windows takes no mouse capture unless asked (SetCapture): a button
    // released outside the window is not seen, as the program expects.
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
    // The close box is SDL_WINDOWEVENT_CLOSE; signals are ours, not SDL's.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SdlInstallEndSignals();
    if (!InitVideoOnADisplay()) {
        SdlTrace("SDL_InitSubSystem(SDL_INIT_VIDEO) failed: %s", SDL_GetError());
        g_videoState = -1;
        return false;
    }
    // Character messages come from TranslateMessage, not from an input method.
    SDL_StopTextInput();
    // Every window of ours is an OpenGL one. Loaded once here, the library
    // stays loaded while windows come and go (each F4 switch), instead of
    // being unloaded with the last window and loaded again with the next.
    if (SDL_GL_LoadLibrary(nullptr) != 0)
        SdlTrace("SDL_GL_LoadLibrary failed: %s", SDL_GetError());
    SdlTrace("video driver %s", SDL_GetCurrentVideoDriver());
    g_videoState = 1;
    return true;
}
