// The movie and sound open path over arbitrary bytes: container probing, full decoding of the
// soundtrack, the first frame, the video header walk, then a looped playback stepped through by
// a hand-driven clock so that later frames, rewinds and pass ends are decoded and drawn too.

#include "platform/movie/Movie.h"
#include "platform/pictures/Pixmap.h"
#include "platform/sound/MediaClock.h"

#include <cstddef>
#include <cstdint>

namespace {

int64_t gNow = 0;
int64_t now() {
    return gNow;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::setMediaClockForTesting(&now);
    platform::Movie movie;
    if (movie.openMemory(data, size).failure != platform::Movie::Failure::none)
        return 0;
    platform::Pixmap target(40, 30);
    movie.setOrigin(-3, -2);
    movie.attach(&target);
    movie.task();
    movie.start(2);
    // Twelve steps across two passes, with a pause in the middle.
    int64_t step = movie.durationMicros() / 6 + 1;
    for (int i = 0; i < 12 && movie.active(); ++i) {
        gNow += step;
        if (i == 5)
            movie.pause();
        if (i == 7)
            movie.resume();
        movie.task();
    }
    movie.stop();
    movie.task();
    return 0;
}
