#pragma once
// Tiny pictures made in code for the picture, sprite and text tests, the benchmarks and the
// fuzzer's seeds: a GIF writer (frames with or without a graphic control, transparency, local
// colour tables, offsets inside the logical screen, an application extension), an
// uncompressed 24-bit BMP writer and a PNG writer (stored, not compressed).
//

#include "LittleEndian.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_map>
#include <vector>

#include <unistd.h>

namespace fixtures {

struct GifFrame {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;        // colour indexes, row by row
    bool graphicControl = true;         // false: the frame starts at its image descriptor
    int transparent = -1;               // transparent index, or -1
    std::vector<uint32_t> localColours; // 0xRRGGBB; empty: the global table
    std::string comment;     // a comment extension between the graphic control and the image
    bool interlaced = false; // rows stored in the four interlace passes
};

struct Gif {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> colours = {0xFFFFFF, 0x000000}; // global table, 0xRRGGBB
    int background = 0;
    bool applicationExtension = false; // a looping block before the first frame
    std::vector<GifFrame> frames;
    bool trailer = true;

    std::vector<uint8_t> encode() const;
};

// A frame covering the screen, every pixel `index`.
inline GifFrame solidFrame(int width, int height, uint8_t index) {
    GifFrame f;
    f.width = width;
    f.height = height;
    f.pixels.assign(size_t(width) * size_t(height), index);
    return f;
}

namespace detail {

inline int tableBits(size_t entries) {
    int bits = 1;
    while ((size_t(1) << bits) < entries && bits < 8)
        ++bits;
    return bits;
}

inline void putColourTable(std::vector<uint8_t>& out, const std::vector<uint32_t>& colours,
                           int bits) {
    for (size_t i = 0; i < (size_t(1) << bits); ++i) {
        uint32_t c = i < colours.size() ? colours[i] : 0;
        out.push_back(uint8_t(c >> 16));
        out.push_back(uint8_t(c >> 8));
        out.push_back(uint8_t(c));
    }
}

inline void putWord(std::vector<uint8_t>& out, int v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

inline void putSubBlocks(std::vector<uint8_t>& out, const std::vector<uint8_t>& bytes) {
    for (size_t i = 0; i < bytes.size(); i += 255) {
        size_t n = std::min<size_t>(255, bytes.size() - i);
        out.push_back(uint8_t(n));
        out.insert(out.end(), bytes.begin() + long(i), bytes.begin() + long(i + n));
    }
    out.push_back(0);
}

// GIF's LZW: codes start one bit wider than the minimum code size and grow to 12 bits; a full
// table starts again with a clear code. The stream ends with a clear and the end code, so the
// decoder never has to guess the width of the last code.
inline std::vector<uint8_t> lzw(const std::vector<uint8_t>& pixels, int minCodeSize) {
    const uint32_t clear = 1u << minCodeSize;
    std::vector<uint8_t> bytes;
    uint32_t acc = 0;
    int bits = 0;
    int width = minCodeSize + 1;
    auto put = [&](uint32_t code) {
        acc |= code << bits;
        bits += width;
        while (bits >= 8) {
            bytes.push_back(uint8_t(acc));
            acc >>= 8;
            bits -= 8;
        }
    };
    std::unordered_map<uint32_t, uint32_t> table; // (prefix << 8 | pixel) -> code
    uint32_t last = clear + 1;                    // the highest code in use
    put(clear);
    if (!pixels.empty()) {
        uint32_t prefix = pixels[0];
        for (size_t i = 1; i < pixels.size(); ++i) {
            const uint32_t key = (prefix << 8) | pixels[i];
            auto found = table.find(key);
            if (found != table.end()) {
                prefix = found->second;
                continue;
            }
            put(prefix);
            table[key] = ++last;
            if (last >= (1u << width) && width < 12)
                ++width;
            if (last == 4095) {
                put(clear);
                table.clear();
                width = minCodeSize + 1;
                last = clear + 1;
            }
            prefix = pixels[i];
        }
        put(prefix);
    }
    put(clear);
    width = minCodeSize + 1;
    put(clear + 1);
    if (bits > 0)
        bytes.push_back(uint8_t(acc));
    return bytes;
}

} // namespace detail

inline std::vector<uint8_t> Gif::encode() const {
    using namespace detail;
    std::vector<uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
    putWord(out, width);
    putWord(out, height);
    int bits = colours.empty() ? 0 : tableBits(colours.size());
    out.push_back(uint8_t(colours.empty() ? 0 : (0x80 | 0x70 | (bits - 1))));
    out.push_back(uint8_t(background));
    out.push_back(0);
    if (!colours.empty())
        putColourTable(out, colours, bits);
    if (applicationExtension) {
        out.insert(out.end(), {0x21, 0xFF, 11});
        for (char c : std::string("LOOPBLOCK01"))
            out.push_back(uint8_t(c));
        out.insert(out.end(), {3, 1, 0, 0, 0});
    }
    for (const GifFrame& f : frames) {
        if (f.graphicControl) {
            out.insert(out.end(), {0x21, 0xF9, 4});
            out.push_back(f.transparent >= 0 ? 0x01 : 0x00);
            putWord(out, 10);
            out.push_back(uint8_t(f.transparent >= 0 ? f.transparent : 0));
            out.push_back(0);
        }
        if (!f.comment.empty()) {
            out.insert(out.end(), {0x21, 0xFE});
            putSubBlocks(out, std::vector<uint8_t>(f.comment.begin(), f.comment.end()));
        }
        out.push_back(0x2C);
        putWord(out, f.left);
        putWord(out, f.top);
        putWord(out, f.width);
        putWord(out, f.height);
        int localBits = f.localColours.empty() ? 0 : tableBits(f.localColours.size());
        out.push_back(uint8_t((f.localColours.empty() ? 0 : (0x80 | (localBits - 1))) |
                              (f.interlaced ? 0x40 : 0)));
        if (!f.localColours.empty())
            putColourTable(out, f.localColours, localBits);
        int codeSize = std::max(2, f.localColours.empty() ? bits : localBits);
        out.push_back(uint8_t(codeSize));
        std::vector<uint8_t> stored = f.pixels;
        if (f.interlaced) {
            stored.clear();
            static const int start[] = {0, 4, 2, 1};
            static const int step[] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass)
                for (int y = start[pass]; y < f.height; y += step[pass])
                    stored.insert(stored.end(), f.pixels.begin() + long(y) * f.width,
                                  f.pixels.begin() + long(y + 1) * f.width);
        }
        putSubBlocks(out, lzw(stored, codeSize));
    }
    if (trailer)
        out.push_back(0x3B);
    return out;
}

// An uncompressed 24-bit bottom-up BMP; `pixels` are 0xRRGGBB, row by row from the top.
inline std::vector<uint8_t> bmp24(int width, int height, const std::vector<uint32_t>& pixels) {
    const int stride = (width * 3 + 3) & ~3;
    const uint32_t dataSize = uint32_t(stride * height);
    std::vector<uint8_t> out;
    auto put32 = [&](uint32_t v) { putLE(out, v, 4); };
    auto put16 = [&](uint16_t v) { putLE(out, v, 2); };
    out.push_back('B');
    out.push_back('M');
    put32(54 + dataSize);
    put32(0);
    put32(54);
    put32(40);
    put32(uint32_t(width));
    put32(uint32_t(height));
    put16(1);
    put16(24);
    put32(0); // no compression
    put32(dataSize);
    put32(2835);
    put32(2835);
    put32(0);
    put32(0);
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            uint32_t c = pixels[size_t(y) * size_t(width) + size_t(x)];
            out.push_back(uint8_t(c));
            out.push_back(uint8_t(c >> 8));
            out.push_back(uint8_t(c >> 16));
        }
        for (int pad = width * 3; pad < stride; ++pad)
            out.push_back(0);
    }
    return out;
}

// A truecolour PNG whose image data is deflate's stored blocks; `pixels` are 0xRRGGBB, row by row
// from the top.
inline std::vector<uint8_t> png(int width, int height, const std::vector<uint32_t>& pixels) {
    auto putBE = [](std::vector<uint8_t>& out, uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(uint8_t(v >> shift));
    };
    auto crc = [](const uint8_t* data, size_t size) {
        uint32_t c = 0xFFFFFFFFu;
        for (size_t i = 0; i < size; ++i) {
            c ^= data[i];
            for (int k = 0; k < 8; ++k)
                c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
        }
        return ~c;
    };
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    auto chunk = [&](const char* type, const std::vector<uint8_t>& data) {
        putBE(out, uint32_t(data.size()));
        std::vector<uint8_t> typed(type, type + 4);
        typed.insert(typed.end(), data.begin(), data.end());
        out.insert(out.end(), typed.begin(), typed.end());
        putBE(out, crc(typed.data(), typed.size()));
    };
    std::vector<uint8_t> header;
    putBE(header, uint32_t(width));
    putBE(header, uint32_t(height));
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8-bit RGB, no interlace
    chunk("IHDR", header);
    std::vector<uint8_t> raw;
    for (int y = 0; y < height; ++y) {
        raw.push_back(0); // no filter
        for (int x = 0; x < width; ++x) {
            const uint32_t c = pixels[size_t(y) * size_t(width) + size_t(x)];
            raw.insert(raw.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
        }
    }
    std::vector<uint8_t> zlib = {0x78, 0x01};
    for (size_t at = 0; at < raw.size() || at == 0;) {
        const size_t count = std::min<size_t>(raw.size() - at, 65535);
        zlib.push_back(at + count == raw.size() ? 1 : 0);
        zlib.insert(zlib.end(),
                    {uint8_t(count), uint8_t(count >> 8), uint8_t(~count), uint8_t(~count >> 8)});
        zlib.insert(zlib.end(), raw.begin() + long(at), raw.begin() + long(at + count));
        at += count;
        if (count == 0)
            break;
    }
    uint32_t a = 1, b = 0;
    for (const uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    putBE(zlib, b << 16 | a);
    chunk("IDAT", zlib);
    chunk("IEND", {});
    return out;
}

// A character set picture: one 8 x 10 image per code from 32 to 32 + count - 1 with a black
// glyph. Image 0 marks the baseline at row 7. Glyph c spans columns [left, left + width) and
// rows [top, bottom) as `glyphBox` says; "i" is one pixel wide; the descenders g, j, p, q, y
// reach two rows below the baseline. Glyphs three or more pixels wide and tall have a white
// pixel inside, which drawing must leave out, and stand on opaque white; the others on
// transparency.
struct GlyphBox {
    int left, top, width, bottom;
};
constexpr int kGlyphCellWidth = 8;
constexpr int kGlyphCellHeight = 10;
constexpr int kGlyphBaseline = 7;
inline GlyphBox glyphBox(int c) {
    const bool descender = c == 'g' || c == 'j' || c == 'p' || c == 'q' || c == 'y';
    return {c % 3, c % 4 == 0 ? 1 : 3, 1 + c % 5, descender ? 10 : 8};
}
inline Gif characterSet(int count = 95) {
    Gif gif;
    gif.width = kGlyphCellWidth;
    gif.height = kGlyphCellHeight;
    gif.colours = {0xFFFFFF, 0x000000};
    for (int i = 0; i < count; ++i) {
        GifFrame f = solidFrame(kGlyphCellWidth, kGlyphCellHeight, 0);
        f.transparent = 0;
        if (i == 0) {
            f.pixels[size_t(kGlyphBaseline * kGlyphCellWidth + 2)] = 1;
        } else {
            const GlyphBox b = glyphBox(32 + i);
            for (int y = b.top; y < b.bottom; ++y)
                for (int x = b.left; x < b.left + b.width; ++x)
                    f.pixels[size_t(y * kGlyphCellWidth + x)] = 1;
            if (b.width >= 3 && b.bottom - b.top >= 3) {
                f.transparent = -1; // the white hole must be a drawn pixel
                for (auto& p : f.pixels)
                    p = p == 0 ? 2 : p;
                f.pixels[size_t((b.top + 1) * kGlyphCellWidth + b.left + 1)] = 0;
            }
        }
        gif.frames.push_back(f);
    }
    gif.colours = {0xFFFFFF, 0x000000, 0xFFFFFF, 0x000000};
    return gif;
}

// A file with the given bytes in the temporary folder, removed again with the object.
class TempFile {
  public:
    TempFile(const std::string& name, const std::vector<uint8_t>& bytes) {
        static int serial = 0;
        folder_ = std::filesystem::temp_directory_path() /
                  ("vt-pictures-" + std::to_string(getpid()) + "-" + std::to_string(++serial));
        std::filesystem::create_directories(folder_);
        path_ = (folder_ / name).string();
        std::ofstream(path_, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    ~TempFile() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::filesystem::path folder_;
    std::string path_;
};

} // namespace fixtures
