#include "platform/movie/QuickTimeAnimation.h"

#include "platform/movie/QuickTimeBoxes.h"

#include <algorithm>
#include <array>

namespace platform {

using namespace quicktime;

namespace {

// ---- The colours of the palette depths

// The system's standard colours, by depth, used when a description asks for them (a colour
// table id other than 0).
constexpr uint32_t kColours4[] = {0xFFFFFF, 0xACACAC, 0x555555, 0x000000};
constexpr uint32_t kColours16[] = {0xFFFFFF, 0xFCF305, 0xFF6402, 0xDD0806, 0xF20884, 0x4600A5,
                                   0x0000D4, 0x02ABEA, 0x1FB714, 0x006411, 0x562C05, 0x90713A,
                                   0xC0C0C0, 0x808080, 0x404040, 0x000000};

// 256 colours: the 6 x 6 x 6 cube from white down (black left for the end), then ramps of ten
// reds, greens, blues and greys without the cube's levels, then black.
std::vector<uint32_t> standardColours256() {
    std::vector<uint32_t> colours;
    for (int r = 5; r >= 0; --r)
        for (int g = 5; g >= 0; --g)
            for (int b = 5; b >= 0; --b)
                if (r || g || b)
                    colours.push_back(uint32_t(r * 0x33) << 16 | uint32_t(g * 0x33) << 8 |
                                      uint32_t(b * 0x33));
    constexpr uint32_t kRamp[] = {0xEE, 0xDD, 0xBB, 0xAA, 0x88, 0x77, 0x55, 0x44, 0x22, 0x11};
    for (int shift : {16, 8, 0})
        for (uint32_t level : kRamp)
            colours.push_back(level << shift);
    for (uint32_t level : kRamp)
        colours.push_back(level << 16 | level << 8 | level);
    colours.push_back(0);
    return colours;
}

std::vector<uint32_t> standardColours(int bits) {
    std::vector<uint32_t> colours;
    switch (bits) {
    case 1:
        colours = {0xFFFFFF, 0x000000};
        break;
    case 2:
        colours.assign(std::begin(kColours4), std::end(kColours4));
        break;
    case 4:
        colours.assign(std::begin(kColours16), std::end(kColours16));
        break;
    default:
        colours = standardColours256();
        break;
    }
    for (uint32_t& colour : colours)
        colour |= 0xFF000000u;
    return colours;
}

// Grey from white down in equal steps, the last one held at black.
std::vector<uint32_t> greyColours(int bits) {
    const int count = 1 << bits;
    const int step = 256 / (count - 1);
    std::vector<uint32_t> colours;
    for (int i = 0, level = 255; i < count; ++i, level = std::max(level - step, 0))
        colours.push_back(0xFF000000u | uint32_t(level) * 0x010101u);
    return colours;
}

// ---- The movie's boxes

struct Range {
    int64_t start = -1;
    int64_t end = -1;
    bool found() const { return start >= 0; }
};

struct TrackBoxes {
    Range mdhd, hdlr, elst, stsd, stts, stsc, stsz, stco, co64, ctts;
};

// Reads `count` bytes of a box's payload at `at`; false when they are not all inside it.
bool readIn(ByteReader& file, const Range& box, int64_t at, void* out, int64_t count) {
    return at >= box.start && count >= 0 && at <= box.end - count && file.readAt(at, out, count);
}

// A table of `count` entries of `entrySize` bytes from `at`, read whole; false when it does not
// fit its box (the count is checked before anything is allocated).
bool readTable(ByteReader& file, const Range& box, int64_t at, uint32_t count, int entrySize,
               std::vector<uint8_t>& out) {
    if (at < box.start || at > box.end || int64_t(count) > (box.end - at) / entrySize)
        return false;
    out.resize(size_t(count) * size_t(entrySize));
    return out.empty() || file.readAt(at, out.data(), int64_t(out.size()));
}

// A track's length in its time units, small enough to turn into microseconds without overflow.
bool fitsTime(int64_t value) {
    return value >= 0 && value <= (int64_t(1) << 53);
}

} // namespace

AnimationRead readAnimationTrack(ByteReader& file, int64_t size, AnimationTrack& out) {
    BoxWalker walker{file};
    Range moov;
    walker.each(0, size, [&](uint32_t type, int64_t start, int64_t end) {
        if (type == fourcc("moov"))
            moov = {start, end};
        return moov.found();
    });
    if (!moov.found())
        return AnimationRead::notOurs;

    Range mvhd;
    int tracks = 0;
    TrackBoxes boxes;
    walker.each(moov.start, moov.end, [&](uint32_t type, int64_t start, int64_t end) {
        if (type == fourcc("mvhd"))
            mvhd = {start, end};
        if (type != fourcc("trak"))
            return false;
        if (++tracks > 1)
            return true;
        auto into = [&](auto& self, int64_t from, int64_t to) -> void {
            walker.each(from, to, [&](uint32_t type, int64_t start, int64_t end) {
                Range range{start, end};
                switch (type) {
                case fourcc("edts"):
                case fourcc("mdia"):
                case fourcc("minf"):
                case fourcc("stbl"):
                    self(self, start, end);
                    break;
                case fourcc("mdhd"):
                    boxes.mdhd = range;
                    break;
                case fourcc("hdlr"):
                    // The media's handler; the one of the data inside it comes later.
                    if (!boxes.hdlr.found())
                        boxes.hdlr = range;
                    break;
                case fourcc("elst"):
                    boxes.elst = range;
                    break;
                case fourcc("stsd"):
                    boxes.stsd = range;
                    break;
                case fourcc("stts"):
                    boxes.stts = range;
                    break;
                case fourcc("stsc"):
                    boxes.stsc = range;
                    break;
                case fourcc("stsz"):
                    boxes.stsz = range;
                    break;
                case fourcc("stco"):
                    boxes.stco = range;
                    break;
                case fourcc("co64"):
                    boxes.co64 = range;
                    break;
                case fourcc("ctts"):
                    boxes.ctts = range;
                    break;
                default:
                    break;
                }
                return false;
            });
        };
        into(into, start, end);
        return false;
    });
    if (tracks != 1 || !boxes.stsd.found())
        return AnimationRead::notOurs;

    // ---- The sample description decides whether the movie is ours.
    uint8_t head[8];
    if (!readIn(file, boxes.stsd, boxes.stsd.start, head, 8) || be32(head + 4) != 1)
        return AnimationRead::notOurs;
    const int64_t entry = boxes.stsd.start + 8;
    uint8_t description[86];
    if (!readIn(file, boxes.stsd, entry, description, 8) || be32(description + 4) != fourcc("rle "))
        return AnimationRead::notOurs;
    uint8_t handler[12];
    if (!boxes.hdlr.found() || !readIn(file, boxes.hdlr, boxes.hdlr.start, handler, 12) ||
        be32(handler + 8) != fourcc("vide"))
        return AnimationRead::notOurs;
    // Composition offsets and anything but the plain edit are left to the demuxer.
    if (boxes.ctts.found())
        return AnimationRead::notOurs;

    // From here on the movie is ours: what does not add up is damage.
    const int64_t entrySize = be32(description);
    if (entrySize < 86 || entrySize > boxes.stsd.end - entry ||
        !readIn(file, boxes.stsd, entry, description, 86))
        return AnimationRead::damaged;
    AnimationTrack track;
    track.width = be16(description + 32);
    track.height = be16(description + 34);
    track.depth = be16(description + 82);
    const int tableId = int16_t(be16(description + 84));
    if (track.width <= 0 || track.height <= 0 || track.width > kMaxAnimationSide ||
        track.height > kMaxAnimationSide)
        return AnimationRead::damaged;
    switch (track.depth) {
    case 16:
    case 24:
    case 32:
        break;
    case 1:
    case 2:
    case 4:
    case 8:
    case 33:
    case 34:
    case 36:
    case 40: {
        const int bits = track.depth & 0x1F;
        const bool grey = track.depth > 32;
        if (grey && bits > 1 && tableId != 0) {
            track.colours = greyColours(bits);
        } else if (tableId != 0) {
            track.colours = standardColours(bits);
        } else {
            // The description's own table: entries [first, last], each a 16-bit index (not
            // used) and 16-bit red, green and blue of which the high bytes count.
            uint8_t table[8];
            if (!readIn(file, boxes.stsd, entry + 86, table, 8))
                return AnimationRead::damaged;
            const uint32_t first = be32(table);
            const uint32_t last = be16(table + 6);
            track.colours.assign(256, 0xFF000000u);
            if (first <= 255 && last <= 255 && first <= last) {
                std::vector<uint8_t> colours;
                Range within{entry, entry + entrySize};
                if (!readTable(file, within, entry + 94, last - first + 1, 8, colours))
                    return AnimationRead::damaged;
                for (uint32_t i = first; i <= last; ++i) {
                    const uint8_t* c = colours.data() + (i - first) * 8;
                    track.colours[i] =
                        0xFF000000u | uint32_t(c[2]) << 16 | uint32_t(c[4]) << 8 | uint32_t(c[6]);
                }
            }
        }
        break;
    }
    default:
        return AnimationRead::damaged;
    }

    // ---- Time
    uint8_t media[32];
    if (!boxes.mdhd.found() || !readIn(file, boxes.mdhd, boxes.mdhd.start, media, 4))
        return AnimationRead::damaged;
    int64_t declared = 0;
    if (media[0] == 1) {
        if (!readIn(file, boxes.mdhd, boxes.mdhd.start, media, 32))
            return AnimationRead::damaged;
        track.timeScale = be32(media + 20);
        declared = int64_t(std::min<uint64_t>(be64(media + 24), uint64_t(INT64_MAX)));
    } else {
        if (!readIn(file, boxes.mdhd, boxes.mdhd.start, media, 20))
            return AnimationRead::damaged;
        track.timeScale = be32(media + 12);
        declared = be32(media + 16);
    }
    if (track.timeScale == 0)
        return AnimationRead::damaged;

    std::vector<uint8_t> table;
    if (!boxes.stts.found() || !readIn(file, boxes.stts, boxes.stts.start, head, 8) ||
        !readTable(file, boxes.stts, boxes.stts.start + 8, be32(head + 4), 8, table) ||
        table.empty())
        return AnimationRead::damaged;
    // A constant frame rate (the last frame may have a length of its own); a variable one is
    // left to the demuxer, whose guess of the rate we would have to repeat.
    const size_t runs = table.size() / 8;
    if (runs > 2 || (runs == 2 && be32(table.data() + 8) != 1) || be32(table.data() + 4) == 0)
        return AnimationRead::notOurs;
    track.frameDuration = be32(table.data() + 4);
    int64_t frames = 0;
    int64_t length = 0;
    for (size_t i = 0; i < runs; ++i) {
        const int64_t count = int64_t(be32(table.data() + i * 8));
        // Bounded before it multiplies: a count past the bound is damage, and within it the
        // product of a count and a 32-bit duration always fits.
        if (count < 0 || count > kMaxAnimationSamples)
            return AnimationRead::damaged;
        frames += count;
        length += count * int64_t(be32(table.data() + i * 8 + 4));
    }
    if (frames <= 0 || frames > kMaxAnimationSamples || !fitsTime(length))
        return AnimationRead::damaged;
    track.duration = length > 0 ? std::min(declared, length) : declared;

    if (boxes.elst.found()) {
        // Only one edit showing the media from its start at its own pace, over all of it.
        uint8_t movie[20];
        uint8_t edit[28];
        if (!mvhd.found() || !readIn(file, mvhd, mvhd.start, movie, 20) || movie[0] != 0 ||
            !readIn(file, boxes.elst, boxes.elst.start, edit, 8) || be32(edit + 4) != 1)
            return AnimationRead::notOurs;
        const bool wide = edit[0] == 1;
        if (!readIn(file, boxes.elst, boxes.elst.start + 8, edit + 8, wide ? 20 : 12))
            return AnimationRead::notOurs;
        const uint64_t shown = wide ? be64(edit + 8) : be32(edit + 8);
        const int64_t from = wide ? int64_t(be64(edit + 16)) : int32_t(be32(edit + 12));
        const uint32_t rate = be32(edit + (wide ? 24 : 16));
        const uint32_t movieScale = be32(movie + 12);
        if (from != 0 || rate != 0x10000 || movieScale == 0 ||
            static_cast<unsigned __int128>(shown) * track.timeScale <
                static_cast<unsigned __int128>(uint64_t(track.duration)) * movieScale)
            return AnimationRead::notOurs;
    }

    // ---- Where the samples are
    std::vector<uint8_t> sizes;
    if (!boxes.stsz.found() || !readIn(file, boxes.stsz, boxes.stsz.start, media, 12))
        return AnimationRead::damaged;
    const uint32_t commonSize = be32(media + 4);
    if (be32(media + 8) != uint64_t(frames) ||
        (commonSize == 0 &&
         !readTable(file, boxes.stsz, boxes.stsz.start + 12, be32(media + 8), 4, sizes)))
        return AnimationRead::damaged;

    const bool wideOffsets = !boxes.stco.found();
    const Range& offsetBox = wideOffsets ? boxes.co64 : boxes.stco;
    std::vector<uint8_t> offsets;
    if (!offsetBox.found() || !readIn(file, offsetBox, offsetBox.start, head, 8) ||
        !readTable(file, offsetBox, offsetBox.start + 8, be32(head + 4), wideOffsets ? 8 : 4,
                   offsets))
        return AnimationRead::damaged;
    const size_t chunks = offsets.size() / (wideOffsets ? 8 : 4);

    std::vector<uint8_t> toChunk;
    if (!boxes.stsc.found() || !readIn(file, boxes.stsc, boxes.stsc.start, head, 8) ||
        !readTable(file, boxes.stsc, boxes.stsc.start + 8, be32(head + 4), 12, toChunk) ||
        toChunk.empty())
        return AnimationRead::damaged;
    const size_t chunkRuns = toChunk.size() / 12;

    track.samples.reserve(size_t(frames));
    int64_t time = 0;
    for (size_t run = 0; run < chunkRuns && int64_t(track.samples.size()) < frames; ++run) {
        const uint8_t* r = toChunk.data() + run * 12;
        const uint64_t first = be32(r);
        const uint64_t last = run + 1 < chunkRuns ? be32(r + 12) : chunks + 1;
        const uint32_t perChunk = be32(r + 4);
        if (first == 0 || last <= first || last > chunks + 1 || perChunk == 0)
            return AnimationRead::damaged;
        for (uint64_t chunk = first; chunk < last && int64_t(track.samples.size()) < frames;
             ++chunk) {
            const uint8_t* o = offsets.data() + (chunk - 1) * (wideOffsets ? 8 : 4);
            uint64_t at = wideOffsets ? be64(o) : be32(o);
            for (uint32_t i = 0; i < perChunk && int64_t(track.samples.size()) < frames; ++i) {
                const size_t index = track.samples.size();
                const uint32_t bytes = commonSize ? commonSize : be32(sizes.data() + index * 4);
                if (at > uint64_t(size) || bytes > uint64_t(size) - at)
                    return AnimationRead::damaged; // its bytes are not in the file
                track.samples.push_back({int64_t(at), bytes, time});
                at += bytes;
                const size_t stepRun = runs == 2 && index + 1 == size_t(frames) ? 1 : 0;
                time += be32(table.data() + stepRun * 8 + 4);
            }
        }
    }
    if (int64_t(track.samples.size()) != frames)
        return AnimationRead::damaged;
    out = std::move(track);
    return AnimationRead::read;
}

// ---- Decoding

bool AnimationDecoder::reset(int32_t width, int32_t height, int32_t depth,
                             std::vector<uint32_t> colours) {
    const int bits = depth > 32 ? depth & 0x1F : depth;
    if (width <= 0 || height <= 0 || width > kMaxAnimationSide || height > kMaxAnimationSide ||
        (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16 && bits != 24 &&
         bits != 32) ||
        (bits <= 8 && colours.size() < (size_t(1) << bits)))
        return false;
    width_ = width;
    height_ = height;
    depth_ = depth;
    bits_ = bits;
    colours_ = std::move(colours);
    pixels_.assign(size_t(width) * size_t(height), 0);
    return true;
}

namespace {

// The bytes of one frame, read forwards; reading past the end fails and stops the frame.
struct Bytes {
    const uint8_t* at;
    const uint8_t* end;
    bool byte(int& out) {
        if (at >= end)
            return false;
        out = *at++;
        return true;
    }
    bool code(int& out) {
        int value = 0;
        if (!byte(value))
            return false;
        out = int8_t(uint8_t(value));
        return true;
    }
    bool value(int count, uint32_t& out) {
        if (end - at < count)
            return false;
        out = 0;
        for (int i = 0; i < count; ++i)
            out = out << 8 | *at++;
        return true;
    }
};

// Where pixels go: a line and a position in it that may run off either side (what falls
// outside the line is not drawn); leaving the picture stops the frame.
struct Pen {
    uint32_t* pixels;
    int32_t width;
    int32_t height;
    int32_t line;
    int64_t x = 0;

    bool inside(int64_t count) const {
        const int64_t from = int64_t(line) * width + x;
        return from >= 0 && from + count <= int64_t(width) * height;
    }
    void put(uint32_t value) {
        if (x >= 0 && x < width)
            pixels[size_t(line) * size_t(width) + size_t(x)] = value;
        ++x;
    }
};

// 1 bit: pairs of bytes, 16 pixels; a skip byte's top bit starts the next line.
void decodeOneBit(Bytes& in, Pen& pen, int32_t lines) {
    --pen.line;
    pen.x = 0;
    ++lines;
    while (lines > 0) {
        int skip = 0;
        int code = 0;
        if (!in.byte(skip) || !in.code(code) || code == 0)
            return;
        if (skip & 0x80) {
            --lines;
            ++pen.line;
            pen.x = 16 * int64_t(skip & 0x7F);
        } else {
            pen.x += 16 * int64_t(skip);
        }
        if (!pen.inside(0))
            return;
        if (code == -1)
            continue;
        auto eight = [&pen](uint32_t bits) {
            for (int bit = 7; bit >= 0; --bit)
                pen.put((bits >> bit) & 1);
        };
        if (code < 0) {
            uint32_t pair = 0;
            if (!in.value(2, pair) || !pen.inside(int64_t(-code) * 16))
                return;
            for (int i = 0; i < -code; ++i) {
                eight(pair >> 8);
                eight(pair & 0xFF);
            }
        } else {
            if (!pen.inside(int64_t(code) * 16))
                return;
            for (int i = 0; i < code * 2; ++i) {
                int bits = 0;
                if (!in.byte(bits))
                    return;
                eight(uint32_t(bits));
            }
        }
    }
}

// 2 to 32 bits: each line a skip byte, then codes up to -1: 0 skips again, a negative code
// repeats one group that many times, a positive one copies that many groups. A group is one
// pixel from 16 bits up, four at 8 bits, eight at 4 and sixteen at 2.
void decodeLines(Bytes& in, Pen& pen, int32_t lines, int bits) {
    const int perGroup = bits >= 16 ? 1 : 32 / bits;
    const int groupBytes = bits >= 16 ? bits / 8 : 4;
    auto putGroup = [&](uint32_t group) {
        if (bits >= 16) {
            pen.put(group);
            return;
        }
        for (int i = perGroup - 1; i >= 0; --i)
            pen.put((group >> (i * bits)) & ((1u << bits) - 1));
    };
    for (; lines > 0; --lines, ++pen.line) {
        int skip = 0;
        if (!in.byte(skip))
            return;
        pen.x = int64_t(perGroup) * (skip - 1);
        if (!pen.inside(0))
            return;
        int code = 0;
        while (in.code(code) && code != -1) {
            if (in.at >= in.end)
                return;
            if (code == 0) {
                if (!in.byte(skip))
                    return;
                pen.x += int64_t(perGroup) * (skip - 1);
                if (!pen.inside(0))
                    return;
            } else if (code < 0) {
                uint32_t group = 0;
                if (!in.value(groupBytes, group) || !pen.inside(int64_t(-code) * perGroup))
                    return;
                for (int i = 0; i < -code; ++i)
                    putGroup(group);
            } else {
                if (!pen.inside(int64_t(code) * perGroup))
                    return;
                for (int i = 0; i < code; ++i) {
                    uint32_t group = 0;
                    if (!in.value(groupBytes, group))
                        return;
                    putGroup(group);
                }
            }
        }
        if (code != -1)
            return; // the bytes ended inside the line
    }
}

} // namespace

void AnimationDecoder::decode(const uint8_t* data, size_t size) {
    if (pixels_.empty() || size < 8)
        return; // nothing changes
    Bytes in{data, data + size};
    uint32_t declared = 0;
    uint32_t header = 0;
    in.value(4, declared);
    declared &= 0x3FFFFFFF;
    // A frame missing nearly all of its declared bytes is dropped whole.
    if (declared > size && int64_t(declared - size) * 100 > int64_t(declared) * 95)
        return;
    in.value(2, header);
    int32_t first = 0;
    int32_t lines = height_;
    if (header & 0x0008) {
        uint32_t start = 0;
        uint32_t count = 0;
        uint32_t unused = 0;
        if (size < 14)
            return;
        in.value(2, start);
        in.value(2, unused);
        in.value(2, count);
        in.value(2, unused);
        if (int64_t(count) > int64_t(height_) - int64_t(start))
            return;
        first = int32_t(start);
        lines = int32_t(count);
    }
    Pen pen{pixels_.data(), width_, height_, first};
    if (bits_ == 1)
        decodeOneBit(in, pen, lines);
    else
        decodeLines(in, pen, lines, bits_);
}

void AnimationDecoder::picture(uint32_t* out) const {
    for (size_t i = 0; i < pixels_.size(); ++i) {
        const uint32_t v = pixels_[i];
        switch (bits_) {
        case 16: {
            // 5 bits a channel, widened by repeating the top bits.
            const uint32_t r = (v >> 10) & 0x1F;
            const uint32_t g = (v >> 5) & 0x1F;
            const uint32_t b = v & 0x1F;
            out[i] =
                0xFF000000u | (r << 3 | r >> 2) << 16 | (g << 3 | g >> 2) << 8 | (b << 3 | b >> 2);
            break;
        }
        case 24:
        case 32:
            out[i] = 0xFF000000u | (v & 0xFFFFFF);
            break;
        default:
            out[i] = colours_[v] | 0xFF000000u;
            break;
        }
    }
}

} // namespace platform
