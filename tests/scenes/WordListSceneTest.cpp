// The word holder over a small resource folder made in the test: words with and without their
// picture, sound and sentence, the one warning each, the picture painted into a sprite, the
// saying (word, sentence, word) carried on by the sounds' ends, and only the end of the word's
// first saying passed on.

#include "scenes/WordListScene.h"
#include "support/MediaFixtures.h"
#include "support/PictureFixtures.h"
#include "support/SceneHarness.h"
#include "support/SubSceneHost.h"

#include "platform/window/SpriteWorld.h"
#include "players/TempFolder.h"
#include "shell/Messenger.h"
#include "sprites/ImageSprite.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Host = SubSceneHost<WordListScene>;

constexpr uint32_t kCatColour = 0x3366CC;
constexpr uint32_t kDogColour = 0xCC6633;
constexpr int32_t kCatMs = 400;
constexpr int32_t kFishMs = 300;
constexpr int32_t kCatSentenceMs = 900;
constexpr int32_t kStepMs = 20;

std::string asString(const std::vector<uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

std::string picture(uint32_t colour) {
    const int32_t side = WordListScene::pictureWidth();
    return asString(
        fixtures::bmp24(side, side, std::vector<uint32_t>(size_t(side * side), colour)));
}

// "cat" has both, "dog" only its picture, "fish" only its sound, "yak" neither.
class WordHolder : public ::testing::Test {
  protected:
    WordHolder() : h(makeFolder()) {}

    void SetUp() override {
        gStage.setHandler(&host);
        BaseScene::makeImageSprite(sprite, WordListScene::pictureWidth(),
                                   WordListScene::pictureHeight(), 300, 200, 5);
        host.start();
    }
    void TearDown() override {
        words().clearPicture(sprite);
        host.stop();
        gStage.setHandler(nullptr);
    }

    std::string makeFolder() {
        root.write("resource/Word List/cat.bmp", picture(kCatColour));
        root.write("resource/Word List/cat.wav", asString(fixtures::toneWav(kCatMs)));
        root.write("resource/Sentences/cat.wav", asString(fixtures::toneWav(kCatSentenceMs)));
        // A sentence without its word is never said.
        root.write("resource/Sentences/dog.wav", asString(fixtures::toneWav(kCatSentenceMs)));
        root.write("resource/Word List/dog.bmp", picture(kDogColour));
        root.write("resource/Word List/fish.wav", asString(fixtures::toneWav(kFishMs)));
        return root.path();
    }

    WordListScene& words() { return host.sub; }
    uint32_t spriteColour() const { return platform::rgbOf(sprite.imageWorld()->pixel(60, 60)); }

    // Media time, in steps, until the owner has heard from the holder (or ten seconds passed).
    int32_t runUntilSpoken() {
        int32_t ms = 0;
        while (host.finishedFromSub == 0 && ms < 10000) {
            h.advanceMedia(kStepMs);
            h.drain();
            ms += kStepMs;
        }
        return ms;
    }

    // Media time, in steps, until the saying is past `step` (or ten seconds passed).
    int32_t runWhile(WordSaying::Step step) {
        int32_t ms = 0;
        while (words().saying().step() == step && ms < 10000) {
            h.advanceMedia(kStepMs);
            h.drain();
            ms += kStepMs;
        }
        return ms;
    }

    TempFolder root;
    SceneHarness h;
    Host host;
    ImageSprite sprite;
};

} // namespace

TEST_F(WordHolder, WarnsOnceNamingWhatIsMissing) {
    struct Case {
        const char* word;
        bool picture;
        bool sound;
        const char* warning; // null: no box
    };
    const Case cases[] = {
        {"cat", true, true, nullptr},
        {"CAT", true, true, nullptr}, // names are matched whatever their case
        {"dog", true, false, "Word 'dog' missing audio"},
        {"fish", false, true, "Word 'fish' missing image"},
        {"yak", false, false, "Word 'yak' missing image and audio"},
        {"100%s", false, false, "Word '100%s' missing image and audio"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        h.alerts().clear();
        words().loadWord(c.word);
        EXPECT_STREQ(words().word().text(), c.word);
        EXPECT_EQ(words().picture().isLoaded(), c.picture);
        EXPECT_EQ(words().voice().isLoaded(), c.sound);
        if (!c.warning) {
            EXPECT_TRUE(h.alerts().boxes().empty());
            continue;
        }
        ASSERT_EQ(h.alerts().boxes().size(), 1u);
        EXPECT_EQ(h.alerts().boxes()[0].kind, platform::BoxKind::Warning);
        EXPECT_EQ(h.alerts().boxes()[0].caption, "Warning");
        EXPECT_EQ(h.alerts().boxes()[0].text, c.warning);
    }
}

TEST_F(WordHolder, WordWithBothFillsThePictureAndTellsTheOwnerOnceWhenSpoken) {
    words().loadWord("cat");
    words().showPicture(sprite);
    EXPECT_EQ(spriteColour(), kCatColour);
    EXPECT_EQ(platform::rgbOf(sprite.imageWorld()->pixel(119, 119)), kCatColour);
    gStage.render();
    EXPECT_EQ(platform::rgbOf(gStage.spriteWorld()->composed().pixel(300 + 60, 200 + 60)),
              kCatColour)
        << "the sprite was marked for redrawing";

    words().playWord();
    EXPECT_NEAR(runUntilSpoken(), kCatMs, kStepMs);
    EXPECT_EQ(host.finishedFromSub, 1);
    h.advanceMedia(2000);
    h.drain();
    EXPECT_EQ(host.finishedFromSub, 1);

    // Said again on Replay: told again.
    words().playWord();
    h.advanceMedia(kCatMs + kStepMs);
    h.drain();
    EXPECT_EQ(host.finishedFromSub, 2);

    words().clearPicture(sprite);
    EXPECT_EQ(spriteColour(), 0xFFFFFFu);
}

TEST_F(WordHolder, WordWithoutSoundStaysSilentAndNeverFinishes) {
    words().loadWord("dog");
    words().playWord();
    EXPECT_FALSE(words().voice().isPlaying());
    EXPECT_EQ(runUntilSpoken(), 10000);
    EXPECT_EQ(host.finishedFromSub, 0);
}

TEST_F(WordHolder, NextWordReleasesThePreviousOneAndItsEnd) {
    words().loadWord("cat");
    words().showPicture(sprite);
    words().playWord();
    words().loadWord("dog");
    EXPECT_FALSE(words().voice().isLoaded()) << "the cat's sound went with it";
    EXPECT_FALSE(words().voice().isPlaying());
    words().clearPicture(sprite);
    words().showPicture(sprite);
    EXPECT_EQ(spriteColour(), kDogColour);
    h.advanceMedia(2000);
    h.drain();
    EXPECT_EQ(host.finishedFromSub, 0);

    // A word's end already posted when the next word comes is not taken for the next word's.
    words().loadWord("cat");
    words().playWord();
    h.advanceMedia(kCatMs + kStepMs);
    ASSERT_EQ(dispatch::pendingNotices(), 1u);
    words().loadWord("fish");
    words().playWord();
    h.drain();
    EXPECT_EQ(host.finishedFromSub, 0);
    EXPECT_NEAR(runUntilSpoken(), kFishMs, kStepMs);
}

TEST_F(WordHolder, OtherEndsAreNotPassedOn) {
    words().loadWord("cat");
    words().playWord();
    const int dummy = 0;
    gMessenger.postFinished(&dummy);
    gMessenger.postFinished(&words());
    h.drain();
    EXPECT_EQ(host.finishedFromSub, 1) << "only the holder's own notice, passed by the owner";
    EXPECT_TRUE(words().voice().isPlaying());
}

TEST_F(WordHolder, InactiveWindowHoldsTheWordWhereItWas) {
    words().loadWord("cat");
    words().playWord();
    h.advanceMedia(100);
    dispatch::deliverActivate(false);
    h.advanceMedia(5000);
    EXPECT_TRUE(words().voice().isPlaying());
    EXPECT_EQ(dispatch::pendingNotices(), 0u);
    dispatch::deliverActivate(true);
    EXPECT_NEAR(runUntilSpoken(), kCatMs - 100, kStepMs);
}

TEST_F(WordHolder, StopReleasesTheWord) {
    words().loadWord("cat");
    words().playWord();
    host.stop();
    EXPECT_FALSE(words().voice().isLoaded());
    EXPECT_FALSE(words().picture().isLoaded());
    EXPECT_EQ(runUntilSpoken(), 10000);
    host.stop();
}

// ---- Word, sentence, word

TEST_F(WordHolder, WithItsSentenceTheWordIsSaidTwiceAroundItAndOnlyTheFirstSayingIsTold) {
    using Step = WordSaying::Step;
    struct Case {
        const char* word;
        bool withSentence;
        std::vector<std::pair<Step, int32_t>> steps; // each step and how long it lasts
    };
    const Case cases[] = {
        {"cat",
         true,
         {{Step::FirstWord, kCatMs}, {Step::Sentence, kCatSentenceMs}, {Step::SecondWord, kCatMs}}},
        {"cat", false, {{Step::FirstWord, kCatMs}}},
        {"fish", true, {{Step::FirstWord, kFishMs}}}, // no sentence made for it: the word once
        {"dog", true, {}},                            // no word to say
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.word) + (c.withSentence ? " with its sentence" : " alone"));
        host.finishedFromSub = 0;
        words().loadWord(c.word, c.withSentence);
        words().playWord();
        for (const auto& [step, ms] : c.steps) {
            ASSERT_EQ(words().saying().step(), step);
            EXPECT_EQ(step == Step::Sentence, words().sentence().isPlaying());
            EXPECT_EQ(step != Step::Sentence, words().voice().isPlaying());
            EXPECT_NEAR(runWhile(step), ms, kStepMs);
            EXPECT_EQ(host.finishedFromSub, 1) << "told when the word was first said, once";
        }
        EXPECT_EQ(words().saying().step(), Step::Idle);
        EXPECT_FALSE(words().voice().isPlaying() || words().sentence().isPlaying());
        h.advanceMedia(3000);
        h.drain();
        EXPECT_EQ(host.finishedFromSub, c.steps.empty() ? 0 : 1);
    }
}

TEST_F(WordHolder, SayingAgainStartsFromTheWordAndCuttingLeavesNothingToCome) {
    words().loadWord("cat", true);
    words().playWord();
    runWhile(WordSaying::Step::FirstWord);
    h.advanceMedia(200);
    ASSERT_TRUE(words().sentence().isPlaying());

    // Again in the middle of the sentence: the word first, told again at its end.
    words().playWord();
    EXPECT_EQ(words().saying().step(), WordSaying::Step::FirstWord);
    EXPECT_FALSE(words().sentence().isPlaying());
    EXPECT_NEAR(runWhile(WordSaying::Step::FirstWord), kCatMs, kStepMs);
    EXPECT_EQ(host.finishedFromSub, 2);

    // Cut in the sentence, and cut just as the first saying ended with its end still on its way.
    words().stopSaying();
    EXPECT_FALSE(words().sentence().isPlaying());
    words().playWord();
    h.advanceMedia(kCatMs + kStepMs);
    ASSERT_TRUE(dispatch::deliverNextNotice()); // the word's end; the saying's own is on its way
    ASSERT_EQ(dispatch::pendingNotices(), 1u);
    EXPECT_TRUE(words().sentence().isPlaying());
    words().stopSaying();
    h.advanceMedia(3000);
    h.drain();
    EXPECT_EQ(host.finishedFromSub, 2) << "nothing told of a saying that was cut";
    EXPECT_FALSE(words().voice().isPlaying() || words().sentence().isPlaying());
    EXPECT_EQ(words().saying().step(), WordSaying::Step::Idle);
}

TEST_F(WordHolder, InactiveWindowHoldsTheSentenceWhereItWas) {
    words().loadWord("cat", true);
    words().playWord();
    runWhile(WordSaying::Step::FirstWord);
    h.advanceMedia(300);
    dispatch::deliverActivate(false);
    h.advanceMedia(5000);
    h.drain();
    EXPECT_TRUE(words().sentence().isPlaying());
    EXPECT_EQ(words().saying().step(), WordSaying::Step::Sentence);
    dispatch::deliverActivate(true);
    EXPECT_NEAR(runWhile(WordSaying::Step::Sentence), kCatSentenceMs - 300, 2 * kStepMs);
}
