// The clocks: the high-resolution counter and the millisecond clock over the
// page's performance.now(). The page's ?clock=frozen stops both (the tests use
// it to hold the spin and the camera still between frames).
#include <emscripten.h>

#include "platform/win32/web/web_private.h"

namespace {

const LONGLONG kTicksPerSecond = 1000000;  // microseconds

bool ClockFrozen() {
    // clang-format off
    static const int frozen = EM_ASM_INT({ return Module['korvalenFrozenClock'] ? 1 : 0; });
    // clang-format on
    return frozen != 0;
}

double Milliseconds() { return ClockFrozen() ? 0.0 : emscripten_get_now(); }

}  // namespace

BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    if (!frequency) return FALSE;
    frequency->QuadPart = kTicksPerSecond;
    return TRUE;
}

BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* count) {
    if (!count) return FALSE;
    count->QuadPart = (LONGLONG)(Milliseconds() * 1000.0);
    return TRUE;
}

DWORD WINAPI timeGetTime(void) {
    // Milliseconds since the page started, wrapping at 2^32 as on Windows.
    return (DWORD)(unsigned long long)Milliseconds();
}
