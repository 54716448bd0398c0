// The frame timer (performance counter, else the wrapping millisecond clock)
// and the Scene's frame-rate meter: slow frames shown at once, fast ones
// averaged over windows of a little more than 0.2 seconds.
#include "scene/frame_timer.h"

#include "scene/scene.h"

FrameTimer::FrameTimer() {
    lastMillis = 0;
    lastCount = 0;
    LARGE_INTEGER value;
    value.QuadPart = 0;
    BOOL haveCounter = QueryPerformanceFrequency(&value);
    frequency = value.QuadPart;
    // A counter that claims success with a frequency of 0 could not time anything.
    if (haveCounter && frequency > 0) {
        QueryPerformanceCounter(&value);
        lastCount = value.QuadPart;
        usesCounter = true;
        secondsPerTick = static_cast<float>(1.0 / static_cast<double>(frequency));
    } else {
        usesCounter = false;
        lastMillis = timeGetTime();
        frequency = 1000;
        secondsPerTick = 0.001f;
    }
}

double FrameTimer::Elapsed() {
    if (usesCounter) {
        LARGE_INTEGER now;
        now.QuadPart = lastCount;
        QueryPerformanceCounter(&now);
        // Subtracted modulo 2^64 so a counter that jumps cannot overflow.
        int64_t ticks = static_cast<int64_t>(static_cast<uint64_t>(now.QuadPart) - static_cast<uint64_t>(lastCount));
        return static_cast<double>(ticks) * secondsPerTick;
    }
    // Unsigned 32-bit difference: right across the wrap of the millisecond clock.
    uint32_t ticks = static_cast<uint32_t>(timeGetTime() - lastMillis);
    return static_cast<double>(ticks) * secondsPerTick;
}

void FrameTimer::Mark() {
    if (usesCounter) {
        LARGE_INTEGER now;
        now.QuadPart = lastCount;
        QueryPerformanceCounter(&now);
        lastCount = now.QuadPart;
    } else {
        lastMillis = timeGetTime();
    }
}

void Scene::UpdateFrameRate() {
    frameTime = static_cast<float>(timer.Elapsed());
    timer.Mark();
    if (frameTime > 0.04f) {
        // Slower than 25 frames per second: show this frame's own rate.
        rateTime = 0.0f;
        rateFrames = 0.0f;
        displayRate = 1.0f / frameTime;
    } else {
        rateTime += frameTime;
        rateFrames += 1.0f;
        if (rateTime > 0.2f) {
            displayRate = rateFrames / rateTime;
            rateTime = 0.0f;
            rateFrames = 0.0f;
        }
    }
}
