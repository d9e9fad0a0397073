// How much of a movie's soundtrack is held in memory. stretched.mov (make-fixtures.sh) has two
// 32 x 24 frames and a 0.2 s tone at 8000 frames per second; its second frame is declared to
// last 78,643 seconds. The tests rewrite the two time-to-sample entries of its video track to
// place the frames elsewhere.

#include "platform/movie/Movie.h"

#include "support/MediaFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr int64_t kVideoScale = 10240; // units per second of the fixture's video track

void putBE32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + size_t(i)] = uint8_t(value >> (24 - 8 * i));
}

// stretched.mov with its first frame lasting `first` and its second `second` video units.
std::vector<uint8_t> framesLasting(uint32_t first, uint32_t second) {
    std::vector<uint8_t> bytes = fixtures::readBytes(fixtures::mediaFixture("stretched.mov"));
    const std::string tag = "stts";
    auto at = std::search(bytes.begin(), bytes.end(), tag.begin(), tag.end());
    EXPECT_NE(at, bytes.end());
    if (at == bytes.end())
        return {};
    // Past the tag, version and flags and the entry count: entries of (count, duration).
    size_t entries = size_t(at - bytes.begin()) + 12;
    putBE32(bytes, entries + 4, first);
    putBE32(bytes, entries + 12, second);
    return bytes;
}

} // namespace

TEST(MovieSoundtrack, IsPaddedToTheEndOfTheFramesTheFileHoldsAndNoFurther) {
    const struct {
        const char* what;
        uint32_t first, second;   // frame lengths in video units
        int64_t durationMicros;   // the movie's playing length
        int64_t soundtrackFrames; // held in memory, silence included
    } cases[] = {
        {"a sound as long as the frames", 1024, 1024, 200000, 1600},
        {"frames longer than the sound are matched with silence", 4096, 4096, 800000, 6400},
        // The declared day is still the movie's length, played out by the clock; only the
        // silence to fill it is not held.
        {"a last frame declared to last a day", 1024, uint32_t(78643 * kVideoScale),
         78643 * int64_t(1000000), 1600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = framesLasting(c.first, c.second);
        platform::Movie movie;
        ASSERT_EQ(movie.openMemory(bytes.data(), bytes.size()).failure,
                  platform::Movie::Failure::none);
        EXPECT_EQ(movie.durationMicros(), c.durationMicros);
        EXPECT_EQ(movie.soundtrackRate(), 8000);
        EXPECT_EQ(movie.soundtrackFrames(), c.soundtrackFrames);
    }
}

TEST(MovieSoundtrack, FramesTooFarApartToPadForAreRefusedAsDamage) {
    // The second frame comes after most of a day (inside the track's declared length): silence
    // up to it would be gigabytes.
    std::vector<uint8_t> bytes = framesLasting(uint32_t(78000 * kVideoScale), 1024);
    platform::Movie movie;
    platform::Movie::OpenResult result = movie.openMemory(bytes.data(), bytes.size());
    EXPECT_EQ(result.failure, platform::Movie::Failure::cannotCreate);
    EXPECT_LT(result.code, 0);
    EXPECT_FALSE(movie.isOpen());
}
