// The spoken help inside an owner, with the generated clips of "Tappit and Midi" played by a
// media clock the test steps by hand: one notice after the last clip of a script, none after a
// stop, pauses while the window is inactive, and stray or stale ends ignored.

#include "scenes/TandMScene.h"
#include "support/SceneHarness.h"
#include "support/SubSceneHost.h"

#include "foundation/FileSpec.h"
#include "platform/movie/Movie.h"
#include "scenes/ResourceNames.h"
#include "shell/Messenger.h"

#include <gtest/gtest.h>

namespace {

constexpr int32_t kStepMs = 20;

// How long a clip of "Tappit and Midi" lasts, read from its file.
int32_t clipMs(const char* name) {
    FileSpec file;
    gResourceLocator.requireAudio(file, resources::dialogueFolder, name);
    platform::Movie movie;
    movie.open(file.path().text());
    return int32_t(movie.durationMicros() / 1000);
}

class Dialogue : public HostedScene<TandMScene> {
  protected:
    TandMScene& dialogue() { return host().sub; }

    // Media time, in steps, until the owner has heard `count` notices from the dialogue (or a
    // minute has gone by); the notices are delivered after each step, as the loop would.
    int32_t runUntilFinished(int count = 1) {
        int32_t ms = 0;
        while (host().finishedFromSub < count && ms < 60000) {
            h.advanceMedia(kStepMs);
            h.drain();
            ms += kStepMs;
        }
        return ms;
    }
};

} // namespace

TEST_F(Dialogue, HelpSpeaksItsClipOnceThenTellsTheOwnerOnce) {
    struct Case {
        int32_t variant;
        const char* clip;
    };
    for (const Case c : {Case{3, "OC T5"}, Case{4, "OC M2"}}) {
        SCOPED_TRACE(c.clip);
        host().finishedFromSub = 0;
        dialogue().playHelp(MainSceneId, 0, c.variant);
        EXPECT_EQ(dialogue().stepCount(), 1);
        EXPECT_TRUE(dialogue().voice().isPlaying());
        const int32_t spoken = runUntilFinished();
        EXPECT_EQ(host().finishedFromSub, 1);
        EXPECT_NEAR(spoken, clipMs(c.clip), kStepMs) << "the whole clip, once";
        EXPECT_FALSE(dialogue().voiceBusy());
        EXPECT_FALSE(dialogue().voice().isLoaded()) << "a spoken clip is released";
        h.advanceMedia(30000);
        h.drain();
        EXPECT_EQ(host().finishedFromSub, 1);
    }
    // A scene or variant without a script says nothing.
    dialogue().playHelp(MainSceneId, 0, 7);
    dialogue().playHelp(AssessmentSceneId, 0, 3);
    EXPECT_FALSE(dialogue().voice().isPlaying());
}

TEST_F(Dialogue, TwoStepScriptSpeaksBothClipsThenSendsOneNotice) {
    static constexpr const char* clips[] = {"OC T5", "OC M2"};
    dialogue().runScript({2, clips});
    const int32_t first = clipMs("OC T5");
    h.advanceMedia(first + kStepMs);
    h.drain();
    EXPECT_EQ(dialogue().step(), 1);
    EXPECT_TRUE(dialogue().voice().isPlaying());
    EXPECT_EQ(host().finishedFromSub, 0);
    const int32_t second = runUntilFinished();
    EXPECT_NEAR(second, clipMs("OC M2"), 2 * kStepMs);
    h.advanceMedia(30000);
    h.drain();
    EXPECT_EQ(host().finishedFromSub, 1);
}

TEST_F(Dialogue, StoppedScriptIsSilentAndSendsNothing) {
    dialogue().playHelp(MainSceneId, 0, 3);
    h.advanceMedia(1000);
    dialogue().stop();
    EXPECT_FALSE(dialogue().voice().isPlaying());
    EXPECT_EQ(dialogue().stepCount(), 0);
    EXPECT_EQ(runUntilFinished(), 60000);
    EXPECT_EQ(host().finishedFromSub, 0);
    dialogue().stop(); // twice is harmless
}

TEST_F(Dialogue, AnEndAlreadyPostedWhenTheScriptStopsOrRestartsIsIgnored) {
    // The clip ends and its notice waits in the queue; the owner stops the dialogue meanwhile.
    dialogue().playHelp(MainSceneId, 0, 3);
    h.advanceMedia(clipMs("OC T5") + kStepMs);
    ASSERT_EQ(dispatch::pendingNotices(), 1u);
    dialogue().stop();
    h.drain();
    EXPECT_EQ(host().finishedFromSub, 0);

    // The same, with new help asked for at once: the new clip is not cut short.
    dialogue().playHelp(MainSceneId, 0, 3);
    h.advanceMedia(clipMs("OC T5") + kStepMs);
    dialogue().stop();
    dialogue().playHelp(MainSceneId, 0, 4);
    h.drain();
    EXPECT_TRUE(dialogue().voice().isPlaying());
    EXPECT_EQ(host().finishedFromSub, 0);
    EXPECT_NEAR(runUntilFinished(), clipMs("OC M2"), kStepMs);
    EXPECT_EQ(host().finishedFromSub, 1);
}

TEST_F(Dialogue, ForeignEndsChangeNothing) {
    dialogue().playHelp(MainSceneId, 0, 3);
    const int dummy = 0;
    gMessenger.postFinished(&dummy);
    gMessenger.postFinished(&dialogue());
    h.drain();
    EXPECT_TRUE(dialogue().voice().isPlaying());
    EXPECT_TRUE(dialogue().voiceBusy());
    EXPECT_EQ(dialogue().step(), 0);
}

TEST_F(Dialogue, InactiveWindowHoldsTheClipWhereItWas) {
    dialogue().playHelp(MainSceneId, 0, 3);
    h.advanceMedia(1000);
    dispatch::deliverActivate(false);
    h.advanceMedia(30000);
    EXPECT_TRUE(dialogue().voice().isPlaying());
    EXPECT_EQ(dispatch::pendingNotices(), 0u) << "the clip did not run out behind the window";
    dispatch::deliverActivate(true);
    EXPECT_NEAR(runUntilFinished(), clipMs("OC T5") - 1000, kStepMs);
    EXPECT_EQ(host().finishedFromSub, 1);
}
