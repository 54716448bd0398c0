// The clocks: kernel32's high-resolution counter and winmm's millisecond
// clock, over the driver's. Only these three functions live here, so a
// program may define all of them itself and this file is never linked in.
#include "platform/win32/win32_private.h"

BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    if (!frequency) return FALSE;
    frequency->QuadPart = g_win32Driver.counterFrequency();
    return frequency->QuadPart != 0 ? TRUE : FALSE;
}

BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* count) {
    if (!count) return FALSE;
    count->QuadPart = g_win32Driver.counter();
    return TRUE;
}

DWORD WINAPI timeGetTime(void) {
    // Milliseconds since the driver's clock started, wrapping at 2^32 as on Windows.
    return (DWORD)g_win32Driver.milliseconds();
}
