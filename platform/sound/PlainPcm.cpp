/*
 * Recognises uncompressed WAV, AIFF and AIFF-C files from their headers and turns their samples
 * into interleaved 16-bit values. readPlainPcm checks the 12-byte header, then readWave or
 * readAiff walk the chunks through walkChunks. They fill one Layout from the format chunk and then
 * from the sound-data chunk, and any chunk order or size they do not expect refuses the whole
 * file. The samples are then read in blocks of at most 64 KiB and reduced one at a time by
 * sample().
 */
#include "platform/sound/PlainPcm.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace platform {
namespace {

constexpr int32_t kMaxRate = 384000; // as the decoding path accepts
// Upper bound on the size of one read; readPlainPcm rounds it down to whole frames.
constexpr int64_t kBlockBytes = 65536;

// Little- and big-endian readers of 16- and 32-bit fields; the caller must have that many bytes
// readable at p.
uint16_t le16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}
uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t be16(const uint8_t* p) {
    return uint16_t(p[0] << 8 | p[1]);
}
uint32_t be32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}
// Compares the four bytes at p with a four-character chunk or form tag; the literal's terminating
// NUL is not compared.
bool is(const uint8_t* p, const char (&tag)[5]) {
    return std::memcmp(p, tag, 4) == 0;
}

// Where the samples are and how they are stored.
struct Layout {
    int32_t channels = 0;
    int32_t rate = 0;
    int32_t bytes = 0; // per sample
    bool bigEndian = false;
    bool offsetBinary = false; // 8-bit WAV samples are unsigned
    // Byte offset of the first sample frame in the file.
    int64_t dataStart = 0;
    // Whole frames in the sound data; a partial frame at its end is dropped.
    int64_t frames = 0;
};

// The shapes both readers accept: mono or stereo, whole-byte samples of 8 to 32 bits, and a rate
// from 1 to kMaxRate.
bool plainShape(int32_t channels, int32_t bits, int64_t rate) {
    return (channels == 1 || channels == 2) &&
           (bits == 8 || bits == 16 || bits == 24 || bits == 32) && rate >= 1 && rate <= kMaxRate;
}

// The rest of the extensible format's sub-format identifier after its first two bytes, which
// name the format (1: PCM).
constexpr std::array<uint8_t, 14> kGuidTail = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                               0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// size is the chunk's declared length, while f always has 40 readable bytes, zero past the chunk.
// Tag 1 passes straight on. The extensible tag also needs a 22-byte extension, a mask of zero or
// the plain one (0x4 mono, 0x3 stereo) and the PCM sub-format. Block alignment must equal one
// frame, e.g. stereo 16-bit: 2 × 16 / 8 = 4 bytes.
bool readWaveFormat(const uint8_t* f, uint32_t size, Layout& layout) {
    if (size < 16)
        return false;
    const uint16_t tag = le16(f);
    const int32_t channels = le16(f + 2);
    const uint32_t rate = le32(f + 4);
    const uint16_t blockAlign = le16(f + 12);
    const int32_t bits = le16(f + 14);
    if (tag == 0xFFFE) {
        // The channel mask must say what FFmpeg assumes for a plain file, or it remixes.
        const uint32_t mask = size >= 40 ? le32(f + 20) : 1;
        const uint32_t plainMask = channels == 1 ? 0x4 : 0x3;
        if (size < 40 || le16(f + 16) < 22 || (mask != 0 && mask != plainMask) ||
            le16(f + 24) != 1 || std::memcmp(f + 26, kGuidTail.data(), kGuidTail.size()) != 0)
            return false;
    } else if (tag != 1) {
        return false;
    }
    if (!plainShape(channels, bits, rate) || blockAlign != channels * bits / 8)
        return false;
    layout.channels = channels;
    layout.rate = int32_t(rate);
    layout.bytes = bits / 8;
    layout.offsetBinary = bits == 8;
    return true;
}

// What a chunk visitor decides: keep walking, stop with the data located, or stop and refuse the
// file.
enum class Chunk { next, found, refused };

// Walks the chunks after the file's 12-byte header until `visit` finds the sound data or refuses
// the file. Every chunk must lie inside the file, and one passed over must be of even length.
template <typename Visit>
bool walkChunks(ByteReader& file, int64_t size, bool bigEndian, Visit visit) {
    uint8_t head[8];
    // The walk ends, refusing, when fewer than eight bytes remain for a chunk header or the header
    // cannot be read.
    for (int64_t at = 12; at + 8 <= size && file.readAt(at, head, 8);) {
        const uint32_t length = bigEndian ? be32(head + 4) : le32(head + 4);
        const int64_t body = at + 8;
        // Compared as size - body so that body + length cannot overflow; a chunk running past the
        // end is refused.
        if (length > size - body)
            return false;
        const Chunk seen = visit(head, body, length);
        if (seen != Chunk::next)
            return seen == Chunk::found;
        // An odd-length chunk would be followed by a pad byte; such a file is refused.
        if (length % 2 != 0)
            return false;
        at = body + length;
    }
    return false;
}

// Accepts exactly one fmt chunk, which must come before a non-empty data chunk; other chunks are
// skipped.
bool readWave(ByteReader& file, int64_t size, Layout& layout) {
    bool haveFormat = false;
    return walkChunks(file, size, false, [&](const uint8_t* head, int64_t body, uint32_t length) {
        if (is(head, "fmt ")) {
            // Zeroed so that a short fmt chunk leaves the extension fields zero for
            // readWaveFormat.
            uint8_t format[40] = {};
            if (haveFormat || !file.readAt(body, format, std::min<int64_t>(length, 40)) ||
                !readWaveFormat(format, length, layout))
                return Chunk::refused;
            haveFormat = true;
        } else if (is(head, "data")) {
            if (!haveFormat || length == 0)
                return Chunk::refused;
            layout.dataStart = body;
            // E.g. a 1000-byte data chunk of stereo 24-bit frames (6 bytes each) gives 166 frames;
            // the last 4 bytes are never read.
            layout.frames = length / (layout.channels * layout.bytes);
            return Chunk::found;
        }
        return Chunk::next;
    });
}

// The 80-bit extended sample rate, when it is a whole number.
bool extendedRate(const uint8_t* p, int64_t& rate) {
    // A set sign bit, a zero mantissa, or a value that is not a whole number up to kMaxRate is
    // refused. Example: 44,100 is stored as exponent field 0x400E with mantissa 44100 << 48, so
    // exponent = 16398 - 16383 - 63 = -48. The low 48 bits are zero, so the rate is the mantissa
    // shifted right by 48.
    const int32_t exponent = int32_t(be16(p) & 0x7FFF) - 16383 - 63;
    uint64_t mantissa = 0;
    for (int i = 2; i < 10; ++i)
        mantissa = mantissa << 8 | p[i];
    if ((p[0] & 0x80) || mantissa == 0 || exponent > 0 || exponent < -63)
        return false;
    const int32_t shift = -exponent;
    // Any bit shifted out would be a fraction of a frame a second.
    if (shift > 0 && (mantissa & ((uint64_t(1) << shift) - 1)) != 0)
        return false;
    const uint64_t whole = mantissa >> shift;
    if (whole > uint64_t(kMaxRate))
        return false;
    rate = int64_t(whole);
    return true;
}

// The common chunk must come once and before the sound-data chunk. AIFF-C adds a four-byte
// compression type at offset 18, which is why 22 bytes are read instead of 18.
bool readAiff(ByteReader& file, int64_t size, bool compressed, Layout& layout) {
    bool haveCommon = false;
    int64_t declaredFrames = 0;
    return walkChunks(file, size, true, [&](const uint8_t* head, int64_t body, uint32_t length) {
        if (is(head, "COMM")) {
            uint8_t common[22];
            const uint32_t needed = compressed ? 22 : 18;
            int64_t rate = 0;
            if (haveCommon || length < needed || !file.readAt(body, common, needed) ||
                !extendedRate(common + 8, rate))
                return Chunk::refused;
            const int32_t channels = be16(common);
            const int32_t bits = be16(common + 6);
            if (!plainShape(channels, bits, rate))
                return Chunk::refused;
            layout.bigEndian = true;
            // 'sowt' means little-endian samples and is accepted only at 16 bits; any type other
            // than it and 'NONE' is refused.
            if (compressed) {
                if (is(common + 18, "sowt") && bits == 16)
                    layout.bigEndian = false;
                else if (!is(common + 18, "NONE"))
                    return Chunk::refused;
            }
            layout.channels = channels;
            layout.rate = int32_t(rate);
            layout.bytes = bits / 8;
            // The frame count from the common chunk; it must later match the size of the sound
            // data exactly.
            declaredFrames = be32(common + 2);
            haveCommon = true;
        } else if (is(head, "SSND")) {
            uint8_t offset[4];
            // The first four bytes give the offset of the samples past the chunk's 8-byte
            // preamble; the offset must fit inside the chunk.
            if (!haveCommon || length < 8 || !file.readAt(body, offset, 4) ||
                be32(offset) > length - 8)
                return Chunk::refused;
            const int64_t bytes = int64_t(length) - 8 - be32(offset);
            const int64_t frameBytes = int64_t(layout.channels) * layout.bytes;
            // E.g. 1000 declared stereo 16-bit frames need exactly 4000 bytes after the offset, or
            // the file is refused.
            if (declaredFrames == 0 || declaredFrames * frameBytes != bytes)
                return Chunk::refused;
            layout.dataStart = body + 8 + be32(offset);
            layout.frames = declaredFrames;
            return Chunk::found;
        }
        return Chunk::next;
    });
}

// One sample as 16 bits: its two most significant bytes (one for 8-bit samples, signed or
// offset binary), as the decoder and resampler reduce it.
int16_t sample(const uint8_t* p, const Layout& layout) {
    const int32_t n = layout.bytes;
    // The high byte is the first stored byte for big-endian data and the last for little-endian;
    // the low byte is its neighbour, or zero at 8 bits. E.g. little-endian 24-bit bytes 12 34 56
    // give 0x5634, and an 8-bit WAV byte 0xFF gives 0x7F00 after the flip.
    const uint8_t high = layout.bigEndian ? p[0] : p[n - 1];
    const uint8_t low = n < 2 ? 0 : layout.bigEndian ? p[1] : p[n - 2];
    const uint8_t flip = layout.offsetBinary ? 0x80 : 0x00;
    return int16_t(uint16_t(uint16_t(high ^ flip) << 8 | low));
}

} // namespace

// out is assigned only after every read succeeded, so any failure leaves it as it was.
bool readPlainPcm(ByteReader& file, int64_t size, int64_t maxSeconds, PlainPcm& out) {
    uint8_t header[12];
    if (size < 12 || !file.readAt(0, header, 12))
        return false;
    Layout layout;
    bool plain = false;
    if (is(header, "RIFF") && is(header + 8, "WAVE"))
        plain = readWave(file, size, layout);
    else if (is(header, "FORM") && (is(header + 8, "AIFF") || is(header + 8, "AIFC")))
        plain = readAiff(file, size, is(header + 8, "AIFC"), layout);
    // Caps the length at maxSeconds, e.g. 10 s at 44,100 Hz is 441,000 frames. When neither reader
    // accepted the file, the layout is still all zeros, so frames is 0 as well.
    const int64_t frames = std::min(layout.frames, maxSeconds * layout.rate);
    if (!plain || frames <= 0)
        return false;

    const int64_t frameBytes = int64_t(layout.channels) * layout.bytes;
    std::vector<int16_t> samples(size_t(frames * layout.channels));
    // A block holds whole frames only: for stereo 24-bit that is 10,922 frames, or 65,532 bytes. A
    // short clip gets a block of just its own size.
    std::vector<uint8_t> block(size_t(std::min(frames, kBlockBytes / frameBytes) * frameBytes));
    int16_t* to = samples.data();
    for (int64_t done = 0; done < frames;) {
        const int64_t count = std::min<int64_t>(frames - done, int64_t(block.size()) / frameBytes);
        // A read failing part-way refuses the file, even though some samples were already
        // converted.
        if (!file.readAt(layout.dataStart + done * frameBytes, block.data(), count * frameBytes))
            return false;
        // Steps one sample at a time, so the channels stay interleaved as they were stored.
        for (const uint8_t* from = block.data(); from < block.data() + count * frameBytes;
             from += layout.bytes)
            *to++ = sample(from, layout);
        done += count;
    }
    out.samples = std::move(samples);
    out.channels = layout.channels;
    out.rate = layout.rate;
    return true;
}

} // namespace platform
