// The clocks for the core, over the page's performance.now(): microsecond
// ticks and milliseconds. The page's ?clock=frozen stops both (the tests use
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

LONGLONG WebCounterFrequency() { return kTicksPerSecond; }

LONGLONG WebCounter() { return (LONGLONG)(Milliseconds() * 1000.0); }

uint64_t WebMilliseconds() { return (uint64_t)Milliseconds(); }
