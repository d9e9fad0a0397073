// Uncompressed sounds are read without FFmpeg. FFmpeg itself is the oracle: every file below is
// opened both ways and must give the same samples, channels and rate, and the same verdict
// where it is not plain (which then simply goes to FFmpeg).

#include "platform/sound/PlainPcm.h"
#include "platform/movie/Movie.h"
#include "platform/sound/MediaLayer.h"

#include "support/MediaFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Appends the low `bytes` bytes of value, most significant first when bigEndian: put(out, 0x1234,
// 2, true) gives 0x12 0x34, and with false 0x34 0x12.
void put(Bytes& out, uint64_t value, int bytes, bool bigEndian) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8_t(value >> (8 * (bigEndian ? bytes - 1 - i : i))));
}
void tag(Bytes& out, const char* t) {
    out.insert(out.end(), t, t + 4);
}
// Writes an IFF-style chunk (tag, 4-byte body length, body) and after an odd body a zero pad byte
// that the length does not count, so the next chunk starts at an even offset.
void chunk(Bytes& out, const char* id, const Bytes& body, bool bigEndian) {
    tag(out, id);
    put(out, body.size(), 4, bigEndian);
    out.insert(out.end(), body.begin(), body.end());
    if (body.size() % 2)
        out.push_back(0);
}

// Sample bytes that reach every value of every byte position, extremes included.
Bytes sampleBytes(size_t count) {
    Bytes data(count);
    // Multiplying by the odd 37 runs through all 256 byte values in any 256 consecutive indexes,
    // and the i / 256 term moves the sequence on by one for each later run of 256.
    for (size_t i = 0; i < count; ++i)
        data[i] = uint8_t(i * 37 + 11 + i / 256);
    // Whenever there are at least four bytes, the first four are fixed at 0x80, 0x80, 0x7F, 0x7F.
    if (count >= 4) {
        data[0] = data[1] = 0x80;
        data[2] = data[3] = 0x7F;
    }
    return data;
}

// One generated WAV file; the defaults give 16-bit mono at 22050 Hz with 301 frames, that is 602
// bytes of data.
struct Wave {
    uint16_t format = 1;
    int channels = 1;
    int bits = 16;
    uint32_t rate = 22050;
    int frames = 301;
    uint32_t mask = 0; // extensible only
    bool listFirst = false;
    // Added to the real data length to give the length the data chunk declares: -602 on the
    // defaults declares it empty, 4000 declares far more than follows.
    int64_t dataLengthChange = 0; // declared minus real
    bool dataBeforeFormat = false;
};

Bytes wave(const Wave& w) {
    Bytes fmt;
    // Bytes per frame, by integer division: 12-bit mono gives 1, so its 301 frames hold 301 bytes.
    const int align = w.channels * w.bits / 8;
    put(fmt, w.format, 2, false);
    put(fmt, uint64_t(w.channels), 2, false);
    put(fmt, w.rate, 4, false);
    put(fmt, uint64_t(w.rate) * uint64_t(align), 4, false);
    put(fmt, uint64_t(align), 2, false);
    put(fmt, uint64_t(w.bits), 2, false);
    // For format 0xFFFE the format chunk also carries a 22-byte extension: the bit count again,
    // the channel mask and the 16 bytes below.
    if (w.format == 0xFFFE) {
        put(fmt, 22, 2, false);
        put(fmt, uint64_t(w.bits), 2, false);
        put(fmt, w.mask, 4, false);
        const uint8_t pcm[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        fmt.insert(fmt.end(), pcm, pcm + 16);
    }
    Bytes body;
    tag(body, "WAVE");
    if (w.listFirst)
        chunk(body, "LIST", Bytes{'I', 'N', 'F', 'O'}, false);
    const Bytes data = sampleBytes(size_t(w.frames * align));
    // The data chunk is built here rather than with chunk() so that its declared length can differ
    // from the bytes written; the pad byte still follows the real length, so 101 bytes of 8-bit
    // mono get one.
    Bytes dataChunk;
    tag(dataChunk, "data");
    put(dataChunk, uint64_t(int64_t(data.size()) + w.dataLengthChange), 4, false);
    dataChunk.insert(dataChunk.end(), data.begin(), data.end());
    if (data.size() % 2)
        dataChunk.push_back(0);
    // The data chunk goes ahead of the format chunk or after it; an optional LIST chunk always
    // comes first of all.
    if (w.dataBeforeFormat)
        body.insert(body.end(), dataChunk.begin(), dataChunk.end());
    chunk(body, "fmt ", fmt, false);
    if (!w.dataBeforeFormat)
        body.insert(body.end(), dataChunk.begin(), dataChunk.end());
    Bytes file;
    chunk(file, "RIFF", body, false);
    return file;
}

// One generated AIFF, or AIFC when compression names a four-character type.
struct Aiff {
    const char* compression = nullptr; // null: plain AIFF
    int channels = 1;
    int bits = 16;
    uint32_t rate = 22050;
    int frames = 301;
    int declaredFrames = -1; // -1: as written
};

Bytes aiff(const Aiff& a) {
    Bytes comm;
    put(comm, uint64_t(a.channels), 2, true);
    put(comm, uint64_t(a.declaredFrames < 0 ? a.frames : a.declaredFrames), 4, true);
    put(comm, uint64_t(a.bits), 2, true);
    // The rate as an 80-bit extended number.
    int exponent = 16383 + 31;
    uint64_t mantissa = uint64_t(a.rate) << 32;
    // The rate is normalised so that the mantissa's top bit is set: 22050 lies between 2^14 and
    // 2^15, so rate << 32 has its top bit at 46, is shifted 17 times, and the exponent ends at
    // 16383 + 14.
    while (!(mantissa & (uint64_t(1) << 63))) {
        mantissa <<= 1;
        --exponent;
    }
    put(comm, uint64_t(exponent), 2, true);
    put(comm, mantissa, 8, true);
    if (a.compression) {
        tag(comm, a.compression);
        comm.push_back(0); // empty name, padded
        comm.push_back(0);
    }
    Bytes ssnd;
    // Eight zero bytes come before the samples; DamagedHeadersAreNotPlain sets the top byte of the
    // first four, which it calls the sound data's offset.
    put(ssnd, 0, 8, true);
    const Bytes data = sampleBytes(size_t(a.frames * a.channels * a.bits / 8));
    ssnd.insert(ssnd.end(), data.begin(), data.end());
    Bytes body;
    // The form type is AIFC exactly when a compression type was written into COMM.
    tag(body, a.compression ? "AIFC" : "AIFF");
    chunk(body, "COMM", comm, true);
    chunk(body, "SSND", ssnd, true);
    Bytes file;
    chunk(file, "FORM", body, true);
    return file;
}

// What one opening reports, compared field by field between plain and FFmpeg reading.
struct Reading {
    platform::Movie::Failure failure;
    int32_t channels;
    int32_t rate;
    int64_t durationMicros;
    std::vector<int16_t> samples;
};

// readPlainSounds is a process-wide switch, so it is always turned back on before returning; the
// braced list is evaluated in order, so openMemory runs before the soundtrack queries.
Reading openWith(bool plain, const Bytes& bytes) {
    platform::Movie::readPlainSounds(plain);
    platform::Movie movie;
    Reading r{movie.openMemory(bytes.data(), bytes.size()).failure, movie.soundtrackChannels(),
              movie.soundtrackRate(), movie.durationMicros(), movie.soundtrackSamples()};
    platform::Movie::readPlainSounds(true);
    return r;
}

// Holds only a reference, so the bytes must outlive the reader, as they do in isPlain.
class MemoryReader final : public platform::ByteReader {
  public:
    explicit MemoryReader(const Bytes& bytes) : bytes_(bytes) {}
    bool readAt(int64_t at, void* buffer, int64_t count) override {
        // Comparing count with size - at, rather than adding at + count, cannot overflow once at
        // is known to lie within the buffer; a read ending exactly at the end succeeds, one byte
        // further fails.
        if (at < 0 || count < 0 || at > int64_t(bytes_.size()) ||
            count > int64_t(bytes_.size()) - at)
            return false;
        std::memcpy(buffer, bytes_.data() + at, size_t(count));
        return true;
    }

  private:
    const Bytes& bytes_;
};

// Asks the plain reader alone, over the whole length, whether the bytes are plain.
bool isPlain(const Bytes& bytes) {
    MemoryReader reader(bytes);
    platform::PlainPcm sound;
    return platform::readPlainPcm(reader, int64_t(bytes.size()), 600, sound);
}

struct Case {
    const char* name;
    Bytes bytes;
    bool plain;
};

TEST(PlainSound, ReadsAsFFmpegDoesAndLeavesEverythingElseToIt) {
    std::vector<Case> cases = {
        {"wav 8-bit mono", wave({.bits = 8, .frames = 301}), true},
        {"wav 16-bit mono", wave({.rate = 11025}), true},
        {"wav 16-bit stereo", wave({.channels = 2, .rate = 44100}), true},
        {"wav 24-bit stereo", wave({.channels = 2, .bits = 24, .rate = 48000}), true},
        {"wav 32-bit mono", wave({.bits = 32, .rate = 8000}), true},
        {"wav extensible stereo", wave({.format = 0xFFFE, .channels = 2, .bits = 16, .mask = 0x3}),
         true},
        {"wav extensible without mask", wave({.format = 0xFFFE, .bits = 24, .mask = 0}), true},
        {"wav list chunk first, odd data", wave({.bits = 8, .frames = 101, .listFirst = true}),
         true},
        {"aiff 8-bit mono", aiff({.bits = 8}), true},
        {"aiff 16-bit stereo", aiff({.channels = 2, .rate = 44100}), true},
        {"aiff 24-bit mono", aiff({.bits = 24, .rate = 32000}), true},
        {"aiff 32-bit stereo", aiff({.channels = 2, .bits = 32}), true},
        {"aifc none", aiff({.compression = "NONE"}), true},
        {"aifc sowt stereo", aiff({.compression = "sowt", .channels = 2}), true},
        {"committed aiff", fixtures::readBytes(fixtures::mediaFixture("tone.aif")), true},
        // Left to FFmpeg
        {"wav float", wave({.format = 3, .bits = 32}), false},
        {"wav three channels", wave({.channels = 3}), false},
        {"wav front centre and low frequency",
         wave({.format = 0xFFFE, .channels = 2, .mask = 0x4 | 0x8}), false},
        {"wav data running past the end", wave({.dataLengthChange = 4000}), false},
        {"wav data declared empty", wave({.dataLengthChange = -602}), false},
        {"wav data before its format", wave({.dataBeforeFormat = true}), false},
        {"wav 12-bit", wave({.bits = 12}), false},
        {"aiff frames disagreeing with its data", aiff({.declaredFrames = 200}), false},
        {"aifc mu-law", aiff({.compression = "ulaw", .bits = 16}), false},
        {"mp3", fixtures::readBytes(fixtures::mediaFixture("tone.mp3")), false},
        {"nothing", Bytes{}, false},
    };
    // The shared sounds of the generated media set, as the program plays them.
    if (const char* resources = std::getenv("VT_RESOURCE_DIR")) {
        // Resource files that are absent or read as empty are skipped rather than failing.
        for (const char* name : {"Button Click.wav", "Key Click.wav", "Correct.wav"}) {
            const std::string path = std::string(resources) + "/General/" + name;
            Bytes bytes = fixtures::readBytes(path);
            if (!bytes.empty())
                cases.push_back({name, std::move(bytes), true});
        }
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An expected-plain case with no bytes, as a fixture read that came back empty would give,
        // stops this case instead of being compared as nothing.
        ASSERT_FALSE(c.bytes.empty() && c.plain);
        EXPECT_EQ(isPlain(c.bytes), c.plain);
        const Reading plain = openWith(true, c.bytes);
        // With plain reading off, the same bytes are read by FFmpeg.
        const Reading decoded = openWith(false, c.bytes);
        EXPECT_EQ(plain.failure, decoded.failure);
        EXPECT_EQ(plain.channels, decoded.channels);
        EXPECT_EQ(plain.rate, decoded.rate);
        EXPECT_EQ(plain.durationMicros, decoded.durationMicros);
        // Sizes are compared first so a mismatch shows the two counts; the EXPECT_TRUE below only
        // reports that the samples differ.
        EXPECT_EQ(plain.samples.size(), decoded.samples.size());
        EXPECT_TRUE(plain.samples == decoded.samples);
        // Both readings agreeing would also pass if both gave nothing, so a plain sound must yield
        // samples.
        if (c.plain) {
            EXPECT_FALSE(plain.samples.empty());
        }
    }
}

// A truncated file is never read past its end, and a header that promises more than the file
// holds is not taken at its word.
TEST(PlainSound, DamagedHeadersAreNotPlain) {
    // 400 frames declare 800 bytes of data; after the cut only 700 of them remain.
    Bytes cut = wave({.frames = 400});
    cut.erase(cut.end() - 100, cut.end());
    Bytes hugeFormat = wave({});
    // Byte 19 is the top byte of the little-endian length at 16 to 19, so the declared length
    // becomes at least 0x7F000000.
    hugeFormat[19] = 0x7F; // the format chunk's length: far past the end
    Bytes offsetPastData = aiff({});
    const size_t ssnd = std::string(offsetPastData.begin(), offsetPastData.end()).find("SSND");
    // The offset is big-endian at ssnd + 8 to + 11, so this makes it at least 0x7F000000.
    offsetPastData[ssnd + 8] = 0x7F; // the sound data's offset
    Bytes zeroRate = aiff({});
    // Bytes 28 to 37 are COMM's 10-byte rate: 20 bytes of FORM and COMM headers and 8 of channels,
    // frames and bits come before it.
    std::memset(zeroRate.data() + 28, 0, 10);
    for (const Bytes* bytes : {&cut, &hugeFormat, &offsetPastData, &zeroRate})
        EXPECT_FALSE(isPlain(*bytes));
}

// Plain sounds never load FFmpeg; the first compressed one does.
TEST(PlainSound, OnlyWhatNeedsFFmpegLoadsIt) {
    if (platform::mediaLibrariesLoaded())
        GTEST_SKIP() << "FFmpeg was loaded by an earlier test in this process";
    // Each plain sound is opened, started, run for one task and closed, so all of that is covered
    // by the check that follows.
    for (const Bytes& bytes : {wave({}), aiff({.channels = 2})}) {
        platform::Movie movie;
        EXPECT_EQ(movie.openMemory(bytes.data(), bytes.size()).failure,
                  platform::Movie::Failure::none);
        EXPECT_GT(movie.soundtrackFrames(), 0);
        movie.start(1);
        movie.task();
        movie.close();
    }
    EXPECT_FALSE(platform::mediaLibrariesLoaded());
    platform::Movie movie;
    const Bytes mp3 = fixtures::readBytes(fixtures::mediaFixture("tone.mp3"));
    // The mp3 cannot be read plain, so opening it is what loads FFmpeg.
    EXPECT_EQ(movie.openMemory(mp3.data(), mp3.size()).failure, platform::Movie::Failure::none);
    EXPECT_TRUE(platform::mediaLibrariesLoaded());
}

} // namespace
