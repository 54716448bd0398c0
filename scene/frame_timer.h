// Frame timer: seconds since a mark, from the performance counter when there
// is one, else from the wrapping millisecond clock.
#pragma once

#include <cstdint>

struct FrameTimer {
    int64_t frequency;
    float secondsPerTick;
    uint32_t lastMillis;
    bool usesCounter;
    int64_t lastCount;

    FrameTimer();
    double Elapsed();
    void Mark();
};
