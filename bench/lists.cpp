// The teacher's lists: listing a class folder of 200 lists (what the children's panel and the
// lists window do when they open), and making the speech of a 20-word list with sentences (what
// a save waits for), in English (flite) and in French (eSpeak NG). The first speech of a process
// also opens the libraries; it is timed on its own.

#include "platform/speech/ListSpeech.h"
#include "players/TeacherLists.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

const char* const kWords[] = {"rocket", "garden", "window", "pencil", "dragon", "castle", "rabbit",
                              "monkey", "planet", "basket", "bottle", "butter", "candle", "doctor",
                              "farmer", "finger", "flower", "forest", "guitar", "hammer"};

TeacherList twentyWords(const char* language) {
    TeacherList list;
    list.name = "Week 12";
    list.language = language;
    for (const char* word : kWords)
        list.words.push_back(
            {word, std::string("I can see the ") + word + " from here.", "", "", ""});
    return list;
}

void BM_ListTwoHundredLists(benchmark::State& state) {
    std::string pattern = (fs::temp_directory_path() / "vt-bench-lists-XXXXXX").string();
    const fs::path folder = ::mkdtemp(pattern.data());
    FileSpec data;
    data.setFromPath(folder.c_str());
    // Each list as saved: 20 words, each with a picture and two sounds of typical size.
    TeacherList list = twentyWords("en");
    for (ListWord& word : list.words) {
        word.picture.assign(9000, 'p');
        word.wordSound.assign(30000, 'w');
        word.sentenceSound.assign(90000, 's');
    }
    for (int i = 0; i < 200; ++i) {
        TeacherList copy = list;
        copy.name = "List " + std::to_string(i);
        saveTeacherList(data, copy);
    }
    for (auto _ : state) {
        const auto entries = listTeacherLists(data);
        benchmark::DoNotOptimize(entries.data());
        if (entries.size() != 200)
            state.SkipWithError("not every list was listed");
    }
    fs::remove_all(folder);
}
BENCHMARK(BM_ListTwoHundredLists)->Unit(benchmark::kMillisecond);

void speech(benchmark::State& state, const char* language) {
    // The libraries' opening, once, apart from the rest.
    const auto start = std::chrono::steady_clock::now();
    std::string wav, problem;
    platform::speakForList(language, "hello", platform::SpokenPart::Word, wav, problem);
    state.counters["first_call_ms"] =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    for (auto _ : state) {
        TeacherList list = twentyWords(language);
        if (!platform::makeListSpeech(list, problem))
            state.SkipWithError(problem.c_str());
        benchmark::DoNotOptimize(list.words.data());
    }
}

void BM_SpeechTwentyWordsWithSentencesEnglish(benchmark::State& state) {
    speech(state, "en");
}
void BM_SpeechTwentyWordsWithSentencesFrench(benchmark::State& state) {
    speech(state, "fr");
}
BENCHMARK(BM_SpeechTwentyWordsWithSentencesEnglish)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SpeechTwentyWordsWithSentencesFrench)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
