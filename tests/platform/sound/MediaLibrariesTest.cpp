// The warm-up thread runs its work (opening the audio device), which the first sound waits for
// alone, and leaves the decoding libraries for their first use: the media the program ships
// with never need them.

#include "platform/sound/MediaLibraries.h"
#include "platform/sound/MediaLayer.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

std::atomic<bool> gFirstRan = false;

void firstWork() {
    gFirstRan = true;
}

TEST(WarmUp, RunsItsWorkAndLeavesTheLibrariesForTheirFirstUse) {
    if (platform::mediaLibrariesLoaded())
        GTEST_SKIP() << "the libraries were loaded by an earlier test of this process";
    platform::warmUp(firstWork);
    platform::awaitWarmUp();
    EXPECT_TRUE(gFirstRan);
    platform::finishWarmUp();
    EXPECT_FALSE(platform::mediaLibrariesLoaded());
    platform::finishWarmUp(); // a second call finds nothing to wait for
    // A second warm-up does nothing.
    gFirstRan = false;
    platform::warmUp(firstWork);
    platform::awaitWarmUp();
    EXPECT_FALSE(gFirstRan);
    EXPECT_EQ(platform::loadMediaLibraries(), 0);
    EXPECT_TRUE(platform::mediaLibrariesLoaded());
}

} // namespace
