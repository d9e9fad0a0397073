// The teacher's progress view for a large class: 30 children with 60 tests and 1,500 answers
// each. Reading the class from the data folder, building the window, and writing the PDF report.
#include "players/Progress.h"
#include "foundation/Clock.h"
#include "platform/teacher/ProgressPdf.h"
#include "platform/teacher/ProgressWindow.h"
#include "platform/window/Application.h"
#include "players/Answers.h"
#include "players/PlayerFiles.h"
#include "players/Settings.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Builds one large class on disc and times three steps over it: reading it into progress data,
// opening and painting the progress window, and writing the PDF report. The class is written once,
// on the first call of largeClass(), and all three benchmarks share it until the static is
// destroyed at exit.
constexpr int kChildren = 30;
constexpr int kTests = 60;
constexpr int kAnswersPerTest = 25; // 1,500 answers a child

// Four bytes of the value, lowest first: 0x01020304 gives the bytes 04 03 02 01.
std::string le(uint32_t value) {
    return {char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
}

// Written directly, as the program would have left them after a school year.
struct LargeClass {
    std::string path;
    std::vector<String> names;
    LargeClass() {
        char pattern[] = "/tmp/vt-bench-progress-XXXXXX";
        path = mkdtemp(pattern);
        gSettings.setPathsForTesting(path.c_str(), "");
        for (int child = 0; child < kChildren; ++child) {
            const std::string name = "Child " + std::to_string(child + 1);
            std::string bytes = name;
            // The name is padded with NUL bytes to 32; names here are at most 8 characters ("Child
            // 30").
            bytes.resize(32, '\0');
            bytes += le(0) + le(uint32_t(child % 20)) + le(fourCharCode("PATN")) + le(kTests);
            std::vector<Answer> answers;
            for (int test = 0; test < kTests; ++test) {
                // Test 0 gets list -1, the last test (59) gets -2, and the others get test % 20,
                // so test 23 gets list 3.
                const int list = test == 0 ? -1 : test == kTests - 1 ? -2 : test % 20;
                // Test 13 of child 4 gives 13 / 6 = 2, 1 + 1 * 4 = 5, and 4 as the fifth part.
                const uint32_t at = packDateTime(2026, test / 6, 1 + test % 6 * 4, 10, child, 0);
                // Ranges from 8 to 24, always below the 25 answers a test; child 3, test 10 gives
                // 8 + 13 = 21.
                const int correct = 8 + (child + test) % 17;
                bytes += le(fourCharCode("TEST")) + le(at) + le(uint32_t(list)) + le(correct) +
                         le(kAnswersPerTest) + le(90000);
                for (int a = 0; a < kAnswersPerTest; ++a) {
                    const std::string word = "word" + std::to_string((test * 7 + a) % 180);
                    // The first `correct` answers are right, so the answers file agrees with the
                    // count in the record; a wrong one is the word with "e" added.
                    const bool right = a < correct;
                    answers.push_back({at, list, word, right ? word : word + "e", right});
                }
            }
            std::ofstream(path + "/" + fileNameFor(name.c_str()).text(), std::ios::binary) << bytes;
            std::ofstream(path + "/" + name + ".answers", std::ios::binary)
                << answersFileText(answers);
            names.emplace_back(name.c_str());
        }
    }
    ~LargeClass() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

// A function-local static, so it is built once and shared by every benchmark that calls it.
LargeClass& largeClass() {
    static LargeClass data;
    return data;
}

void readTheClass(benchmark::State& state) {
    for (auto _ : state) {
        platform::ClassProgress progress = classProgress(largeClass().names);
        benchmark::DoNotOptimize(progress.children.data());
    }
}
BENCHMARK(readTheClass)->Unit(benchmark::kMillisecond);

// What the teacher waits for after Progress...: the class read and the window shown.
void openTheWindow(benchmark::State& state) {
    // The toolkit's application must exist before a window is built.
    platform::startApplication(0, nullptr);
    for (auto _ : state) {
        platform::ProgressWindow window(classProgress(largeClass().names), nullptr, nullptr);
        window.show();
        QCoreApplication::processEvents(); // laid out and painted once
    }
}
BENCHMARK(openTheWindow)->Unit(benchmark::kMillisecond);

void writeThePdf(benchmark::State& state) {
    platform::startApplication(0, nullptr);
    const platform::ClassProgress progress = classProgress(largeClass().names);
    // The PDF is written into the class folder, so it goes with the folder; each iteration
    // overwrites it, and its size after the last one is reported.
    const std::string pdf = largeClass().path + "/VT Progress.pdf";
    for (auto _ : state)
        benchmark::DoNotOptimize(
            platform::writeProgressPdf(progress, pdf, platform::ReportPaper::A4));
    state.counters["pdf_bytes"] = double(std::filesystem::file_size(pdf));
}
BENCHMARK(writeThePdf)->Unit(benchmark::kMillisecond);

} // namespace
