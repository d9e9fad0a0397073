// The QuickTime Animation reader on its own, over arbitrary bytes: the movie's boxes and tables,
// then every frame of what it accepts, decoded one after the other and turned into a picture.
// The first bytes also serve as a frame on their own, in each depth, so that the decoder sees
// any run of codes without a file around it.

#include "platform/movie/QuickTimeAnimation.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

struct Memory final : platform::ByteReader {
    const uint8_t* data;
    int64_t size;
    Memory(const uint8_t* d, size_t s) : data(d), size(int64_t(s)) {}
    bool readAt(int64_t at, void* buffer, int64_t count) override {
        if (at < 0 || count < 0 || at > size || count > size - at)
            return false;
        std::memcpy(buffer, data + at, size_t(count));
        return true;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::AnimationDecoder decoder;
    std::vector<uint32_t> picture;
    if (size > 2) {
        // A bare frame: the first two bytes choose the depth and the width.
        static const int32_t kDepths[] = {1, 2, 4, 8, 16, 24, 32, 34, 36, 40};
        const int32_t depth = kDepths[data[0] % 10];
        const int32_t width = 1 + data[1] % 64;
        if (decoder.reset(width, 9, depth, std::vector<uint32_t>(256, 0xFF123456u))) {
            decoder.decode(data + 2, size - 2);
            decoder.decode(data + 2, size - 2);
            picture.resize(size_t(width) * 9);
            decoder.picture(picture.data());
        }
    }
    Memory file(data, size);
    platform::AnimationTrack track;
    if (platform::readAnimationTrack(file, file.size, track) != platform::AnimationRead::read)
        return 0;
    if (!decoder.reset(track.width, track.height, track.depth, track.colours))
        return 0;
    picture.resize(size_t(track.width) * size_t(track.height));
    std::vector<uint8_t> bytes;
    size_t decoded = 0;
    for (const platform::AnimationSample& sample : track.samples) {
        bytes.resize(sample.size);
        if (!file.readAt(sample.offset, bytes.data(), sample.size))
            __builtin_trap(); // the reader vouched for these bytes
        decoder.decode(bytes.data(), bytes.size());
        if (++decoded > 64)
            break;
    }
    decoder.picture(picture.data());
    return 0;
}
