#pragma once
// Frame time stepped by hand, for tests of the sleeping stage: installs a frame clock at 0 on the
// test stage (after dispatch::createStageForTesting) and fires the window's frame the way the
// loop would, at the moment it was armed for, without waiting:
//
//     SteppedFrames frames;
//     frames.wakeUntil(1000);        // every armed frame up to 1 s; returns the wake-ups
//     frames.advance(130);           // time passes with nothing armed due ...
//     dispatch::deliverKey('a');     // ... and an event arrives

#include "shell/Dispatch.h"

#include <algorithm>
#include <cstdint>

class SteppedFrames {
  public:
    SteppedFrames() {
        gNow = 0;
        dispatch::setFrameClockForTesting([] { return gNow; });
        dispatch::beginFrames();
    }
    // Back to the test stage's clock that stands still (no tick is found overdue after this).
    ~SteppedFrames() {
        dispatch::setFrameClockForTesting([] { return int64_t(0); });
    }
    SteppedFrames(const SteppedFrames&) = delete;
    SteppedFrames& operator=(const SteppedFrames&) = delete;

    static int64_t nowMs() { return gNow / 1000; }
    static void advance(int32_t ms) { gNow += int64_t(ms) * 1000; }

    // The next armed frame, if it is due by `untilMs`: the clock moves to it and it fires.
    static bool wakeNext(int64_t untilMs) {
        const int64_t due = dispatch::armedFrameDue();
        if (due < 0 || due > untilMs * 1000)
            return false;
        gNow = std::max(gNow, due);
        dispatch::deliverFrameTimer();
        return true;
    }
    // Every armed frame up to `untilMs`, then the clock stands at `untilMs`; the wake-ups.
    static int wakeUntil(int64_t untilMs) {
        int wakes = 0;
        while (wakeNext(untilMs))
            ++wakes;
        gNow = std::max(gNow, untilMs * 1000);
        return wakes;
    }

  private:
    static inline int64_t gNow = 0;
};
