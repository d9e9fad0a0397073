// QuickTime Animation movies read without FFmpeg, held against FFmpeg's reading of the same
// bytes: the media set's movies, and small movies made here in every depth with every kind of
// run (skips, repeats, literal runs, frames that change only some lines, frames that change
// nothing), stepped through by a hand-driven clock. Then damaged movies, refused without a read
// outside their bytes (the sanitizer build holds the reader to that).

#include "platform/movie/QuickTimeAnimation.h"
#include "platform/movie/Movie.h"
#include "platform/sound/MediaLayer.h"
#include "platform/sound/MediaLibraries.h"

#include "support/MediaFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

void put16(Bytes& b, uint32_t v) {
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}
void put32(Bytes& b, uint32_t v) {
    put16(b, v >> 16);
    put16(b, v & 0xFFFF);
}
void putType(Bytes& b, const char* type) {
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(type[i]));
}
Bytes box(const char* type, const std::vector<Bytes>& parts) {
    Bytes out;
    size_t size = 8;
    for (const Bytes& part : parts)
        size += part.size();
    put32(out, uint32_t(size));
    putType(out, type);
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}
Bytes words(std::initializer_list<uint32_t> values) {
    Bytes out;
    for (uint32_t v : values)
        put32(out, v);
    return out;
}

struct MovieSpec {
    int32_t width = 32;
    int32_t height = 6;
    int32_t depth = 24;
    int16_t tableId = -1;
    Bytes colourTable; // appended to the description when the table id is 0
    uint32_t timeScale = 600;
    uint32_t frameStep = 50;
    std::vector<Bytes> frames;
};

// A plain QuickTime file: the movie box first, then the frames, one to a chunk.
Bytes makeMovie(const MovieSpec& movie) {
    const uint32_t frames = uint32_t(movie.frames.size());
    const uint32_t length = frames * movie.frameStep;
    Bytes description;
    put32(description, uint32_t(86 + movie.colourTable.size()));
    putType(description, "rle ");
    description.resize(description.size() + 6, 0);
    put16(description, 1);                          // data reference
    description.resize(description.size() + 16, 0); // version .. spatial quality
    put16(description, uint32_t(movie.width));
    put16(description, uint32_t(movie.height));
    put32(description, 0x480000);
    put32(description, 0x480000);
    put32(description, 0);
    put16(description, 1);
    description.resize(description.size() + 32, 0);
    put16(description, uint32_t(movie.depth));
    put16(description, uint16_t(movie.tableId));
    description.insert(description.end(), movie.colourTable.begin(), movie.colourTable.end());

    auto assemble = [&](uint32_t mdatStart) {
        Bytes sizes = words({0, 0, frames});
        Bytes offsets = words({0, frames});
        uint32_t at = mdatStart + 8;
        for (const Bytes& frame : movie.frames) {
            put32(sizes, uint32_t(frame.size()));
            put32(offsets, at);
            at += uint32_t(frame.size());
        }
        Bytes tkhd = words({1,
                            0,
                            0,
                            1,
                            0,
                            length,
                            0,
                            0,
                            0,
                            0x10000,
                            0,
                            0,
                            0,
                            0x10000,
                            0,
                            0,
                            0,
                            0x40000000,
                            uint32_t(movie.width) << 16,
                            uint32_t(movie.height) << 16});
        Bytes hdlr = words({0, 0});
        putType(hdlr, "vide");
        hdlr.resize(hdlr.size() + 13, 0);
        Bytes stbl = box("stbl", {box("stsd", {words({0, 1}), description}),
                                  box("stts", {words({0, 1, frames, movie.frameStep})}),
                                  box("stsc", {words({0, 1, 1, 1, 1})}), box("stsz", {sizes}),
                                  box("stco", {offsets})});
        Bytes minf = box("minf", {box("vmhd", {words({1, 0x00400000, 0})}), stbl});
        Bytes mdia = box("mdia", {box("mdhd", {words({0, 0, 0, movie.timeScale, length, 0})}),
                                  box("hdlr", {hdlr}), minf});
        Bytes mvhd = words({0, 0, 0, movie.timeScale, length, 0x10000, 0x01000000});
        mvhd.resize(mvhd.size() + 10 + 36 + 24, 0);
        put32(mvhd, 2);
        return box("moov", {box("mvhd", {mvhd}), box("trak", {box("tkhd", {tkhd}), mdia})});
    };
    Bytes moov = assemble(0);
    moov = assemble(uint32_t(moov.size()));
    Bytes data;
    for (const Bytes& frame : movie.frames)
        data.insert(data.end(), frame.begin(), frame.end());
    Bytes file = moov;
    Bytes mdat = box("mdat", {data});
    file.insert(file.end(), mdat.begin(), mdat.end());
    return file;
}

// ---- Frames

// Makes the codes of one frame at a depth, drawing its choices from a seeded generator.
class FrameMaker {
  public:
    FrameMaker(int32_t width, int32_t depth, uint32_t seed)
        : width_(width), bits_(depth > 32 ? depth & 0x1F : depth), random_(seed) {}

    // Lines [first, first + count) (the whole picture without a header): a partial frame says
    // where it starts.
    Bytes frame(int32_t first, int32_t count, bool partial) {
        Bytes body;
        put16(body, partial ? 0x0008 : 0);
        if (partial) {
            put16(body, uint32_t(first));
            put16(body, 0);
            put16(body, uint32_t(count));
            put16(body, 0);
        }
        for (int32_t line = 0; line < count; ++line)
            bits_ == 1 ? oneBitLine(body) : line_(body);
        if (bits_ == 1) {
            body.push_back(0); // ends the frame
            body.push_back(0);
        }
        Bytes out;
        put32(out, uint32_t(body.size() + 4));
        out.insert(out.end(), body.begin(), body.end());
        return out;
    }

  private:
    int pick(int below) { return int(random_() % uint32_t(below)); }
    void group(Bytes& out, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.push_back(uint8_t(random_()));
    }
    // A line of skips, repeats and literal runs, not always reaching the end (what is left
    // keeps the previous frame's pixels).
    void line_(Bytes& out) {
        const int perGroup = bits_ >= 16 ? 1 : 32 / bits_;
        const int bytes = bits_ >= 16 ? bits_ / 8 : 4;
        const int groups = width_ / perGroup;
        int at = pick(3);
        out.push_back(uint8_t(at + 1));
        while (at < groups) {
            const int left = groups - at;
            const int kind = pick(4);
            if (kind == 0 && left > 1) {
                const int skip = 1 + pick(std::min(left - 1, 3));
                out.push_back(0);
                out.push_back(uint8_t(skip + 1));
                at += skip;
            } else if (kind == 1 && left > 1) {
                const int n = 2 + pick(std::min(left, 9) - 1); // -1 would end the line
                out.push_back(uint8_t(-n));
                group(out, bytes);
                at += n;
            } else if (kind == 2 && pick(5) == 0) {
                break;
            } else {
                const int n = 1 + pick(std::min(left, 9));
                out.push_back(uint8_t(n));
                for (int i = 0; i < n; ++i)
                    group(out, bytes);
                at += n;
            }
        }
        out.push_back(0xFF);
    }
    // 1 bit: pairs of (skip, code) in groups of 16 pixels; the line's first pair carries the
    // line-start bit; a -1 code only moves the pen.
    void oneBitLine(Bytes& out) {
        const int groups = width_ / 16;
        int at = pick(2);
        for (bool first = true;; first = false) {
            const int skip = first ? at : pick(2);
            if (!first) {
                if (at + skip >= groups)
                    break;
                at += skip;
            }
            out.push_back(uint8_t((first ? 0x80 : 0) | skip));
            const int n = 1 + pick(std::min(groups - at, 4));
            switch (pick(3)) {
            case 0:
                out.push_back(0xFF);
                break;
            case 1:
                if (n < 2) { // -1 only moves the pen
                    out.push_back(0xFF);
                    break;
                }
                out.push_back(uint8_t(-n));
                group(out, 2);
                at += n;
                break;
            default:
                out.push_back(uint8_t(n));
                group(out, 2 * n);
                at += n;
                break;
            }
            if (at >= groups)
                break;
        }
    }

    int32_t width_;
    int bits_;
    std::mt19937 random_;
};

// The media set's movie `name` ("" when the tests run without the media set).
std::string mediaSetMovie(const char* name) {
    const char* folder = std::getenv("VT_RESOURCE_DIR");
    return folder ? std::string(folder) + "/Main/" + name + ".mov" : "";
}

// ---- Playing both ways

struct Played {
    std::vector<std::vector<uint32_t>> pictures; // what the stage showed at each step
    std::vector<int32_t> passes;
    int64_t duration = 0;
    bool ended = false;
};

Played play(const Bytes& file, bool own, int64_t step) {
    platform::Movie::readOwnMovies(own);
    fixtures::ManualMediaClock clock;
    Played played;
    platform::Movie movie;
    const platform::Movie::OpenResult opened = movie.openMemory(file.data(), file.size());
    platform::Movie::readOwnMovies(true);
    EXPECT_EQ(opened.failure, platform::Movie::Failure::none);
    if (opened.failure != platform::Movie::Failure::none)
        return played;
    played.duration = movie.durationMicros();
    platform::Pixmap target(movie.width(), movie.height(), 0);
    movie.attach(&target);
    movie.start(2);
    for (int i = 0; i < 400 && movie.active(); ++i) {
        const platform::Movie::TaskResult result = movie.task();
        played.passes.push_back(result.passesEnded);
        played.pictures.emplace_back(target.row(0), target.row(0) + movie.width() * movie.height());
        clock.advanceMs(step);
    }
    played.ended = !movie.active();
    return played;
}

void expectSameAsFFmpeg(const Bytes& file, int64_t stepMs) {
    const Played ours = play(file, true, stepMs);
    const Played theirs = play(file, false, stepMs);
    EXPECT_EQ(ours.duration, theirs.duration);
    EXPECT_EQ(ours.passes, theirs.passes);
    EXPECT_EQ(ours.ended, theirs.ended);
    ASSERT_EQ(ours.pictures.size(), theirs.pictures.size());
    for (size_t i = 0; i < ours.pictures.size(); ++i) {
        if (ours.pictures[i] != theirs.pictures[i]) {
            size_t at = 0;
            while (ours.pictures[i][at] == theirs.pictures[i][at])
                ++at;
            ADD_FAILURE() << "step " << i << " differs first at pixel " << at << ": " << std::hex
                          << ours.pictures[i][at] << " instead of " << theirs.pictures[i][at];
            return;
        }
    }
}

// Our reader's frames against those of the ffmpeg command, decoded to 24-bit RGB, one for each
// frame of the file. (The command rather than the program's FFmpeg path: that path loses the
// colour table of 8-bit-and-less movies, which FFmpeg hands over with the first frame read
// only, to the probing read before playback.)
struct Memory final : platform::ByteReader {
    const Bytes& bytes;
    explicit Memory(const Bytes& b) : bytes(b) {}
    bool readAt(int64_t at, void* out, int64_t count) override {
        if (at < 0 || count < 0 || at > int64_t(bytes.size()) || count > int64_t(bytes.size()) - at)
            return false;
        std::memcpy(out, bytes.data() + at, size_t(count));
        return true;
    }
};

// One command decodes them all (starting FFmpeg costs more than its work here): movie k to
// frames-k.rgb in `folder`.
bool decodeWithFFmpegCommand(const fixtures::ScratchFolder& folder, size_t movies) {
    std::string command = "ffmpeg -nostdin -v quiet -y";
    for (size_t k = 0; k < movies; ++k)
        command += " -i '" + folder.file("movie-" + std::to_string(k) + ".mov") + "'";
    for (size_t k = 0; k < movies; ++k)
        command += " -map " + std::to_string(k) +
                   ":v -vsync passthrough -f rawvideo -pix_fmt rgb24 '" +
                   folder.file("frames-" + std::to_string(k) + ".rgb") + "'";
    return std::system(command.c_str()) == 0;
}

void expectSameAsFFmpegFrames(const Bytes& file, const Bytes& frames) {
    Memory memory(file);
    platform::AnimationTrack track;
    ASSERT_EQ(platform::readAnimationTrack(memory, int64_t(file.size()), track),
              platform::AnimationRead::read);
    platform::AnimationDecoder decoder;
    ASSERT_TRUE(decoder.reset(track.width, track.height, track.depth, track.colours));
    const size_t pixels = size_t(track.width) * size_t(track.height);
    ASSERT_EQ(frames.size(), pixels * 3 * track.samples.size()) << "not one frame for each";
    std::vector<uint32_t> ours(pixels);
    for (size_t frame = 0; frame < track.samples.size(); ++frame) {
        const platform::AnimationSample& sample = track.samples[frame];
        decoder.decode(file.data() + sample.offset, sample.size);
        decoder.picture(ours.data());
        const uint8_t* theirs = frames.data() + frame * pixels * 3;
        for (size_t i = 0; i < pixels; ++i) {
            const uint32_t expected = 0xFF000000u | uint32_t(theirs[i * 3]) << 16 |
                                      uint32_t(theirs[i * 3 + 1]) << 8 | theirs[i * 3 + 2];
            if (ours[i] != expected) {
                ADD_FAILURE() << "frame " << frame << " differs first at pixel " << i << ": "
                              << std::hex << ours[i] << " instead of " << expected;
                return;
            }
        }
    }
}

class QuickTimeAnimation : public testing::Test {
  protected:
    void SetUp() override {
        if (platform::loadMediaLibraries() != 0)
            GTEST_SKIP() << "FFmpeg, the reference, is not there";
    }
};

TEST_F(QuickTimeAnimation, TheMediaSetsMoviesPlayAsFFmpegPlaysThem) {
    for (const char* name : {"Sphere Level 1", "Sphere Level 2", "Sphere Level 3", "Sphere Level 4",
                             "Sphere Level 5", "Sphere Reload"}) {
        SCOPED_TRACE(name);
        const std::string path = mediaSetMovie(name);
        if (path.empty())
            GTEST_SKIP() << "no media set (VT_RESOURCE_DIR)";
        const Bytes file = fixtures::readBytes(path);
        Memory memory(file);
        platform::AnimationTrack track;
        ASSERT_EQ(platform::readAnimationTrack(memory, int64_t(file.size()), track),
                  platform::AnimationRead::read);
        // Steps shorter than a frame, so that every frame is shown.
        expectSameAsFFmpeg(file, 29);
    }
}

// Colour tables: the standard ones by depth, grey, and the description's own (a part of the
// indices only: the rest are black).
Bytes ownColourTable(uint32_t first, uint32_t last) {
    Bytes table;
    put32(table, first);
    put16(table, 0);
    put16(table, last);
    for (uint32_t i = first; i <= last; ++i) {
        put16(table, i);
        put16(table, 0x1100 * (i % 16) + 0x33);
        put16(table, 0xFF00 - 0x0900 * i % 0xFF00);
        put16(table, 0x5500 + 0x0700 * i % 0xAA00);
    }
    return table;
}

TEST(QuickTimeAnimationDepths, EveryDepthAndRunKindDecodesAsTheFFmpegCommandDecodes) {
    if (std::system("ffmpeg -version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no ffmpeg command, the reference";
    const struct {
        const char* what;
        int32_t depth;
        int32_t width;
        int16_t tableId;
        Bytes table;
    } cases[] = {
        {"1 bit", 1, 48, -1, {}},
        {"2 bits, standard colours", 2, 32, -1, {}},
        {"4 bits, standard colours", 4, 32, -1, {}},
        {"8 bits, standard colours", 8, 32, -1, {}},
        {"4 bits, own colours for a part of the indices", 4, 32, 0, ownColourTable(3, 9)},
        {"8 bits, own colours", 8, 32, 0, ownColourTable(0, 255)},
        {"2 bits grey", 34, 32, -1, {}},
        {"4 bits grey", 36, 32, -1, {}},
        {"8 bits grey", 40, 32, -1, {}},
        {"16 bits", 16, 37, -1, {}},
        {"24 bits", 24, 37, -1, {}},
        {"32 bits", 32, 37, -1, {}},
    };
    fixtures::ScratchFolder folder;
    std::vector<Bytes> movies;
    for (const auto& c : cases) {
        MovieSpec movie;
        movie.depth = c.depth;
        movie.width = c.width;
        movie.height = 7;
        movie.tableId = c.tableId;
        movie.colourTable = c.table;
        FrameMaker maker(c.width, c.depth, uint32_t(c.depth * 7 + c.width));
        movie.frames = {
            maker.frame(0, 7, false), maker.frame(2, 3, true), // some lines only
            Bytes{0, 0, 0, 4},                                 // changes nothing
            maker.frame(0, 7, false),                          // over what the earlier frames left
            maker.frame(6, 1, true),                           // the last line
            maker.frame(0, 0, true),                           // no line at all
        };
        movies.push_back(makeMovie(movie));
        fixtures::writeBytes(folder.file("movie-" + std::to_string(movies.size() - 1) + ".mov"),
                             movies.back());
    }
    ASSERT_TRUE(decodeWithFFmpegCommand(folder, movies.size()));
    for (size_t k = 0; k < movies.size(); ++k) {
        SCOPED_TRACE(cases[k].what);
        expectSameAsFFmpegFrames(
            movies[k], fixtures::readBytes(folder.file("frames-" + std::to_string(k) + ".rgb")));
        // Played through both paths of the program too, with their times (the FFmpeg path
        // shows colour-table movies black: see the ffmpeg command's comparison above).
        if (cases[k].depth >= 16 && cases[k].depth <= 32)
            expectSameAsFFmpeg(movies[k], 31);
    }
}

// ---- Damage

TEST(QuickTimeAnimationDamage, AMovieWhoseTablesDoNotAddUpIsRefused) {
    MovieSpec movie;
    FrameMaker maker(movie.width, movie.depth, 5);
    movie.frames = {maker.frame(0, movie.height, false), maker.frame(0, movie.height, false)};
    const Bytes good = makeMovie(movie);
    auto at = [&good](const char* type) {
        const std::string tag = type;
        return size_t(std::search(good.begin(), good.end(), tag.begin(), tag.end()) - good.begin());
    };
    auto set32 = [](Bytes& bytes, size_t where, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes[where + size_t(i)] = uint8_t(value >> (24 - 8 * i));
    };
    // Offsets from a box's type.
    const struct {
        const char* what;
        const char* box;
        int offset;
        uint32_t value;
    } cases[] = {
        {"a sample count past the size table", "stsz", 12, 0x3FFFFF},
        {"a chunk count past the offset table", "stco", 8, 0x7FFFFFFF},
        {"a time-to-sample count past its table", "stts", 8, 0x40000000},
        {"a frame count past any movie", "stts", 12, 0xFFFFFFFF},
        {"a chunk map count past its table", "stsc", 8, 0x10000000},
        {"a chunk outside the file", "stco", 16, 0x7FFFFFF0},
        {"a sample larger than the file", "stsz", 16, 0xFFFFFFF0},
        {"a huge width", "stsd", 44, 0xFF200000 | uint32_t(movie.height)},
        {"a depth no movie has", "stsd", 92, 7},
        {"a description larger than its box", "stsd", 12, 4000},
        {"no time scale", "mdhd", 16, 0},
        {"a chunk map starting at chunk 0", "stsc", 12, 0},
        {"a table box running past its parent", "stsz", -4, 0x7FFFFFF0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Exactly the bytes, nothing after them: the sanitizer build catches a read past them.
        Bytes bytes = good;
        set32(bytes, size_t(int64_t(at(c.box)) + c.offset), c.value);
        if (c.value == 0x3FFFFF)
            set32(bytes, at("stts") + 12, c.value); // the frame count agrees
        platform::Movie movie;
        const platform::Movie::OpenResult result = movie.openMemory(bytes.data(), bytes.size());
        EXPECT_EQ(result.failure, platform::Movie::Failure::cannotCreate);
        EXPECT_LT(result.code, 0);
    }
}

// The media set's movies never bring FFmpeg into the process (a process of its own, since
// FFmpeg once loaded stays for the rest of the run).
TEST(QuickTimeAnimationDeathTest, TheMediaSetsMoviesPlayWithoutFFmpeg) {
    if (mediaSetMovie("").empty())
        GTEST_SKIP() << "no media set (VT_RESOURCE_DIR)";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            fixtures::ManualMediaClock clock;
            platform::Movie movie;
            const std::string path = mediaSetMovie("Sphere Reload");
            bool played = movie.open(path.c_str()).failure == platform::Movie::Failure::none &&
                          movie.hasVideo();
            platform::Pixmap target(movie.width(), movie.height(), 0);
            movie.attach(&target);
            movie.start(1);
            for (int i = 0; i < 100 && movie.active(); ++i) {
                played = played && (movie.task().drew || i > 0);
                clock.advanceMs(50);
            }
            std::_Exit(!played ? 1 : movie.active() ? 2 : platform::mediaLibrariesLoaded() ? 3 : 0);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
