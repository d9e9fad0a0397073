/*
 * Makes spoken clips for the words and sentences of a teacher's list and stores them as 16-bit
 * mono WAV data. English goes to flite and every other language to eSpeak NG. Each engine is
 * opened with dlopen at its first use and its functions are looked up into one table, which
 * remembers any failure as its problem until setSpeechLibraryForTesting resets both tables. A
 * synthesized clip is trimmed and padded by shape, passed to levelSpeech and encoded by
 * wavOfSamples; samplesOfWav reads that same layout back.
 */
#include "platform/speech/ListSpeech.h"

#include "platform/speech/Loudness.h"

#include <dlfcn.h>
#include <espeak-ng/speak_lib.h>
#include <flite/flite.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace platform {

namespace {

constexpr const char* kFliteLibrary = "libflite.so.1";
constexpr const char* kFliteVoiceLibrary = "libflite_cmu_us_rms.so.1";
constexpr const char* kEspeakLibrary = "libespeak-ng.so.1";
// Silence kept around a clip (40 % before, 60 % after), and the level under which the ends of a
// clip count as silence, as the media set's words have.
constexpr double kPadSeconds = 0.060;
constexpr double kSilenceDb = -55.0;
// Lengths of the linear ramps that shape puts on a word cut out of flite's carrier phrase.
constexpr double kFadeInSeconds = 0.008;
constexpr double kFadeOutSeconds = 0.012;

// Set by any successful dlopen of a speech library and never cleared, not even by
// setSpeechLibraryForTesting.
bool gLoaded = false;
// Library file names that replace the real ones, keyed by language code; flite looks up "en".
std::map<std::string, std::string> gTestLibraries;

std::string libraryName(const std::string& language, const char* real) {
    const auto test = gTestLibraries.find(language);
    return test != gTestLibraries.end() ? test->second : real;
}

// Falls back to the code itself when listLanguages has no such language, for use in the failure
// message.
std::string languageName(const std::string& code) {
    for (const ListLanguage& language : listLanguages())
        if (code == language.code)
            return language.name;
    return code;
}

void* openLibrary(const std::string& name, std::string& error) {
    // RTLD_NOW resolves every symbol when the library is opened, so an unresolved dependency fails
    // here rather than at a later call.
    void* handle = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = ::dlerror();
        // dlerror can return null, in which case a message is built from the library name.
        error = why != nullptr ? why : name + " could not be opened";
    } else {
        gLoaded = true;
    }
    return handle;
}

// Casts the dlsym result to the table's own function-pointer type; false when the symbol is
// absent.
template <typename Function> bool find(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(::dlsym(library, name));
    return function != nullptr;
}

// ---- flite

struct Flite {
    decltype(&::flite_init) init = nullptr;
    decltype(&::flite_synth_text) synthText = nullptr;
    decltype(&::utt_wave) uttWave = nullptr;
    decltype(&::utt_relation) uttRelation = nullptr;
    decltype(&::relation_head) relationHead = nullptr;
    decltype(&::item_next) itemNext = nullptr;
    decltype(&::item_feat_string) featString = nullptr;
    decltype(&::item_feat_float) featFloat = nullptr;
    decltype(&::delete_utterance) deleteUtterance = nullptr;
    cst_voice* voice = nullptr;
    std::string problem; // why it could not be had; empty once it has been
    // Set on the first call so the libraries are opened only once; after that, problem answers
    // every later call.
    bool tried = false;
};

Flite gFlite;

// The voice library is opened only after the main one, and error keeps the last dlopen message.
// When both opened but a symbol is missing, error is empty and a generic message is used instead.
// flite_init runs before the voice is registered.
Flite& flite() {
    Flite& f = gFlite;
    if (f.tried)
        return f;
    f.tried = true;
    std::string error;
    void* library = openLibrary(libraryName("en", kFliteLibrary), error);
    void* voiceLibrary =
        library != nullptr ? openLibrary(libraryName("en", kFliteVoiceLibrary), error) : nullptr;
    cst_voice* (*registerVoice)(const char*) = nullptr;
    if (voiceLibrary == nullptr || !find(library, "flite_init", f.init) ||
        !find(library, "flite_synth_text", f.synthText) || !find(library, "utt_wave", f.uttWave) ||
        !find(library, "utt_relation", f.uttRelation) ||
        !find(library, "relation_head", f.relationHead) ||
        !find(library, "item_next", f.itemNext) ||
        !find(library, "item_feat_string", f.featString) ||
        !find(library, "item_feat_float", f.featFloat) ||
        !find(library, "delete_utterance", f.deleteUtterance) ||
        !find(voiceLibrary, "register_cmu_us_rms", registerVoice)) {
        f.problem = error.empty() ? "the flite library lacks a function it should have" : error;
        return f;
    }
    f.init();
    f.voice = registerVoice(nullptr);
    if (f.voice == nullptr)
        f.problem = "the flite voice \"rms\" could not be made";
    return f;
}

struct Said {
    std::vector<float> samples;
    int rate = 0;
};

// A word in the carrier phrase, cut at the end of "say" and the start of "again"; a sentence
// whole. False when flite made no sound.
bool fliteSay(Flite& f, const std::string& utf8, SpokenPart part, Said& said) {
    // A word is spoken inside "say ... again" and then cut back out; a sentence is spoken as
    // given.
    const bool carrier = part == SpokenPart::Word;
    const std::string text = carrier ? "say " + utf8 + " again" : utf8;
    cst_utterance* utterance = f.synthText(text.c_str(), f.voice);
    if (utterance == nullptr)
        return false;
    const cst_wave* wave = f.uttWave(utterance);
    // A clip with no samples or no rate is refused, and the utterance is freed on every path.
    if (wave == nullptr || wave->num_samples <= 0 || wave->sample_rate <= 0) {
        f.deleteUtterance(utterance);
        return false;
    }
    said.rate = wave->sample_rate;
    size_t from = 0, to = size_t(wave->num_samples);
    if (carrier) {
        // The non-pause segments, each with its end time in seconds.
        std::vector<std::pair<std::string, float>> phones;
        for (const cst_item* s = f.relationHead(f.uttRelation(utterance, "Segment")); s != nullptr;
             s = f.itemNext(s)) {
            const char* name = f.featString(s, "name");
            if (name != nullptr && std::strcmp(name, "pau") != 0)
                phones.emplace_back(name, f.featFloat(s, "end"));
        }
        // "say" is two phones, "again" four; the word lies between them.
        if (phones.size() >= 7 && phones[0].first == "s" && phones[1].first == "ey") {
            // Cuts from the end of "ey" to the end of the word's last phone. With seven phones,
            // indices 0-1 are "say", 2 is the word and 3-6 are "again", so phones[size - 5] is
            // index 2. An end of 0.42 s at 16,000 Hz becomes sample 6,720. When the check fails,
            // the whole phrase is kept.
            from = std::min(to, size_t(std::max(0.0f, phones[1].second) * float(said.rate)));
            to = std::min(to, size_t(phones[phones.size() - 5].second * float(said.rate)));
        }
    }
    for (size_t i = from; i < to; ++i)
        said.samples.push_back(float(wave->samples[i]) / 32768.0f);
    f.deleteUtterance(utterance);
    return !said.samples.empty();
}

// ---- eSpeak NG

struct Espeak {
    decltype(&::espeak_Initialize) initialize = nullptr;
    decltype(&::espeak_SetSynthCallback) setCallback = nullptr;
    decltype(&::espeak_SetVoiceByName) setVoice = nullptr;
    decltype(&::espeak_Synth) synth = nullptr;
    // Samples a second, as returned by espeak_Initialize; zero or less means no data was found.
    int rate = 0;
    std::string problem;
    bool tried = false;
};

// Where the callback appends samples; espeakSay sets it only for the span of one synthesis call.
std::vector<float>* gEspeakOut = nullptr;

// With synchronous output, eSpeak NG calls this during espeak_Synth itself; returning 0 lets
// synthesis go on.
int takeEspeakSamples(short* samples, int count, espeak_EVENT*) {
    if (gEspeakOut != nullptr && samples != nullptr)
        for (int i = 0; i < count; ++i)
            gEspeakOut->push_back(float(samples[i]) / 32768.0f);
    return 0;
}

Espeak gEspeak;

// language only chooses a test library name on the first call; later calls return the same table
// whatever the language.
Espeak& espeak(const std::string& language) {
    Espeak& e = gEspeak;
    if (e.tried)
        return e;
    e.tried = true;
    std::string error;
    void* library = openLibrary(libraryName(language, kEspeakLibrary), error);
    if (library == nullptr || !find(library, "espeak_Initialize", e.initialize) ||
        !find(library, "espeak_SetSynthCallback", e.setCallback) ||
        !find(library, "espeak_SetVoiceByName", e.setVoice) ||
        !find(library, "espeak_Synth", e.synth)) {
        e.problem = error.empty() ? "the eSpeak NG library lacks a function it should have" : error;
        return e;
    }
    e.rate = e.initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
    if (e.rate <= 0) {
        e.problem = "eSpeak NG found none of its data";
        return e;
    }
    e.setCallback(takeEspeakSamples);
    return e;
}

bool espeakSay(Espeak& e, const std::string& language, const std::string& utf8, Said& said,
               std::string& problem) {
    // The voice is chosen by the list's language code on every call, since one eSpeak NG instance
    // serves all languages.
    if (e.setVoice(language.c_str()) != EE_OK) {
        problem = "eSpeak NG has no voice for this language";
        return false;
    }
    said.rate = e.rate;
    gEspeakOut = &said.samples;
    // The length passed includes the terminating NUL.
    const espeak_ERROR result = e.synth(utf8.c_str(), utf8.size() + 1, 0, POS_CHARACTER, 0,
                                        espeakCHARS_UTF8, nullptr, nullptr);
    gEspeakOut = nullptr;
    return result == EE_OK && !said.samples.empty();
}

// ---- Shaping a clip as the media set's words are

void shape(Said& said, bool cut) {
    // Only a word cut from flite's carrier phrase is faded; the last sample is multiplied by zero.
    // Everything outside the first and last sample above -55 dB (about 0.00178 in amplitude) is
    // then dropped. 24 ms of zeros go before what is left and 36 ms after it, which is 384 and 576
    // samples at 16,000 Hz.
    std::vector<float>& s = said.samples;
    const double rate = said.rate;
    if (cut) {
        const auto fadeIn = std::min(s.size(), size_t(kFadeInSeconds * rate));
        const auto fadeOut = std::min(s.size(), size_t(kFadeOutSeconds * rate));
        for (size_t i = 0; i < fadeIn; ++i)
            s[i] *= float(i) / float(fadeIn);
        for (size_t i = 0; i < fadeOut; ++i)
            s[s.size() - 1 - i] *= float(i) / float(fadeOut);
    }
    const float silence = float(std::pow(10.0, kSilenceDb / 20));
    const auto loud = [&](float v) { return std::fabs(v) > silence; };
    const auto first = std::find_if(s.begin(), s.end(), loud);
    const auto last = std::find_if(s.rbegin(), s.rend(), loud).base();
    std::vector<float> kept(size_t(kPadSeconds * 0.4 * rate), 0.0f);
    // A clip with nothing above the threshold becomes the padding alone.
    if (first < last)
        kept.insert(kept.end(), first, last);
    kept.resize(kept.size() + size_t(kPadSeconds * 0.6 * rate), 0.0f);
    s = std::move(kept);
}

// Appends the low bytes of value, least significant first.
void putLittle(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out += char((value >> (8 * i)) & 0xFF);
}

} // namespace

// Writes the 44-byte header for 16-bit mono PCM: a RIFF size of 36 plus the data, a byte rate of
// rate × 2, and a block alignment of 2.
std::string wavOfSamples(const std::vector<float>& samples, int rate) {
    const auto dataBytes = uint32_t(samples.size() * 2);
    std::string wav = "RIFF";
    putLittle(wav, 36 + dataBytes, 4);
    wav += "WAVEfmt ";
    putLittle(wav, 16, 4);
    putLittle(wav, 1, 2); // PCM
    putLittle(wav, 1, 2); // mono
    putLittle(wav, uint32_t(rate), 4);
    putLittle(wav, uint32_t(rate) * 2, 4);
    putLittle(wav, 2, 2);
    putLittle(wav, 16, 2);
    wav += "data";
    putLittle(wav, dataBytes, 4);
    for (const float v : samples) {
        // Samples are scaled by 32,767 and clamped, so 1.0 becomes 32,767 and -1.5 becomes
        // -32,768.
        const auto sample = int16_t(std::lround(std::clamp(v * 32767.0f, -32768.0f, 32767.0f)));
        putLittle(wav, uint16_t(sample), 2);
    }
    return wav;
}

bool speakForList(const std::string& language, std::string_view text, SpokenPart part,
                  std::string& wav, std::string& problem) {
    // Cleared first so that a failure leaves no earlier clip behind.
    wav.clear();
    Said said;
    std::string why;
    bool made = false;
    // The list's Latin-1 text is converted to UTF-8 for either engine, and a loading problem
    // already recorded skips synthesis.
    if (language == "en") {
        Flite& f = flite();
        why = f.problem;
        made = why.empty() && fliteSay(f, utf8FromLatin1(text), part, said);
    } else {
        Espeak& e = espeak(language);
        why = e.problem;
        made = why.empty() && espeakSay(e, language, utf8FromLatin1(text), said, why);
    }
    // An empty why means the engine loaded but made no sound.
    if (!made) {
        problem = "The " + languageName(language) + " voice could not be loaded (" +
                  (why.empty() ? std::string("it said nothing") : why) +
                  "). The list is kept without its sound; the words are shown and typed as usual.";
        return false;
    }
    // Only English words went through the carrier phrase, so only they get fades.
    shape(said, language == "en" && part == SpokenPart::Word);
    levelSpeech(said.samples, said.rate);
    wav = wavOfSamples(said.samples, said.rate);
    return true;
}

bool makeListSpeech(TeacherList& list, std::string& problem) {
    problem.clear();
    for (ListWord& word : list.words) {
        struct Part {
            const std::string& text;
            std::string& sound;
            SpokenPart kind;
        };
        // Each Part refers to the word's own fields, so speakForList writes the clip straight into
        // the list. Empty texts and parts that already have sound are skipped, so running this
        // again fills in only what is missing.
        for (const Part& part : {Part{word.word, word.wordSound, SpokenPart::Word},
                                 Part{word.sentence, word.sentenceSound, SpokenPart::Sentence}}) {
            if (part.text.empty() || !part.sound.empty())
                continue;
            std::string why;
            if (!speakForList(list.language, part.text, part.kind, part.sound, why)) {
                // Clips made before the failure stay in the list.
                problem = why;
                return false; // the voice is missing for every other clip too
            }
        }
    }
    return true;
}

bool speechLibrariesLoaded() {
    return gLoaded;
}

// An empty fileName removes the override for that language.
void setSpeechLibraryForTesting(const std::string& language, const std::string& fileName) {
    if (fileName.empty())
        gTestLibraries.erase(language);
    else
        gTestLibraries[language] = fileName;
    // The next speech opens the libraries again, by the names now given.
    gFlite = Flite();
    gEspeak = Espeak();
}

// Reads only the layout that wavOfSamples writes: format 1, one channel and 16 bits, with the data
// chunk at offset 36. The sample count comes from the data chunk's size but never exceeds the
// bytes actually present.
bool samplesOfWav(const std::string& wav, std::vector<float>& samples, int& rate) {
    const auto little = [&](size_t at, int bytes) {
        uint32_t value = 0;
        // Builds the field from its highest byte down, so the bytes are read as little-endian.
        for (int i = bytes - 1; i >= 0; --i)
            value = value << 8 | static_cast<unsigned char>(wav[at + size_t(i)]);
        return value;
    };
    if (wav.size() < 44 || wav.compare(0, 4, "RIFF") != 0 || wav.compare(8, 8, "WAVEfmt ") != 0 ||
        little(20, 2) != 1 || little(22, 2) != 1 || little(34, 2) != 16 ||
        wav.compare(36, 4, "data") != 0)
        return false;
    rate = int(little(24, 4));
    const size_t count = std::min<size_t>(little(40, 4), wav.size() - 44) / 2;
    samples.resize(count);
    for (size_t i = 0; i < count; ++i)
        samples[i] = float(int16_t(little(44 + 2 * i, 2))) / 32768.0f;
    return true;
}

} // namespace platform
