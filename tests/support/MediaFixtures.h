#pragma once
// Sound and movie fixtures for the media tests, benchmarks and fuzz seeds: a tone written as a
// WAV file in code, the small committed movies and sounds of tests/media/fixtures (see the
// script there for how each was made and what colours the movies hold), a media clock that
// tests step by hand, and a scratch folder removed again at the end.

#include "platform/sound/MediaClock.h"

#include "LittleEndian.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fixtures {

// The build names the fixture folder: __FILE__ may be relative when the compiler cache
// rewrites paths.
inline std::string mediaFixture(const char* name) {
    return (std::filesystem::path(VT_MEDIA_FIXTURES_DIR) / name).string();
}

inline std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A 16-bit PCM WAV file holding a 440 Hz tone of `ms` milliseconds.
inline std::vector<uint8_t> toneWav(int32_t ms, int32_t rate = 22050, int32_t channels = 1) {
    const uint32_t frames = uint32_t(int64_t(rate) * ms / 1000);
    const uint32_t dataBytes = frames * uint32_t(channels) * 2;
    std::vector<uint8_t> out;
    auto put32 = [&](uint32_t v) { putLE(out, v, 4); };
    auto put16 = [&](uint16_t v) { putLE(out, v, 2); };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(t[i]));
    };
    tag("RIFF");
    put32(36 + dataBytes);
    tag("WAVE");
    tag("fmt ");
    put32(16);
    put16(1); // PCM
    put16(uint16_t(channels));
    put32(uint32_t(rate));
    put32(uint32_t(rate * channels * 2));
    put16(uint16_t(channels * 2));
    put16(16);
    tag("data");
    put32(dataBytes);
    for (uint32_t i = 0; i < frames; ++i) {
        auto sample = int16_t(8000.0 * std::sin(2.0 * M_PI * 440.0 * i / rate));
        for (int32_t c = 0; c < channels; ++c)
            put16(uint16_t(sample));
    }
    return out;
}

// Colour of quadrant q (0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right) in frame k of
// the fixture movies, as 0xFFRRGGBB (see make-fixtures.sh).
inline uint32_t quadrantColour(int32_t frame, int32_t quadrant) {
    uint32_t r = uint32_t(0x10 + 0x40 * quadrant + 8 * frame) & 0xFF;
    uint32_t g = uint32_t(0x80 + 0x10 * frame) & 0xFF;
    uint32_t b = uint32_t(0x30 * quadrant);
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

// The colour of movie pixel (x, y) in frame k of a fixture movie of the given size.
inline uint32_t movieColour(int32_t frame, int32_t x, int32_t y, int32_t width, int32_t height) {
    return quadrantColour(frame, (y >= height / 2 ? 2 : 0) + (x >= width / 2 ? 1 : 0));
}

// Replaces the media clock while it lives; time moves only through `advance`.
class ManualMediaClock {
  public:
    ManualMediaClock() {
        now() = 1000000;
        platform::setMediaClockForTesting(&ManualMediaClock::read);
    }
    ~ManualMediaClock() { platform::setMediaClockForTesting(nullptr); }
    ManualMediaClock(const ManualMediaClock&) = delete;
    ManualMediaClock& operator=(const ManualMediaClock&) = delete;

    void advanceMs(int64_t ms) { now() += ms * 1000; }

  private:
    static int64_t& now() {
        static int64_t value = 0;
        return value;
    }
    static int64_t read() { return now(); }
};

class ScratchFolder {
  public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vt-media-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string file(const std::string& name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

} // namespace fixtures
