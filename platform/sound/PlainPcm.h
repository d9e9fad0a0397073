#pragma once
// Uncompressed sounds, read without the decoding libraries.
//
// Nearly every sound the program plays is a short uncompressed WAV or AIFF file. Reading one
// takes no codec at all, and doing it here means FFmpeg, with the hundred libraries it brings
// along, is only loaded for what really needs it: movies and compressed sounds.
//
// Read here: RIFF/WAVE with integer PCM (format 1, or the extensible format with the PCM
// sub-format and a plain mono or stereo channel mask), AIFF, and AIFF-C stored as 'NONE' (or
// 'sowt' at 16 bits); 8, 16, 24 or 32 bits a sample; one or two channels; 1 to 384,000 frames a
// second. The samples come out exactly as FFmpeg's decoder and resampler give them for the same
// file: 16-bit, interleaved, at the file's rate and channel count.
//
// Anything else is "not plain" and left to FFmpeg, which has the last word: compressed or
// floating-point samples, more channels, and every file whose header we would have to guess at
// (a data chunk running past the end of the file or declared empty, chunks out of order or of
// odd size, an AIFF whose frame count disagrees with its sound data).

#include <cstdint>
#include <vector>

namespace platform {

struct PlainPcm {
    std::vector<int16_t> samples; // interleaved
    int32_t channels = 0;
    int32_t rate = 0;
};

// Reads bytes [at, at + count) of the file into `buffer`; false when they are not all there.
class ByteReader {
  public:
    virtual bool readAt(int64_t at, void* buffer, int64_t count) = 0;

  protected:
    ~ByteReader() = default;
};

// The file's sound when it is plain (at most `maxSeconds` of it; more is cut off, as FFmpeg's
// path does); false, with `out` untouched, when it is not plain or holds no sample frame.
bool readPlainPcm(ByteReader& file, int64_t size, int64_t maxSeconds, PlainPcm& out);

} // namespace platform
