#pragma once
// The clock every movie and sound runs by: microseconds from a monotonic source. Playback
// positions, pass ends and silent sounds are all measured against it, so a test that replaces
// it can step playback forward exactly, without waiting.

#include <cstdint>

namespace platform {

int64_t mediaClockMicros();
// Tests replace the clock; null restores the real one.
void setMediaClockForTesting(int64_t (*source)());

} // namespace platform
