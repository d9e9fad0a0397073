/*
 * Gives microseconds from the test source when one is set, otherwise from steady_clock since its
 * epoch.
 */
#include "platform/sound/MediaClock.h"

#include <chrono>

namespace platform {
namespace {

int64_t (*gSource)() = nullptr;

} // namespace

int64_t mediaClockMicros() {
    if (gSource)
        return gSource();
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void setMediaClockForTesting(int64_t (*source)()) {
    gSource = source;
}

} // namespace platform
