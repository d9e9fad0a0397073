// The introduction driven through the dispatch, as the window would drive it.

#include "scenes/IntroScene.h"
#include "scenes/MainScene.h"
#include "support/SceneHarness.h"

#include "platform/window/SpriteWorld.h"
#include "support/SteppedFrames.h"

#include <gtest/gtest.h>

namespace {

IntroScene* intro() {
    return dynamic_cast<IntroScene*>(gSceneManager.current());
}

// Centre of the skip button, and a point well away from it.
constexpr int32_t kSkipX = 349 + 10, kSkipY = 542 + 10;
constexpr int32_t kAwayX = 100, kAwayY = 100;

class Intro : public ::testing::Test {
  protected:
    void SetUp() override {
        h.startScenes();
        ASSERT_NE(intro(), nullptr);
    }
    // Runs the title up to the point where it shows.
    void showTitle() {
        h.tick();
        ASSERT_EQ(intro()->phase(), IntroScene::ShowingTitle);
    }
    // The introduction's request ends it and brings the map in its place.
    bool left() { return dynamic_cast<MainScene*>(gSceneManager.current()) != nullptr; }

    SceneHarness h;
};

} // namespace

TEST_F(Intro, BlackStageFirstThenTitleForTwoAndAHalfSecondsThenOneRequest) {
    // Phase 0: black stage, skip button shown, credit line hidden.
    EXPECT_EQ(intro()->phase(), IntroScene::Starting);
    EXPECT_TRUE(intro()->skipButton().isVisible());
    EXPECT_FALSE(intro()->creditLine().isVisible());
    gStage.render();
    const platform::Pixmap& screen = gStage.spriteWorld()->composed();
    EXPECT_EQ(platform::rgbOf(screen.pixel(400, 300)), 0x000000u);

    // First tick: title and credit line, the delay armed.
    h.tick();
    EXPECT_EQ(intro()->phase(), IntroScene::ShowingTitle);
    EXPECT_TRUE(intro()->creditLine().isVisible());
    EXPECT_EQ(gStage.oneShotInterval(), IntroScene::kTitleMs);
    int nonBlack = 0;
    for (int32_t y = 0; y < 560; y += 20)
        for (int32_t x = 0; x < 800; x += 20)
            nonBlack += platform::rgbOf(screen.pixel(x, y)) != 0;
    EXPECT_GT(nonBlack, 100) << "the title picture is drawn at once, without another frame";

    // More ticks change nothing until the delay runs out.
    h.tick(10);
    EXPECT_EQ(h.drain(), 0);
    ASSERT_TRUE(dispatch::deliverOneShot());
    EXPECT_EQ(intro()->phase(), IntroScene::Leaving);
    h.tick(); // the request goes out on the next frame
    h.tick(5);
    EXPECT_EQ(dispatch::pendingNotices(), 1u);
    EXPECT_EQ(h.drain(), 1);
    EXPECT_TRUE(left());
    EXPECT_TRUE(h.alerts().boxes().empty());
}

TEST_F(Intro, SkipButtonLeavesOnlyWhenReleasedOnIt) {
    showTitle();
    // Pressed on, released off: the click sounds, the scene stays.
    dispatch::deliverMouseDown(kSkipX, kSkipY);
    dispatch::deliverMouseDrag(kAwayX, kAwayY);
    dispatch::deliverMouseUp(kAwayX, kAwayY);
    const int32_t ring = gSceneManager.ringIndex();
    h.drain();
    EXPECT_EQ(gSceneManager.ringIndex(), (ring + 1) % SceneManager::kRingSize);
    EXPECT_TRUE(gSceneManager.ringSlot(ring).isPlaying());
    h.tick(3);
    EXPECT_EQ(intro()->phase(), IntroScene::ShowingTitle);

    // Pressed and released on it: leaves at the next frame with one request.
    dispatch::deliverMouseDown(kSkipX, kSkipY);
    dispatch::deliverMouseUp(kSkipX, kSkipY);
    h.drain();
    ASSERT_EQ(intro()->phase(), IntroScene::Leaving);
    h.tick();
    EXPECT_EQ(h.drain(), 1);
    EXPECT_TRUE(left());
}

TEST_F(Intro, SpaceSkipsWhateverTheModifiersOtherKeysDoNot) {
    showTitle();
    dispatch::deliverKey('a');
    dispatch::deliverKey(0x0D);
    h.drain();
    EXPECT_EQ(intro()->phase(), IntroScene::ShowingTitle);
    dispatch::deliverKey(' ', /*shift=*/true);
    h.drain();
    EXPECT_EQ(intro()->phase(), IntroScene::Leaving);
    h.tick();
    EXPECT_EQ(h.drain(), 1);
    EXPECT_TRUE(left());
}

TEST_F(Intro, InputBeforeTheTitleAndAfterLeavingDoesNothing) {
    // Phase 0: nothing reacts yet.
    const int32_t ring = gSceneManager.ringIndex();
    dispatch::deliverMouseDown(kSkipX, kSkipY);
    dispatch::deliverMouseUp(kSkipX, kSkipY);
    dispatch::deliverKey(' ');
    EXPECT_EQ(h.drain(), 0);
    EXPECT_EQ(gSceneManager.ringIndex(), ring) << "no click sound";
    EXPECT_EQ(intro()->phase(), IntroScene::Starting);

    // Leaving, then left (phase -1): clicks, keys and ticks post nothing more.
    showTitle();
    dispatch::deliverKey(' ');
    h.drain();
    IntroScene* scene = intro();
    h.tick(); // posts the one request
    EXPECT_EQ(scene->phase(), IntroScene::Idle);
    scene->mouseDown(kSkipX, kSkipY);
    scene->mouseUp(kSkipX, kSkipY);
    scene->keyTyped(' ', false, false, false);
    scene->buttonClicked(&scene->skipButton());
    scene->frameTick();
    scene->timerFired();
    EXPECT_EQ(dispatch::pendingNotices(), 1u) << "exactly one request for the map";
    EXPECT_EQ(h.drain(), 1);
    EXPECT_TRUE(left());
}

// While the title shows nothing wakes for frames; the frame after the delay runs out still
// comes on the beat and asks for the map.
TEST_F(Intro, TheTitleSleepsUntilItsDelayRunsOut) {
    SteppedFrames frames;
    frames.wakeUntil(80); // the title, and the first frames of a window just shown
    ASSERT_EQ(intro()->phase(), IntroScene::ShowingTitle);
    EXPECT_EQ(frames.wakeUntil(2530), 0);
    ASSERT_TRUE(dispatch::deliverOneShot());
    EXPECT_EQ(dispatch::armedFrameDue(), 2560 * 1000);
    EXPECT_EQ(frames.wakeUntil(2560), 1);
    h.drain();
    EXPECT_TRUE(left());
}
