// Checks the generated default media set (VT_RESOURCE_DIR, normally build/bin/resource): every
// resource a screen asks for is there under a name the resource locator tries, every word of
// every list has its picture and its sound, and the files have the shapes the program relies on
// (full-size GIF frames at the origin, a character set per printable character, words short
// enough to be preloaded, every spoken clip at one loudness, art sized so that neighbours on the
// stage do not overlap).

#include "foundation/FileSpec.h"
#include "media/CharacterSet.h"
#include "scenes/ResourceNames.h"
#include "scenes/WordLists.h"
#include "tools/ListWords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using resources::Kind;

namespace {

// The extensions the resource locator tries for each kind, in its order.
std::vector<std::string> extensionsOf(Kind kind) {
    switch (kind) {
    case Kind::Graphic:
        return {"jpg", "gif", "bmp"};
    case Kind::Audio:
        return {"mp3", "aif", "wav"};
    case Kind::Movie:
        return {"mov"};
    }
    return {};
}

class MediaSet : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* dir = std::getenv("VT_RESOURCE_DIR");
        ASSERT_NE(dir, nullptr) << "VT_RESOURCE_DIR is not set";
        root_ = dir;
        ASSERT_TRUE(fs::is_directory(root_))
            << root_ << " does not exist: generate the media set (cmake --build <build> "
            << "--target media)";
    }

    // The file the locator would find first in this root, if any.
    std::optional<fs::path> find(const char* folder, const std::string& name, Kind kind) const {
        for (const std::string& ext : extensionsOf(kind)) {
            const fs::path p = root_ / folder / (name + "." + ext);
            if (fs::is_regular_file(p))
                return p;
        }
        return std::nullopt;
    }

    fs::path require(const char* folder, const std::string& name, Kind kind) const {
        const std::optional<fs::path> p = find(folder, name, kind);
        EXPECT_TRUE(p) << "missing \"" << name << "\" in folder \"" << folder << "\"";
        return p.value_or(fs::path());
    }

    fs::path root_;
};

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

uint32_t le16(const std::string& d, size_t at) {
    return uint8_t(d[at]) | uint8_t(d[at + 1]) << 8;
}

uint32_t le32(const std::string& d, size_t at) {
    return le16(d, at) | le16(d, at + 2) << 16;
}

// The block structure of a GIF file, walked without decoding any pixels.
struct GifFrame {
    uint32_t left, top, width, height;
    bool localTable;
};

struct Gif {
    bool ok = false;
    uint32_t width = 0, height = 0;
    uint32_t background = 0; // 0x00RRGGBB at the background index
    std::vector<GifFrame> frames;
};

Gif readGif(const fs::path& p) {
    const std::string d = readAll(p);
    Gif g;
    if (d.size() < 14 || (d.compare(0, 6, "GIF89a") != 0 && d.compare(0, 6, "GIF87a") != 0))
        return g;
    g.width = le16(d, 6);
    g.height = le16(d, 8);
    const uint8_t flags = d[10];
    size_t pos = 13;
    if (flags & 0x80) {
        const size_t entries = size_t(2) << (flags & 7);
        const size_t at = 13 + 3 * size_t(uint8_t(d[11]));
        if (at + 3 > d.size())
            return g;
        g.background = uint8_t(d[at]) << 16 | uint8_t(d[at + 1]) << 8 | uint8_t(d[at + 2]);
        pos += 3 * entries;
    }
    auto skipSubBlocks = [&](size_t at) {
        while (at < d.size() && d[at] != 0)
            at += uint8_t(d[at]) + 1;
        return at + 1;
    };
    while (pos < d.size()) {
        const uint8_t b = d[pos];
        if (b == 0x21) {
            pos = skipSubBlocks(pos + 2);
        } else if (b == 0x2C && pos + 10 <= d.size()) {
            const uint8_t f = d[pos + 9];
            g.frames.push_back({le16(d, pos + 1), le16(d, pos + 3), le16(d, pos + 5),
                                le16(d, pos + 7), (f & 0x80) != 0});
            pos += 10 + ((f & 0x80) ? 3 * (size_t(2) << (f & 7)) : 0) + 1;
            pos = skipSubBlocks(pos);
        } else {
            g.ok = b == 0x3B && pos + 1 == d.size();
            break;
        }
    }
    return g;
}

// Width and height from a JPEG's start-of-frame marker.
std::pair<uint32_t, uint32_t> jpegSize(const fs::path& p) {
    const std::string d = readAll(p);
    size_t pos = 2;
    while (pos + 9 < d.size() && uint8_t(d[pos]) == 0xFF) {
        const uint8_t marker = d[pos + 1];
        const uint32_t length = uint8_t(d[pos + 2]) << 8 | uint8_t(d[pos + 3]);
        if (marker >= 0xC0 && marker <= 0xC2)
            return {uint8_t(d[pos + 7]) << 8 | uint8_t(d[pos + 8]),
                    uint8_t(d[pos + 5]) << 8 | uint8_t(d[pos + 6])};
        pos += 2 + length;
    }
    return {0, 0};
}

// Milliseconds of sound in a PCM WAV file, from its header.
double wavMilliseconds(const fs::path& p) {
    const std::string d = readAll(p);
    if (d.size() < 12 || d.compare(0, 4, "RIFF") != 0 || d.compare(8, 4, "WAVE") != 0)
        return -1;
    uint32_t byteRate = 0;
    for (size_t pos = 12; pos + 8 <= d.size();) {
        const std::string id = d.substr(pos, 4);
        const uint32_t size = le32(d, pos + 4);
        if (id == "fmt ")
            byteRate = le32(d, pos + 16);
        else if (id == "data" && byteRate > 0)
            return size * 1000.0 / byteRate;
        pos += 8 + size + (size & 1);
    }
    return -1;
}

// The samples of a 16-bit mono PCM WAV file, full scale 1.0, and its sample rate.
struct Pcm {
    std::vector<double> samples;
    double rate = 0;
};

Pcm readPcm(const fs::path& p) {
    const std::string d = readAll(p);
    Pcm pcm;
    if (d.size() < 12 || d.compare(0, 4, "RIFF") != 0 || d.compare(8, 4, "WAVE") != 0)
        return pcm;
    bool mono16 = false;
    for (size_t pos = 12; pos + 8 <= d.size();) {
        const std::string id = d.substr(pos, 4);
        const uint32_t size = le32(d, pos + 4);
        if (id == "fmt ") {
            mono16 = le16(d, pos + 8) == 1 && le16(d, pos + 10) == 1 && le16(d, pos + 22) == 16;
            pcm.rate = le32(d, pos + 12);
        } else if (id == "data" && mono16) {
            for (size_t at = pos + 8; at + 2 <= pos + 8 + size && at + 2 <= d.size(); at += 2)
                pcm.samples.push_back(int16_t(le16(d, at)) / 32768.0);
            return pcm;
        }
        pos += 8 + size + (size & 1);
    }
    return pcm;
}

// Integrated loudness in LUFS as EBU R128 measures it: K-weighting, 400 ms blocks every 100 ms,
// an absolute gate at -70 LUFS and a relative gate 10 LU down. A clip shorter than one block is
// one block of its own length (spoken words often are).
double integratedLoudness(const Pcm& pcm) {
    struct Biquad {
        double b0, b1, b2, a1, a2;
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        double operator()(double x) {
            const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            return y;
        }
    };
    const double pi = 3.14159265358979323846;
    // The head's high shelf, then the high pass, from their analogue definitions.
    double k = std::tan(pi * 1681.974450955533 / pcm.rate), q = 0.7071752369554196;
    const double vh = std::pow(10.0, 3.999843853973347 / 20), vb = std::pow(vh, 0.4996667741545416);
    double a0 = 1 + k / q + k * k;
    Biquad shelf{(vh + vb * k / q + k * k) / a0, 2 * (k * k - vh) / a0,
                 (vh - vb * k / q + k * k) / a0, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0};
    k = std::tan(pi * 38.13547087602444 / pcm.rate);
    q = 0.5003270373238773;
    a0 = 1 + k / q + k * k;
    Biquad highPass{1, -2, 1, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0};

    std::vector<double> squares;
    for (double x : pcm.samples) {
        const double y = highPass(shelf(x));
        squares.push_back(y * y);
    }
    const size_t block = size_t(std::lround(0.4 * pcm.rate));
    const size_t step = size_t(std::lround(0.1 * pcm.rate));
    std::vector<double> powers;
    auto meanOf = [&](size_t from, size_t count) {
        double sum = 0;
        for (size_t i = from; i < from + count; ++i)
            sum += squares[i];
        return sum / double(count);
    };
    if (squares.size() <= block)
        powers.push_back(meanOf(0, squares.size()));
    else
        for (size_t from = 0; from + block <= squares.size(); from += step)
            powers.push_back(meanOf(from, block));
    auto lufs = [](double power) { return -0.691 + 10 * std::log10(power); };
    auto gatedMean = [&](double gate) {
        double sum = 0;
        size_t n = 0;
        for (double p : powers)
            if (p > 0 && lufs(p) > gate) {
                sum += p;
                ++n;
            }
        return n ? sum / double(n) : 0.0;
    };
    const double ungated = gatedMean(-70);
    if (ungated <= 0)
        return -70;
    return lufs(gatedMean(lufs(ungated) - 10));
}

double samplePeakDb(const Pcm& pcm) {
    double peak = 1e-9;
    for (double x : pcm.samples)
        peak = std::max(peak, std::abs(x));
    return 20 * std::log10(peak);
}

std::set<std::string> allWords() {
    std::set<std::string> words;
    for (const char* list : wordLists)
        for (const std::string& word : listWords(list))
            words.insert(word);
    return words;
}

TEST_F(MediaSet, EveryNamedResourceExistsWithAnExtensionTheLocatorTries) {
    for (const resources::Resource& r : resources::required)
        EXPECT_TRUE(find(r.folder, r.name, r.kind))
            << "missing \"" << r.name << "\" in folder \"" << r.folder << "\"";
}

TEST_F(MediaSet, EveryWordHasAPictureAndAShortSound) {
    for (const std::string& word : allWords()) {
        const std::optional<fs::path> picture =
            find(resources::wordListFolder, word, Kind::Graphic);
        EXPECT_TRUE(picture) << "no picture for '" << word << "'";
        if (picture && picture->extension() == ".gif") {
            const Gif g = readGif(*picture);
            EXPECT_TRUE(g.ok && g.width == 120 && g.height == 120)
                << "'" << word << "' picture is not a 120 x 120 picture";
        }
        const std::optional<fs::path> sound = find(resources::wordListFolder, word, Kind::Audio);
        EXPECT_TRUE(sound) << "no sound for '" << word << "'";
        if (sound && sound->extension() == ".wav") {
            // At most 1000 ms, so that the word is preloaded and starts at once.
            const double ms = wavMilliseconds(*sound);
            EXPECT_GT(ms, 100) << "'" << word << "'";
            EXPECT_LE(ms, 1000) << "'" << word << "'";
        }
    }
}

TEST_F(MediaSet, EveryWordHasASentenceBetweenPausesOfItsOwn) {
    // Word, sentence and word follow each other on their ends alone: the sentence's clip holds
    // the pauses that keep the three apart.
    constexpr double kPauseSeconds = 0.2;
    for (const std::string& word : allWords()) {
        const std::optional<fs::path> sentence = find(resources::sentenceFolder, word, Kind::Audio);
        ASSERT_TRUE(sentence && sentence->extension() == ".wav")
            << "no sentence for '" << word << "'";
        const Pcm pcm = readPcm(*sentence);
        const size_t pause = size_t(kPauseSeconds * pcm.rate);
        ASSERT_GT(pcm.samples.size(), 4 * pause) << word;
        double edges = 0;
        for (size_t i = 0; i < pause; ++i)
            edges = std::max({edges, std::abs(pcm.samples[i]),
                              std::abs(pcm.samples[pcm.samples.size() - 1 - i])});
        EXPECT_EQ(edges, 0.0) << "'" << word << "' has no pause at one end";
    }
}

TEST(LoudnessMeter, ReadsTheReferenceLevels) {
    // A 997 Hz sine at full scale reads -3.01 LUFS; the meter must agree at our sample rate and
    // for a clip shorter than one block. Silence before a tone is gated away: only the three
    // blocks that reach into the tone count, with 75, 50 and 25 % of its power (-0.34 LU).
    struct Case {
        double amplitudeDb, seconds, silenceSeconds, lufs;
    };
    for (const Case& c : {Case{0, 2.0, 0, -3.01}, Case{-20, 2.0, 0, -23.01},
                          Case{-20, 0.25, 0, -23.01}, Case{-20, 2.0, 3.0, -23.35}}) {
        Pcm pcm;
        pcm.rate = 22050;
        const double amplitude = std::pow(10.0, c.amplitudeDb / 20);
        pcm.samples.assign(size_t(c.silenceSeconds * pcm.rate), 0.0);
        for (size_t i = 0; i < size_t(c.seconds * pcm.rate); ++i)
            pcm.samples.push_back(amplitude * std::sin(2 * 3.14159265358979 * 997 * i / pcm.rate));
        EXPECT_NEAR(integratedLoudness(pcm), c.lufs, 0.1)
            << c.amplitudeDb << " dB for " << c.seconds << " s after " << c.silenceSeconds
            << " s of silence";
    }
}

TEST_F(MediaSet, EverySpokenClipHasOneLoudnessUnderTheCeiling) {
    // Words, their sentences and the characters' lines at -16 LUFS, so that no word is harder to
    // hear than the one before it nor its sentence than the word; peaks at least 1 dB under full
    // scale.
    std::vector<fs::path> clips;
    for (const std::string& word : allWords()) {
        clips.push_back(root_ / resources::wordListFolder / (word + ".wav"));
        clips.push_back(root_ / resources::sentenceFolder / (word + ".wav"));
    }
    for (const resources::Resource& r : resources::required)
        if (std::string(r.folder) == resources::dialogueFolder && r.kind == Kind::Audio)
            clips.push_back(require(r.folder, r.name, r.kind));
    for (const fs::path& clip : clips) {
        const Pcm pcm = readPcm(clip);
        ASSERT_FALSE(pcm.samples.empty()) << clip << " is not 16-bit mono PCM";
        EXPECT_NEAR(integratedLoudness(pcm), -16.0, 0.5) << clip;
        EXPECT_LE(samplePeakDb(pcm), -1.0) << clip;
    }
}

TEST_F(MediaSet, CharacterSetsHoldOneFullSizeFrameForEachLatin1Character) {
    for (const char* name : {"Arial 18", "Arial 24"}) {
        const Gif g = readGif(require(resources::generalFolder, name, Kind::Graphic));
        ASSERT_TRUE(g.ok) << name;
        EXPECT_EQ(g.frames.size(), size_t(255 - 32 + 1)) << name;
        // Glyph pixels are those that differ from the background colour.
        EXPECT_EQ(g.background, 0xFFFFFFu) << name;
        for (const GifFrame& f : g.frames)
            EXPECT_TRUE(f.left == 0 && f.top == 0 && f.width == g.width && f.height == g.height)
                << name;
    }
}

// Names are Latin-1: every letter and sign of it has a glyph in both sets; the controls, the
// no-break space and the soft hyphen have none, so no name holds a character nobody sees. The
// sets stay within the boxes the screens give a line of text (the sign-in rows and entry).
TEST_F(MediaSet, CharacterSetsShowEveryLatin1LetterAndSignAndFitTheirBoxes) {
    for (const auto& [name, box] : {std::pair{"Arial 18", 24}, std::pair{"Arial 24", 28}}) {
        FileSpec file;
        ASSERT_TRUE(
            file.setFromPath(require(resources::generalFolder, name, Kind::Graphic).c_str()));
        CharacterSet set;
        set.load(file, true);
        for (int c = 32; c <= 255; ++c) {
            const bool seen = c < 0x7F || (c > 0xA0 && c != 0xAD);
            EXPECT_EQ(set.shows(char(c)), seen) << name << ": " << c;
        }
        EXPECT_LE(set.height(), box) << name;
    }
}

// The map's activity and music indicators: buttons that only show progress.
const char* const indicators[] = {"Pattern",     "Karaoke",    "Recycler", "Pop A Word",
                                  "Write Story", "Read Story", "Strings",  "Drums",
                                  "Fountain",    "Marimba",    "Chimes",   "Pipe Dream"};

// Every push button of the screens: each holds the four looks disabled, normal, highlighted,
// pressed.
struct Button {
    const char* folder;
    std::string name;
};

std::vector<Button> buttons() {
    std::vector<Button> all = {
        {resources::introFolder, "Skip Intro"},   {resources::mainFolder, "PreTest"},
        {resources::mainFolder, "PostTest"},      {resources::signInFolder, "Scroll Up"},
        {resources::signInFolder, "Scroll Down"}, {resources::signInFolder, "Go Button"}};
    for (int n = 1; n <= 20; ++n)
        all.push_back({resources::mainFolder, "Lesson " + std::to_string(n)});
    for (const char* name : indicators)
        all.push_back({resources::mainFolder, name});
    for (const char* name : {"Replay Button", "Stop Button", "Help Button", "Next Button"})
        all.push_back({resources::interfaceFolder, name});
    return all;
}

TEST_F(MediaSet, MultiFramePicturesKeepEveryFrameWholeAtTheOrigin) {
    // Each frame is decoded on its own against the file's header, so a frame cropped to what
    // changed, or with a colour table of its own, would show the wrong look.
    struct Case {
        const char* folder;
        const char* name;
        size_t frames;
    };
    std::vector<Case> cases = {{resources::mainFolder, "Lesson Flags", 20}};
    const std::vector<Button> all = buttons();
    for (const Button& b : all)
        cases.push_back({b.folder, b.name.c_str(), 4});
    for (const Case& c : cases) {
        const std::optional<fs::path> p = find(c.folder, c.name, Kind::Graphic);
        ASSERT_TRUE(p) << c.name;
        const Gif g = readGif(*p);
        ASSERT_TRUE(g.ok) << c.name << " is not a well-formed GIF";
        EXPECT_EQ(g.frames.size(), c.frames) << c.name;
        for (const GifFrame& f : g.frames) {
            EXPECT_TRUE(f.left == 0 && f.top == 0 && f.width == g.width && f.height == g.height)
                << c.name;
            EXPECT_FALSE(f.localTable) << c.name;
        }
    }
}

struct Box {
    int32_t x, y, w, h;
    bool overlaps(const Box& o) const {
        return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h;
    }
};

TEST_F(MediaSet, ArtFitsItsPlaceOnTheStage) {
    auto gifSize = [&](const char* folder, const std::string& name) {
        const Gif g = readGif(require(folder, name, Kind::Graphic));
        return std::pair<int32_t, int32_t>(g.width, g.height);
    };
    // The map's spacing: lessons 24 to 30 pixels apart, marks in a column beside them.
    for (int n = 1; n <= 20; ++n) {
        const std::string name = "Lesson " + std::to_string(n);
        const auto [w, h] = gifSize(resources::mainFolder, name);
        EXPECT_TRUE(w <= 43 && h <= 28) << name << " is " << w << " x " << h;
    }
    for (int k = 1; k <= 5; ++k) {
        const std::string name = "Level " + std::to_string(k);
        const auto [w, h] = gifSize(resources::mainFolder, name);
        EXPECT_TRUE(w <= 44 && h <= 24) << name << " is " << w << " x " << h;
    }
    for (const char* name : indicators) {
        const auto [w, h] = gifSize(resources::mainFolder, name);
        EXPECT_TRUE(w <= 70 && h <= 70) << name << " is " << w << " x " << h;
    }

    // The interface bar's buttons stay clear of the player's name and score.
    const Box nameText{267, 9, 265, 28};
    const Box scoreText{330, 53, 146, 24};
    struct Placed {
        const char* name;
        int32_t x, y;
    };
    for (const Placed& b : {Placed{"Replay Button", 47, 37}, Placed{"Stop Button", 177, 2},
                            Placed{"Help Button", 563, 3}, Placed{"Next Button", 678, 34}}) {
        const auto [w, h] = gifSize(resources::interfaceFolder, b.name);
        const Box box{b.x, b.y, w, h};
        EXPECT_FALSE(box.overlaps(nameText)) << b.name;
        EXPECT_FALSE(box.overlaps(scoreText)) << b.name;
        EXPECT_LE(b.x + w, 800) << b.name;
    }

    // Full-stage pictures and the credit strip.
    struct Sized {
        const char* folder;
        const char* name;
        uint32_t w, h;
    };
    for (const Sized& s : {Sized{resources::introFolder, "VT Title", 800, 600},
                           Sized{resources::mainFolder, "Main Scene BG", 800, 600},
                           Sized{resources::mainFolder, "Main Scene Dark", 800, 600},
                           Sized{resources::assessmentFolder, "Assessment BG", 800, 600},
                           Sized{resources::introFolder, "VT Credits", 800, 32}}) {
        const fs::path p = require(s.folder, s.name, Kind::Graphic);
        const auto size = p.extension() == ".jpg" ? jpegSize(p) : [&] {
            const Gif g = readGif(p);
            return std::pair<uint32_t, uint32_t>(g.width, g.height);
        }();
        EXPECT_EQ(size, std::make_pair(s.w, s.h)) << s.name;
    }
}

TEST_F(MediaSet, InterfaceSoundsAreShortAndTheLicencesAreNamed) {
    for (const char* name : {"Space Click", "Key Click", "Button Click"}) {
        const double ms = wavMilliseconds(require(resources::generalFolder, name, Kind::Audio));
        EXPECT_TRUE(ms > 5 && ms < 100) << name << ": " << ms << " ms";
    }
    const double chime = wavMilliseconds(require(resources::generalFolder, "Correct", Kind::Audio));
    EXPECT_TRUE(chime > 200 && chime < 1500) << chime << " ms";

    const std::string licences = readAll(root_ / "LICENSES");
    for (const char* package : {"fonts-liberation2", "fonts-noto-color-emoji", "flite"})
        EXPECT_NE(licences.find(package), std::string::npos) << package;
}

} // namespace
