// The clocks: the high-resolution counter (kernel32's QueryPerformance*) and
// winmm's millisecond clock, over SDL's timers. No waiting or timers here.
#include "platform/win32/sdl/sdl_private.h"

BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    if (!frequency) return FALSE;
    frequency->QuadPart = (LONGLONG)SDL_GetPerformanceFrequency();
    return frequency->QuadPart != 0 ? TRUE : FALSE;
}

BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* count) {
    if (!count) return FALSE;
    count->QuadPart = (LONGLONG)SDL_GetPerformanceCounter();
    return TRUE;
}

DWORD WINAPI timeGetTime(void) {
    // Milliseconds since SDL's timer started, wrapping at 2^32 as on Windows.
    return (DWORD)SDL_GetTicks64();
}
