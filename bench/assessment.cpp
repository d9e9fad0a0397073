// What one key costs in the spelling test, from the dispatch to the repainted stage: the key
// click, the edit of the answer field, and the render that puts the glyph on the stage at once.
// Runs the real assessment scene on the generated media set (VT_RESOURCE_DIR, or resource/
// beside the programs), offscreen and, with ALSOFT_DRIVERS=null, silent.

#include "framework/ResourceLocator.h"
#include "framework/SceneManager.h"
#include "platform/movie/MovieTask.h"
#include "platform/sound/MediaClock.h"
#include "players/Player.h"
#include "scenes/AssessmentScene.h"
#include "scenes/SceneFactory.h"
#include "shell/Dispatch.h"
#include "shell/Stage.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

int64_t gMediaMicros = 0;

std::string resourceRoot() {
    if (const char* dir = std::getenv("VT_RESOURCE_DIR"))
        return std::filesystem::path(dir).parent_path().string();
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin")
        .string();
}

// The assessment of lesson 1, with its first word said and the answer field open.
class OpenAnswer {
  public:
    OpenAnswer() {
        platform::setMediaClockForTesting([] { return gMediaMicros; });
        dispatch::createStageForTesting();
        gResourceLocator.init(resourceRoot().c_str(), "Vocky Tappit CD", "resource");
        gSceneManager.setSceneFactory(createScene);
        gSceneManager.start();
        currentPlayer.setChosenList(0);
        gSceneManager.endScene();
        gSceneManager.switchTo(AssessmentSceneId);
        dispatch::deliverOneShot();
        dispatch::deliverFrameTick();
        dispatch::deliverOneShot();
        dispatch::deliverFrameTick();
        for (int i = 0; i < 100 && scene()->state() != AssessmentScene::Answering; ++i) {
            gMediaMicros += 100000;
            platform::serviceAllMovies();
            dispatch::drainNotices();
            dispatch::deliverFrameTick();
        }
    }
    ~OpenAnswer() {
        gSceneManager.stop();
        dispatch::destroyStageForTesting();
        platform::setMediaClockForTesting(nullptr);
    }
    OpenAnswer(const OpenAnswer&) = delete;
    OpenAnswer& operator=(const OpenAnswer&) = delete;

    AssessmentScene* scene() const {
        return dynamic_cast<AssessmentScene*>(gSceneManager.current());
    }
};

// A letter and a Backspace, so the field never fills: two keys an iteration, each clicked,
// edited and rendered.
void typeIntoAnswer(benchmark::State& state) {
    OpenAnswer test;
    if (!test.scene() || test.scene()->state() != AssessmentScene::Answering) {
        state.SkipWithError("the answer field did not open");
        return;
    }
    const char letters[] = "abcdefghijklmnopqrstuvwxyz";
    int32_t n = 0;
    for (auto _ : state) {
        dispatch::deliverKey(uint8_t(letters[n++ % 26]));
        dispatch::deliverKey(0x08);
    }
    state.SetItemsProcessed(2 * state.iterations());
    state.counters["keys"] =
        benchmark::Counter(double(2 * state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(typeIntoAnswer)->Unit(benchmark::kMicrosecond);

} // namespace
