// The warm-up thread: its first work (opening the audio device) is waited for alone, and the
// decoding libraries are loaded there afterwards, so the first movie finds them ready.

#include "platform/sound/MediaLibraries.h"
#include "platform/sound/MediaLayer.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

std::atomic<bool> gFirstRan = false;
std::atomic<bool> gLoadedBeforeFirst = false;

void firstWork() {
    gLoadedBeforeFirst = platform::mediaLibrariesLoaded();
    gFirstRan = true;
}

TEST(WarmUp, RunsItsFirstWorkThenLoadsTheDecodingLibraries) {
    if (platform::mediaLibrariesLoaded())
        GTEST_SKIP() << "the libraries were loaded by an earlier test of this process";
    platform::warmUp(firstWork);
    platform::awaitWarmUp();
    EXPECT_TRUE(gFirstRan);
    EXPECT_FALSE(gLoadedBeforeFirst);
    // Waits for the warm-up's load rather than loading a second time.
    EXPECT_EQ(platform::loadMediaLibraries(), 0);
    EXPECT_TRUE(platform::mediaLibrariesLoaded());
    // A second warm-up does nothing.
    gFirstRan = false;
    platform::warmUp(firstWork);
    platform::awaitWarmUp();
    EXPECT_FALSE(gFirstRan);
}

// The media layer's end waits for the whole warm-up: a process ending right after it never tears
// down while the libraries are still loading.
TEST(WarmUp, FinishingWaitsForTheLibrariesToo) {
    if (platform::mediaLibrariesLoaded())
        GTEST_SKIP() << "the libraries were loaded by an earlier test of this process";
    platform::warmUp(nullptr);
    platform::finishWarmUp();
    EXPECT_TRUE(platform::mediaLibrariesLoaded());
    platform::finishWarmUp(); // a second call finds nothing to wait for
}

} // namespace
