#pragma once
// QuickTime Animation ('rle ') movies read without the decoding libraries.
//
// The movies the program ships with are small run-length coded QuickTime movies; reading them
// here keeps FFmpeg, and the hundred libraries it brings along, out of the process unless a
// movie or sound really needs it (platform/sound/MediaLibraries.h).
//
// Read here: a plain QuickTime file whose movie holds exactly one track, a video track whose one
// sample description is QuickTime Animation in any of its depths (1, 2, 4 and 8 bits with the
// default colours or the description's own colour table, 8-bit-and-less grey, 16, 24 and 32
// bits), at a constant frame rate, with no edit list other than the plain one. Its pictures and
// times come out as FFmpeg's demuxer and decoder give them for the same file.
//
// Anything else is "not ours" and left to FFmpeg. A file that is ours but damaged (a table
// counting past its box, samples outside the file, a size no video has) is refused: the caller
// reports it like any movie that does not decode. Nothing is ever read outside the file.

#include "platform/sound/PlainPcm.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

struct AnimationSample {
    int64_t offset = 0;
    uint32_t size = 0;
    int64_t time = 0; // in the track's time scale
};

struct AnimationTrack {
    int32_t width = 0;
    int32_t height = 0;
    int32_t depth = 0;             // as in the sample description: 1..32, or 33..40 for grey
    std::vector<uint32_t> colours; // 0xFFRRGGBB by index, for 8 bits and less
    uint32_t timeScale = 1;        // units a second
    int64_t duration = 0;          // in the time scale
    int64_t frameDuration = 0;     // the constant frame step, in the time scale
    std::vector<AnimationSample> samples;
};

enum class AnimationRead { notOurs, damaged, read };

inline constexpr int32_t kMaxAnimationSide = 4096;
// More frames than this is taken as damage (a day at 25 frames a second and then some).
inline constexpr int64_t kMaxAnimationSamples = int64_t(1) << 22;

AnimationRead readAnimationTrack(ByteReader& file, int64_t size, AnimationTrack& out);

// Decodes the frames of a track one after the other. Each frame changes the picture the
// previous ones left (a frame may touch only some lines, or skip pixels); the picture starts
// out as all zero bits, as FFmpeg's does.
class AnimationDecoder {
  public:
    // False for a size or depth no track can have.
    bool reset(int32_t width, int32_t height, int32_t depth, std::vector<uint32_t> colours);
    // Applies one frame's bytes. Damaged bytes stop the frame where they start; what was drawn
    // until then stays. Never reads outside [data, data + size).
    void decode(const uint8_t* data, size_t size);
    // The picture as 0xFFRRGGBB, row after row.
    void picture(uint32_t* out) const;

  private:
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t depth_ = 0;
    int32_t bits_ = 0; // bits a pixel once grey is folded in
    std::vector<uint32_t> colours_;
    std::vector<uint32_t> pixels_; // the raw value of each pixel: index, 555, RGB or ARGB
};

} // namespace platform
