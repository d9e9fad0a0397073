// A long day in one process: the real scenes, driven only through the dispatch (frame ticks,
// one-shot fires, keys and clicks, the hand-stepped media clock), take children through test
// after test: a child signs in by typing a name, sometimes asks for help first, picks a lesson
// and takes the spelling test to its end, typing an answer to every word, and presses Stop,
// which records the result and signs the child out; every few tests a child signs out at the
// map instead. Memory in use, open file descriptors and threads are taken after the first tenth
// of the day and at its end: none of them may grow. Every result must be in the child's file.
//
// The suite runs 12 tests; VT_SOAK_TESTS=500 (tools/proof.sh soak) the long day, under
// LeakSanitizer in a sanitizer build.
#include "scenes/MainScene.h"
#include "support/SceneHarness.h"

#include "../players/FaultRounds.h"
#include "../players/TempFolder.h"
#include "framework/SceneManager.h"
#include "players/Player.h"
#include "players/PlayerFiles.h"
#include "players/Settings.h"
#include "scenes/SceneFactory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <malloc.h>
#include <memory>
#include <string>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VT_SOAK_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VT_SOAK_UNDER_ASAN 1
#endif
#ifdef VT_SOAK_UNDER_ASAN
// The sanitizer's own count of what is allocated: malloc's statistics do not see its heap.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

// The bytes the program has allocated and not freed.
size_t bytesInUse() {
#ifdef VT_SOAK_UNDER_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

size_t entriesIn(const char* folder) {
    std::error_code ignored;
    size_t count = 0;
    for (auto it = std::filesystem::directory_iterator(folder, ignored);
         it != std::filesystem::directory_iterator(); it.increment(ignored))
        ++count;
    return count;
}

struct Use {
    size_t bytes = 0;
    size_t descriptors = 0;
    size_t threads = 0;
};

Use useNow() {
    malloc_trim(0);
    return {bytesInUse(), entriesIn("/proc/self/fd"), entriesIn("/proc/self/task")};
}

int32_t centreX(const BaseSprite& s) {
    return s.x() + s.width() / 2;
}
int32_t centreY(const BaseSprite& s) {
    return s.y() + s.height() / 2;
}

size_t storedResults(const std::string& folder, const std::string& name) {
    FileSpec file;
    file.setFromPath(folder.c_str());
    if (!file.child(fileNameFor(name.c_str()).text()))
        return 0;
    Player stored;
    stored.load(file);
    return stored.results().size();
}

class LongDaySoakTest : public ::testing::Test {
  protected:
    void SetUp() override {
        gSettings.setPathsForTesting(data.path().c_str(), "");
        h.startScenes();
    }
    void TearDown() override {
        gSceneManager.endScene();
        currentPlayer.close();
        gSettings.setPathsForTesting("", "");
    }

    MainScene* map() { return dynamic_cast<MainScene*>(gSceneManager.current()); }
    void click(int32_t x, int32_t y) {
        dispatch::deliverMouseDown(x, y);
        dispatch::deliverMouseUp(x, y);
        h.drain();
    }
    void click(const BaseSprite& sprite) { click(centreX(sprite), centreY(sprite)); }
    void type(const std::string& keys) {
        for (char c : keys)
            dispatch::deliverKey(uint8_t(c));
        h.drain();
    }
    // Runs the scenes on until the current one is the map at the sign-in panel.
    bool reachSignIn() {
        for (int step = 0; step < 400; ++step) {
            if (map() && map()->state() == MainScene::SigningIn)
                return true;
            dispatch::deliverOneShot();
            h.tick();
            h.advanceMedia(500);
            h.drain();
        }
        return false;
    }
    // From the sign-in panel to the waiting map of `name`.
    bool signIn(const std::string& name) {
        type(name + "\r");
        h.tick();
        return map() && map()->state() == MainScene::MapReady;
    }
    // The help clip from the bar, heard to its end.
    bool hearHelp() {
        click(map()->interfaceBar().helpButton());
        const bool playing = map()->state() == MainScene::MapHelp;
        h.advanceMedia(30000);
        h.drain();
        return playing && map()->state() == MainScene::MapReady;
    }
    // Takes the test of the lesson the map offers until the result is in the child's file,
    // answering each word with a wrong spelling, then presses Stop. False when it never ended.
    bool takeTest(int32_t lesson, const std::string& name) {
        const size_t before = storedResults(data.path(), name);
        // The assessment shows the same bar as the map, Stop in the same place.
        const int32_t stopX = centreX(map()->interfaceBar().stopButton());
        const int32_t stopY = centreY(map()->interfaceBar().stopButton());
        click(map()->lessonButton(lesson));
        h.drain(); // the switch to the assessment
        for (int step = 0; step < 600; ++step) {
            if (storedResults(data.path(), name) > before) {
                click(stopX, stopY);
                return reachSignIn();
            }
            dispatch::deliverOneShot();
            h.tick();
            h.advanceMedia(100);
            h.drain();
            h.tick();
            type("qz\r");
        }
        return false;
    }

    TempFolder data;
    SceneHarness h;
};

} // namespace

TEST_F(LongDaySoakTest, HundredsOfTestsInARowKeepMemoryDescriptorsAndFilesSteady) {
    const std::unique_ptr<BaseScene> assessment(createScene(AssessmentSceneId));
    if (!assessment)
        GTEST_SKIP() << "this build has no spelling test yet";
    const long tests = roundsFrom("VT_SOAK_TESTS", 12);
    const long warmUp = std::max(tests / 10, 4L);
    const char* names[] = {"Ann", "Bob", "Cy", "Dee", "Eve"};
    Use early, late;
    long taken = 0, signOuts = 0, helps = 0;
    ASSERT_TRUE(reachSignIn());
    for (long round = 0; taken < tests; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string name = names[round % 5];
        ASSERT_TRUE(signIn(name));
        if (round % 3 == 0) {
            ASSERT_TRUE(hearHelp());
            ++helps;
        }
        if (round % 7 == 6) {
            click(map()->interfaceBar().stopButton());
            ASSERT_TRUE(reachSignIn());
            ++signOuts;
            continue;
        }
        ASSERT_TRUE(takeTest(int32_t(round % MainScene::kLessonCount), name));
        ++taken;
        if (taken == warmUp)
            early = useNow();
    }
    late = useNow();
    long recorded = 0;
    for (const char* name : names)
        recorded += long(storedResults(data.path(), name));
    EXPECT_EQ(recorded, taken);
    EXPECT_TRUE(temporariesOf(data.path(), "Ann.vtp").empty());

    const double grewKiB = (double(late.bytes) - double(early.bytes)) / 1024.0;
    EXPECT_LT(grewKiB, 1024.0);
    EXPECT_LE(late.descriptors, early.descriptors);
    EXPECT_LE(late.threads, early.threads);
    printFigures("long day: %ld tests, %ld sign-outs at the map, %ld help clips; memory in use "
                 "after %ld tests %.0f KiB, at the end %.0f KiB (%+.1f KiB); descriptors %zu -> "
                 "%zu, threads %zu -> %zu; %ld results recorded",
                 taken, signOuts, helps, warmUp, double(early.bytes) / 1024.0,
                 double(late.bytes) / 1024.0, grewKiB, early.descriptors, late.descriptors,
                 early.threads, late.threads, recorded);
}
