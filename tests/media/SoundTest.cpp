// Sounds: one finished notice per playback, loops, pause, bad files, a sound opened on first
// play, and a dozen voices mixed at once. All but the SoundMixing tests run without an audio
// device (the media platform is not started), so playback runs by a clock the tests step by
// hand.

#include "media/Sound.h"

#include "foundation/ErrorDescriptor.h"
#include "foundation/FileSpec.h"
#include "platform/movie/MovieTask.h"
#include "platform/sound/AudioSystem.h"
#include "platform/window/Application.h"
#include "shell/Dispatch.h"
#include "shell/EventHandler.h"
#include "shell/Messenger.h"
#include "shell/Stage.h"
#include "support/MediaFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

struct FinishedRecorder : EventHandler {
    std::vector<Sender> ends;
    void finished(Sender sender) override { ends.push_back(sender); }
    int countOf(Sender sender) const { return int(std::count(ends.begin(), ends.end(), sender)); }
};

class SoundTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dispatch::createStageForTesting();
        gStage.setHandler(&recorder);
        fixtures::writeBytes(folder.file("tone.wav"), fixtures::toneWav(40));
    }
    void TearDown() override { dispatch::destroyStageForTesting(); }

    // Lets `ms` milliseconds pass in frame-sized steps, servicing movies and delivering notices
    // as the stage does.
    void run(int64_t ms, int64_t step = 5) {
        for (int64_t done = 0; done < ms; done += step) {
            clock.advanceMs(std::min(step, ms - done));
            platform::serviceAllMovies();
            dispatch::drainNotices();
        }
    }

    void load(Sound& sound, const std::string& path) {
        FileSpec file;
        ASSERT_TRUE(file.setFromPath(path.c_str()));
        sound.load(file);
    }
    void open(MoviePlayer& player, const std::string& path) {
        FileSpec file;
        ASSERT_TRUE(file.setFromPath(path.c_str()));
        player.open(file);
    }

    fixtures::ManualMediaClock clock;
    fixtures::ScratchFolder folder;
    FinishedRecorder recorder;
};

TEST_F(SoundTest, EachFormatEndsOnTimeWithOneNotice) {
    // The tone lasts 40 ms in every format (the mp3 decoder honours the encoder's padding).
    const std::string paths[] = {folder.file("tone.wav"), fixtures::mediaFixture("tone.aif"),
                                 fixtures::mediaFixture("tone.mp3")};
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        recorder.ends.clear();
        Sound sound;
        load(sound, path);
        sound.play();
        EXPECT_TRUE(sound.isPlaying());
        run(35);
        EXPECT_TRUE(recorder.ends.empty());
        run(10);
        EXPECT_EQ(recorder.countOf(&sound), 1);
        EXPECT_FALSE(sound.isPlaying());
        run(200);
        EXPECT_EQ(recorder.ends.size(), 1u);
    }
}

TEST_F(SoundTest, PlayOnAPlayingSoundRestartsItAndOnlyTheNewPlaybackIsAnnounced) {
    Sound sound;
    load(sound, folder.file("tone.wav"));
    sound.play();
    run(30);
    sound.play();
    run(30); // the first playback would have ended here
    EXPECT_TRUE(recorder.ends.empty());
    EXPECT_TRUE(sound.isPlaying());
    run(15);
    EXPECT_EQ(recorder.countOf(&sound), 1);
    run(100);
    EXPECT_EQ(recorder.ends.size(), 1u);
}

TEST_F(SoundTest, LoopedPlaybackEndsOnceAfterTheLastPass) {
    struct Case {
        int32_t passes;
        int64_t silentUntil; // no end up to here (ms)
        int64_t endedBy;     // one end by here
    };
    const Case cases[] = {{3, 115, 125}, {1, 35, 45}, {0, 35, 45}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.passes);
        MoviePlayer player;
        open(player, folder.file("tone.wav"));
        int ends = 0;
        player.setOnEnd([](MoviePlayer*, void* count) { ++*static_cast<int*>(count); }, &ends);
        player.playLooped(c.passes);
        run(c.silentUntil);
        EXPECT_EQ(ends, 0);
        EXPECT_TRUE(player.isPlaying());
        run(c.endedBy - c.silentUntil);
        EXPECT_EQ(ends, 1);
        EXPECT_FALSE(player.isPlaying());
        run(300);
        EXPECT_EQ(ends, 1);
    }
}

TEST_F(SoundTest, EndlessLoopNeverAnnouncesAndStopsOnlyWhenStopped) {
    MoviePlayer player;
    open(player, folder.file("tone.wav"));
    int ends = 0;
    player.setOnEnd([](MoviePlayer*, void* count) { ++*static_cast<int*>(count); }, &ends);
    player.playLooped(-1);
    run(2000, 40);
    EXPECT_TRUE(player.isPlaying());
    player.stop();
    EXPECT_FALSE(player.isPlaying());
    run(200);
    EXPECT_EQ(ends, 0);
}

// The stage keeps its frames while anything plays, since ends are found on frames; an open
// player that does not play lets a still stage sleep.
TEST_F(SoundTest, OnlyAPlayingPlayerNeedsEveryFrame) {
    Sound sound;
    load(sound, folder.file("tone.wav"));
    MoviePlayer looped;
    open(looped, folder.file("tone.wav"));
    EXPECT_FALSE(platform::anyServicedNeedsFrames());
    sound.play();
    EXPECT_TRUE(platform::anyServicedNeedsFrames());
    run(60);
    EXPECT_EQ(recorder.countOf(&sound), 1);
    EXPECT_FALSE(platform::anyServicedNeedsFrames());
    looped.playLooped(-1);
    run(200);
    EXPECT_TRUE(platform::anyServicedNeedsFrames()) << "an endless loop plays on";
    looped.stop();
    EXPECT_FALSE(platform::anyServicedNeedsFrames());
}

TEST_F(SoundTest, PauseActsOnlyWhilePlayingAndKeepsThePosition) {
    Sound sound;
    load(sound, folder.file("tone.wav"));
    sound.pause(true);  // stopped: nothing happens
    sound.pause(false); // and this does not start it
    EXPECT_FALSE(sound.isPlaying());
    run(100);
    EXPECT_TRUE(recorder.ends.empty());

    sound.play();
    run(20);
    sound.pause(true);
    run(500);
    EXPECT_TRUE(sound.isPlaying()); // pausing does not leave the playing state
    EXPECT_TRUE(recorder.ends.empty());
    sound.pause(false);
    run(15);
    EXPECT_TRUE(recorder.ends.empty());
    run(10); // 20 + 25 ms played
    EXPECT_EQ(recorder.countOf(&sound), 1);
}

TEST_F(SoundTest, UnloadStopsWithoutNoticeAndLeavesNothingToService) {
    Sound sound;
    load(sound, folder.file("tone.wav"));
    sound.play();
    sound.unload();
    EXPECT_FALSE(sound.isPlaying());
    run(100);
    EXPECT_TRUE(recorder.ends.empty());
    sound.play(); // without a movie: nothing
    EXPECT_FALSE(sound.isPlaying());
}

// The end was found and announced, but the notice has not been delivered when the owner
// replays, unloads or deletes the sound (a scene stopped by a click in the same frame): the
// owner must not hear of an end after that, and a new object at the same address neither.
TEST_F(SoundTest, AnEndAnnouncedButNotYetDeliveredIsTakenBackByWhatComesAfter) {
    enum class Then { Play, Unload, Delete };
    for (Then then : {Then::Play, Then::Unload, Then::Delete}) {
        SCOPED_TRACE(int(then));
        recorder.ends.clear();
        auto sound = std::make_unique<Sound>();
        load(*sound, folder.file("tone.wav"));
        sound->play();
        clock.advanceMs(45);
        platform::serviceAllMovies(); // the end is found; its notice waits for the next turn
        ASSERT_EQ(dispatch::pendingNotices(), 1u);
        const Sender identity = sound.get();
        switch (then) {
        case Then::Play:
            sound->play();
            break;
        case Then::Unload:
            sound->unload();
            break;
        case Then::Delete:
            sound.reset();
            break;
        }
        EXPECT_EQ(dispatch::pendingNotices(), 0u);
        run(100);
        // Only a new playback is announced, once.
        EXPECT_EQ(recorder.countOf(identity), then == Then::Play ? 1 : 0);
    }
}

// Any player whose end handler announces under its context (a movie sprite does, with itself):
// stop and close take the announcement back the same way.
TEST_F(SoundTest, AStoppedOrClosedPlayerTakesBackItsAnnouncedEnd) {
    for (bool close : {false, true}) {
        SCOPED_TRACE(close);
        recorder.ends.clear();
        MoviePlayer player;
        open(player, folder.file("tone.wav"));
        int owner = 0; // the identity the end is announced under
        player.setOnEnd([](MoviePlayer*, void* who) { gMessenger.postFinished(who); }, &owner);
        player.play();
        clock.advanceMs(45);
        platform::serviceAllMovies();
        ASSERT_EQ(dispatch::pendingNotices(), 1u);
        if (close)
            player.close();
        else
            player.stop();
        run(100);
        EXPECT_TRUE(recorder.ends.empty());
    }
}

TEST_F(SoundTest, BadFilesGiveTheFatalMessageWithTheFileName) {
    std::vector<uint8_t> wav = fixtures::toneWav(40);
    std::vector<uint8_t> movie = fixtures::readBytes(fixtures::mediaFixture("quadrants.mov"));
    std::vector<uint8_t> unknownCodec = movie;
    const std::string rle = "rle ";
    auto at = std::search(unknownCodec.begin(), unknownCodec.end(), rle.begin(), rle.end());
    ASSERT_NE(at, unknownCodec.end());
    std::fill(at, at + 4, uint8_t('z'));
    const std::string text = "this is not a sound, only some words\n";

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* message;
    };
    const Case cases[] = {
        {"empty.wav", {}, "Cannot create movie: empty.wav."},
        {"header.wav", {wav.begin(), wav.begin() + 20}, "Cannot create movie: header.wav."},
        {"nodata.wav", {wav.begin(), wav.begin() + 44}, "Cannot create movie: nodata.wav."},
        {"cut.mov", {movie.begin(), movie.begin() + 64}, "Cannot create movie: cut.mov."},
        {"text.mp3", {text.begin(), text.end()}, "Cannot create movie: text.mp3."},
        {"codec.mov", unknownCodec, "Cannot create movie: codec.mov."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::writeBytes(folder.file(c.name), c.bytes);
        Sound sound;
        std::unique_ptr<ErrorDescriptor> error;
        try {
            load(sound, folder.file(c.name));
        } catch (ErrorDescriptor* thrown) {
            error.reset(thrown);
        }
        ASSERT_TRUE(error);
        EXPECT_STREQ(error->message(), c.message);
        EXPECT_NE(error->code(), 0);
        sound.play(); // the failed load left no movie behind
        EXPECT_FALSE(sound.isPlaying());
    }

    // A file that cannot be read at all.
    Sound sound;
    FileSpec missing;
    missing.setFromPath(folder.file("missing.wav").c_str());
    std::unique_ptr<ErrorDescriptor> error;
    try {
        sound.load(missing);
    } catch (ErrorDescriptor* thrown) {
        error.reset(thrown);
    }
    ASSERT_TRUE(error);
    EXPECT_STREQ(error->message(), "Cannot open movie: missing.wav.");
    EXPECT_NE(error->code(), 0);
}

// A sound taken at start-up is only opened when first played: what the file holds then is what
// plays (or fails, with the message a load gives), and an unload before that leaves nothing.
TEST_F(SoundTest, ASoundOpenedOnFirstPlayReadsItsFileOnlyThen) {
    const std::string path = folder.file("later.wav");
    fixtures::writeBytes(path, {'n', 'o', 't', ' ', 'y', 'e', 't'});
    FileSpec file;
    ASSERT_TRUE(file.setFromPath(path.c_str()));
    Sound sound;
    sound.loadOnFirstPlay(file);
    EXPECT_TRUE(sound.isLoaded());
    EXPECT_FALSE(sound.isPlaying());

    // Made playable before the first play: it plays and ends with one notice.
    fixtures::writeBytes(path, fixtures::toneWav(40));
    sound.play();
    EXPECT_TRUE(sound.isPlaying());
    run(60);
    EXPECT_EQ(recorder.countOf(&sound), 1);
    EXPECT_FALSE(sound.isPlaying());

    // Damaged before the first play: that play throws the load's error.
    Sound damaged;
    damaged.loadOnFirstPlay(file);
    fixtures::writeBytes(path, {});
    std::unique_ptr<ErrorDescriptor> error;
    try {
        damaged.play();
    } catch (ErrorDescriptor* thrown) {
        error.reset(thrown);
    }
    ASSERT_TRUE(error);
    EXPECT_STREQ(error->message(), "Cannot create movie: later.wav.");

    // Unloaded before the first play: nothing is left to play.
    Sound dropped;
    dropped.loadOnFirstPlay(file);
    dropped.unload();
    EXPECT_FALSE(dropped.isLoaded());
    dropped.play();
    EXPECT_FALSE(dropped.isPlaying());
}

// Started without its device, the audio system has one by the first sound: the one the warm-up
// opened on its thread, or, without a warm-up, one opened when the sound needs it.
TEST(SoundMixing, ADeviceLeftForLaterIsThereForTheFirstSound) {
    setenv("ALSOFT_DRIVERS", "null", 0);
    dispatch::createStageForTesting();
    FinishedRecorder recorder;
    gStage.setHandler(&recorder);
    fixtures::ScratchFolder folder;
    const std::string path = folder.file("tone.wav");
    fixtures::writeBytes(path, fixtures::toneWav(40));
    FileSpec file;
    ASSERT_TRUE(file.setFromPath(path.c_str()));
    for (bool warmUp : {true, false}) {
        SCOPED_TRACE(warmUp ? "warmed up" : "on first need");
        platform::AudioSystem::startSoon();
        EXPECT_TRUE(platform::AudioSystem::started());
        if (warmUp)
            platform::AudioSystem::openAheadOnWarmUp();
        {
            Sound sound;
            sound.load(file);
            sound.play();
            if (!platform::AudioSystem::hasDevice()) {
                platform::AudioSystem::stop();
                dispatch::destroyStageForTesting();
                GTEST_SKIP() << "no audio device, not even the null one";
            }
            EXPECT_EQ(platform::AudioSystem::soundingVoices(), 1);
        }
        platform::AudioSystem::stop();
        EXPECT_FALSE(platform::AudioSystem::started());
    }
    dispatch::destroyStageForTesting();
}

// The one test with a real audio device (OpenAL's null driver under CI): twelve sounds are
// mixed at once, each on its own voice, and each ends by itself by the real clock. The device
// rests while nothing plays and wakes for the first sound.
TEST(SoundMixing, TwelveSoundsPlayAtOnceAndEachEndsOnce) {
    setenv("ALSOFT_DRIVERS", "null", 0); // a machine's own device, if chosen, is fine too
    ASSERT_EQ(platform::AudioSystem::start(), 0);
    if (!platform::AudioSystem::hasDevice()) {
        platform::AudioSystem::stop();
        GTEST_SKIP() << "no audio device, not even the null one";
    }
    dispatch::createStageForTesting();
    FinishedRecorder recorder;
    gStage.setHandler(&recorder);
    fixtures::ScratchFolder folder;
    {
        std::vector<std::unique_ptr<Sound>> sounds;
        for (int i = 0; i < 12; ++i) {
            // Different lengths, so the ends are spread out.
            std::string path = folder.file("tone" + std::to_string(i) + ".wav");
            fixtures::writeBytes(path, fixtures::toneWav(30 + 5 * i, 22050, 1 + i % 2));
            FileSpec file;
            ASSERT_TRUE(file.setFromPath(path.c_str()));
            sounds.push_back(std::make_unique<Sound>());
            sounds.back()->load(file);
        }
        EXPECT_TRUE(platform::AudioSystem::deviceResting());
        for (auto& sound : sounds)
            sound->play();
        EXPECT_EQ(platform::AudioSystem::soundingVoices(), 12);
        EXPECT_FALSE(platform::AudioSystem::deviceResting());

        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (recorder.ends.size() < sounds.size() &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            platform::serviceAllMovies();
            dispatch::drainNotices();
        }
        for (auto& sound : sounds) {
            EXPECT_EQ(recorder.countOf(sound.get()), 1);
            EXPECT_FALSE(sound->isPlaying());
        }
        EXPECT_EQ(platform::AudioSystem::soundingVoices(), 0);
        // It rests a second after the last sound, when the message loop's timer comes.
        deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (!platform::AudioSystem::deviceResting() &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            platform::processEventsOnce();
        }
        EXPECT_TRUE(platform::AudioSystem::deviceResting());
    }
    dispatch::destroyStageForTesting();
    platform::AudioSystem::stop();
}

} // namespace
