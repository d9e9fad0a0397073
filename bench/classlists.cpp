// The teacher's lists on the children's side: opening the lists panel over a class folder of 200
// lists, and a child's choice of a 20-word list up to its first word on the stage (the whole
// list read, its first picture decoded and its first sound opened). The assessment's own pauses
// before the first word (its start and the second of empty picture) are timers fired at once
// here: the figure is the work the choice costs, not the pauses the test is designed to have.
// Runs the real scenes on the generated media set (VT_RESOURCE_DIR, or resource/ beside the
// programs), offscreen and, with ALSOFT_DRIVERS=null, silent.

#include "../tests/support/MediaFixtures.h"
#include "../tests/support/PictureFixtures.h"
#include "framework/ResourceLocator.h"
#include "framework/SceneManager.h"
#include "platform/MediaClock.h"
#include "players/Player.h"
#include "players/Settings.h"
#include "players/TeacherLists.h"
#include "scenes/AssessmentScene.h"
#include "scenes/ClassListsScene.h"
#include "scenes/SceneFactory.h"
#include "scenes/TestWords.h"
#include "shell/Dispatch.h"
#include "shell/Stage.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr int kListWords = 20;

std::string resourceRoot() {
    if (const char* dir = std::getenv("VT_RESOURCE_DIR"))
        return std::filesystem::path(dir).parent_path().string();
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin")
        .string();
}

std::string text(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// A data folder of `count` lists of 20 words, each word with a 120 x 120 picture and a spoken
// word of 0.6 s, saved as the lists window saves them; the stage and scenes running over it.
class ClassFolder {
  public:
    explicit ClassFolder(int count) {
        char pattern[] = "/tmp/vt-bench-lists-XXXXXX";
        path_ = mkdtemp(pattern);
        gSettings.setPathsForTesting(path_.c_str(), "");
        FileSpec folder;
        folder.setFromPath(path_.c_str());
        std::vector<uint32_t> pixels(120 * 120);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = uint32_t(i * 2654435761u) & 0xFFFFFF;
        const std::string picture = text(fixtures::png(120, 120, pixels));
        const std::string sound = text(fixtures::toneWav(600));
        for (int n = 0; n < count; ++n) {
            TeacherList list;
            list.name = "Week " + std::to_string(n + 1) + ": words";
            list.language = "en";
            for (int w = 0; w < kListWords; ++w)
                list.words.push_back({"word" + std::to_string(w), "", picture, sound, ""});
            saveTeacherList(folder, list);
            lastKey_ = list.key;
        }
        platform::setMediaClockForTesting([] { return int64_t(0); });
        dispatch::createStageForTesting();
        gResourceLocator.init(resourceRoot().c_str(), "Vocky Tappit CD", "resource");
        gSceneManager.setSceneFactory(createScene);
        gSceneManager.start();
        currentPlayer.open("Bench");
    }
    ~ClassFolder() {
        currentPlayer.close();
        gSceneManager.stop();
        dispatch::destroyStageForTesting();
        platform::setMediaClockForTesting(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ClassFolder(const ClassFolder&) = delete;
    ClassFolder& operator=(const ClassFolder&) = delete;

    const std::string& lastKey() const { return lastKey_; }

  private:
    std::string path_;
    std::string lastKey_;
};

// The panel as the map opens it: the lists' heads read, the names laid out, the stage drawn.
void openPanelOfLists(benchmark::State& state) {
    ClassFolder folder(int(state.range(0)));
    for (auto _ : state) {
        ClassListsScene panel;
        panel.start();
        gStage.render();
        if (panel.lists().size() != size_t(state.range(0)))
            state.SkipWithError("not every list is listed");
        state.PauseTiming();
        panel.stop();
        gStage.render();
        state.ResumeTiming();
    }
}
BENCHMARK(openPanelOfLists)->Arg(200)->Unit(benchmark::kMillisecond);

// The child's choice as the map makes it, up to the first word's picture on the stage.
void chooseListToFirstWord(benchmark::State& state) {
    ClassFolder folder(1);
    FileSpec data;
    data.setFromPath(gSettings.dataPath().text());
    for (auto _ : state) {
        TeacherList list;
        if (!loadTeacherList(data, folder.lastKey(), list)) {
            state.SkipWithError("the list could not be read");
            break;
        }
        setNextTest(teacherListTest(list));
        gSceneManager.endScene();
        gSceneManager.switchTo(AssessmentSceneId);
        dispatch::deliverOneShot();   // the start
        dispatch::deliverFrameTick(); // the test begins
        dispatch::deliverOneShot();   // the second of empty picture
        dispatch::deliverFrameTick(); // the first word: picture, sound
        gStage.render();
        const auto* scene = dynamic_cast<AssessmentScene*>(gSceneManager.current());
        if (scene == nullptr || scene->word().length() == 0) {
            state.SkipWithError("no word shown");
            break;
        }
    }
}
BENCHMARK(chooseListToFirstWord)->Unit(benchmark::kMillisecond);

} // namespace
