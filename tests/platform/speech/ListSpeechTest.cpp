/*
 * Checks list speech against tools outside the program: levelled signals are measured by ffmpeg's
 * ebur128 filter, thirty spoken English words are scored by a Python recogniser script, other
 * languages are checked for length and loudness, and a voice library that cannot be loaded leaves
 * the words without sound and a message naming the voice. Helpers run shell commands through popen
 * and write WAV bytes into a temporary folder removed when it goes out of scope. The tests need
 * ffmpeg, python3, and the script under VT_SOURCE_DIR, or under the current folder when that is
 * unset.
 */
#include "platform/speech/ListSpeech.h"
#include "platform/speech/Loudness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <random>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace platform;

std::string sourceDir() {
    const char* dir = std::getenv("VT_SOURCE_DIR");
    return dir != nullptr ? dir : ".";
}

// Collects everything the command prints, in pieces of up to 511 characters; a command that cannot
// be started gives an empty string, and its exit status is not looked at.
std::string run(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
            out += buffer;
        ::pclose(pipe);
    }
    return out;
}

struct TempDir {
    fs::path path;
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "vt-speech-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in the buffer in place and returns it.
        path = ::mkdtemp(pattern.data());
    }
    ~TempDir() {
        // The error_code overload keeps removal failures from throwing in a destructor.
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// ffmpeg's own EBU R128 meter: the integrated loudness and the true peak of a WAV file.
void measuredByFfmpeg(const fs::path& wav, double& lufs, double& peak) {
    // sed prints from the Summary line to the end, so only the final figures are searched, not the
    // running per-frame lines.
    const std::string out = run("ffmpeg -hide_banner -nostats -i '" + wav.string() +
                                "' -af ebur128=peak=true -f null - 2>&1 | sed -n '/Summary/,$p'");
    const auto number = [&](const char* label) {
        const size_t at = out.find(label);
        // A missing label gives NAN, which fails any EXPECT_NEAR it reaches; atof skips the spaces
        // after the label.
        return at == std::string::npos ? NAN : std::atof(out.c_str() + at + std::strlen(label));
    };
    lufs = number("I:");
    peak = number("Peak:");
}

} // namespace

// Signals made here, levelled and measured by ffmpeg, an implementation of the standard that is
// not ours: our figure and the levelled result both agree with it within 1 LU.
TEST(ListSpeech, LoudnessAgreesWithAnIndependentMeterAndLevellingHitsTheTarget) {
    struct Case {
        const char* what;
        int rate;
        std::function<float(double t, std::mt19937&)> signal;
    };
    const double pi = std::numbers::pi;
    const Case cases[] = {
        {"a quiet 1 kHz tone", 48000,
         [=](double t, std::mt19937&) { return float(0.1 * std::sin(2 * pi * 1000 * t)); }},
        {"a speech-like buzz with pauses", 22050,
         [=](double t, std::mt19937& random) {
             // Gates the voice with a 3 Hz square wave, full level or 0.05 of it, to give
             // syllables and near-pauses.
             const double syllable = std::sin(2 * pi * 3.0 * t) > 0 ? 1.0 : 0.05;
             const double voice = std::sin(2 * pi * 140 * t) + 0.5 * std::sin(2 * pi * 280 * t) +
                                  0.25 * std::sin(2 * pi * 2100 * t);
             return float(0.2 * syllable * voice +
                          0.01 * std::normal_distribution<double>()(random));
         }},
        {"loud sharp clicks, limited", 16000,
         [=](double t, std::mt19937&) {
             // A 2 ms burst at 0.99 every quarter second; at 16000 Hz that is 32 samples per click
             // and 10 clicks in 2.5 s.
             return float(std::fmod(t, 0.25) < 0.002 ? 0.99 : 0.02 * std::sin(2 * pi * 300 * t));
         }},
    };
    const auto made = [](const Case& c) {
        std::mt19937 random(7);
        // 2.5 seconds of samples: 120000 at 48000 Hz.
        std::vector<float> samples(size_t(c.rate * 2.5));
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = c.signal(double(i) / c.rate, random);
        return samples;
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<float> samples = made(c);
        const double before = integratedLoudness(samples, c.rate);
        levelSpeech(samples, c.rate);
        // Measured as kept: the 16-bit WAV bytes the lists hold.
        const std::string wav = wavOfSamples(samples, c.rate);
        std::vector<float> kept;
        int rate = 0;
        ASSERT_TRUE(samplesOfWav(wav, kept, rate));
        EXPECT_EQ(rate, c.rate);
        writeFile(dir.path / "levelled.wav", wav);
        double theirs = 0, peak = 0;
        measuredByFfmpeg(dir.path / "levelled.wav", theirs, peak);
        EXPECT_NEAR(theirs, kSpeechLufs, 1.0);
        EXPECT_NEAR(integratedLoudness(kept, rate), theirs, 1.0);
        EXPECT_LE(truePeakDb(kept), kSpeechCeilingDbtp + 0.1);
        // The ceiling is checked twice: by our meter on the kept samples within 0.1 dB, and by
        // ffmpeg within 0.3 dB.
        EXPECT_LE(peak, kSpeechCeilingDbtp + 0.3); // ffmpeg's true peak is an estimate of its own
        // Before levelling, ours agrees with theirs on the signal as made.
        writeFile(dir.path / "made.wav", wavOfSamples(made(c), c.rate));
        measuredByFfmpeg(dir.path / "made.wav", theirs, peak);
        EXPECT_NEAR(before, theirs, 1.0);
    }
}

TEST(ListSpeech, EnglishWordsAreHeardRightByAnIndependentRecogniser) {
    // Thirty words that none of the built-in lists holds.
    const char* words[] = {"rocket", "garden", "window", "pencil", "dragon",  "castle",
                           "rabbit", "monkey", "planet", "basket", "bottle",  "butter",
                           "candle", "doctor", "farmer", "finger", "flower",  "forest",
                           "guitar", "hammer", "island", "jacket", "kitchen", "lemon",
                           "magnet", "market", "orange", "paper",  "parrot",  "pepper"};
    TempDir dir;
    for (const char* word : words) {
        std::string wav, problem;
        ASSERT_TRUE(speakForList("en", word, SpokenPart::Word, wav, problem)) << problem;
        writeFile(dir.path / (std::string(word) + ".wav"), wav);
    }
    // Speaking the words must have loaded the speech libraries.
    EXPECT_TRUE(speechLibrariesLoaded());
    const std::string report =
        run("/usr/bin/python3 '" + sourceDir() + "/tools/media/list_speech_check.py' '" +
            dir.path.string() + "' 2>&1");
    std::printf("recogniser: %s", report.c_str());
    int right = 0, total = 0;
    // The script's report must begin with "right of total"; at least 28 of the 30 words must be
    // heard right.
    ASSERT_EQ(std::sscanf(report.c_str(), "%d of %d", &right, &total), 2) << report;
    EXPECT_EQ(total, 30);
    EXPECT_GE(right, 28) << report;
}

TEST(ListSpeech, OtherLanguagesSpeakAtTheirLengthAndLoudness) {
    struct Case {
        const char* language;
        const char* text;
        SpokenPart part;
        double shortest, longest; // seconds
    };
    // The literals are split after \xE9 so that the following "e" is not read as a further hex
    // digit of the escape.
    const Case cases[] = {
        {"fr",
         "fus\xE9"
         "e",
         SpokenPart::Word, 0.25, 1.5},
        {"fr",
         "La fus\xE9"
         "e monte vers la lune.",
         SpokenPart::Sentence, 1.0, 4.0},
        {"de", "Rakete", SpokenPart::Word, 0.25, 1.5},
        {"pt", "foguete", SpokenPart::Word, 0.25, 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string wav, problem;
        ASSERT_TRUE(speakForList(c.language, c.text, c.part, wav, problem)) << problem;
        std::vector<float> samples;
        int rate = 0;
        ASSERT_TRUE(samplesOfWav(wav, samples, rate));
        // Length in seconds is sample count over rate: 22050 samples at 22050 Hz is 1.0 s.
        const double seconds = double(samples.size()) / rate;
        EXPECT_GE(seconds, c.shortest);
        EXPECT_LE(seconds, c.longest);
        EXPECT_NEAR(integratedLoudness(samples, rate), kSpeechLufs, 1.0);
    }
}

TEST(ListSpeech, AVoiceThatCannotBeLoadedIsSaidAndTheListKeepsItsWords) {
    for (const char* language : {"en", "fr"}) {
        SCOPED_TRACE(language);
        // The library name is swapped for one that cannot be loaded, and reset to "" at the end of
        // each pass so the next language and the check after the loop use the real one.
        setSpeechLibraryForTesting(language, "libvt-no-such-voice.so.9");
        TeacherList list;
        list.language = language;
        list.words.push_back({"cat", "The cat sat.", "", "", ""});
        std::string problem;
        // Making the sounds fails and the problem names the voice, yet the list keeps its one word
        // with an empty sound.
        EXPECT_FALSE(makeListSpeech(list, problem));
        EXPECT_NE(problem.find(std::string(language) == "en" ? "English voice" : "French voice"),
                  std::string::npos)
            << problem;
        EXPECT_NE(problem.find("without its sound"), std::string::npos);
        ASSERT_EQ(list.words.size(), 1u);
        EXPECT_TRUE(list.words[0].wordSound.empty());
        setSpeechLibraryForTesting(language, "");
    }
    // With the real library back, the same list gets its sounds.
    TeacherList list;
    list.language = "en";
    list.words.push_back({"cat", "The cat sat.", "", "", ""});
    std::string problem;
    ASSERT_TRUE(makeListSpeech(list, problem)) << problem;
    // Both sounds generated with the real library begin with the RIFF tag of a WAV file.
    EXPECT_EQ(list.words[0].wordSound.compare(0, 4, "RIFF"), 0);
    EXPECT_EQ(list.words[0].sentenceSound.compare(0, 4, "RIFF"), 0);
}
