// The clocks for the core: SDL's high-resolution counter and its millisecond
// ticks. No waiting or timers here.
#include "platform/win32/sdl/sdl_private.h"

LONGLONG SdlCounterFrequency() { return (LONGLONG)SDL_GetPerformanceFrequency(); }

LONGLONG SdlCounter() { return (LONGLONG)SDL_GetPerformanceCounter(); }

uint64_t SdlMilliseconds() { return SDL_GetTicks64(); }
