// Movies drawn into a pixmap by a clock the tests step by hand. The fixture movie is 32 x 24,
// four frames of 100 ms, each quadrant of each frame a colour of its own (MediaFixtures.h).

#include "media/MoviePlayer.h"

#include "foundation/ErrorDescriptor.h"
#include "foundation/FileSpec.h"
#include "platform/movie/MovieTask.h"
#include "platform/sound/MediaLayer.h"
#include "support/MediaFixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The fixture movie's natural size. showsFrame computes expected pixels from these dimensions.
constexpr int32_t kWidth = 32;
constexpr int32_t kHeight = 24;

class MoviePlayerTest : public ::testing::Test {
  protected:
    // If the path fails to resolve, ASSERT_TRUE returns from this helper only, so player.open is
    // not called.
    void open(MoviePlayer& player, const char* fixture) {
        FileSpec file;
        ASSERT_TRUE(file.setFromPath(fixtures::mediaFixture(fixture).c_str()));
        player.open(file);
    }

    // Advances the manual clock in steps of `step` ms, with a shorter last step, and services
    // every movie after each one. For example, run(25) advances 10, 10 and 5.
    void run(int64_t ms, int64_t step = 10) {
        for (int64_t done = 0; done < ms; done += step) {
            clock.advanceMs(std::min(step, ms - done));
            platform::serviceAllMovies();
        }
    }

    // True when `image` shows frame k of the movie placed with its top-left at (x0, y0).
    static ::testing::AssertionResult showsFrame(const platform::Pixmap& image, int32_t frame,
                                                 int32_t x0 = 0, int32_t y0 = 0) {
        // Every pixel of `image` is checked against movieColour at the pixel's position relative
        // to (x0, y0). The first mismatch is reported in hex.
        for (int32_t y = 0; y < image.height(); ++y)
            for (int32_t x = 0; x < image.width(); ++x) {
                uint32_t want = fixtures::movieColour(frame, x - x0, y - y0, kWidth, kHeight);
                if (image.pixel(x, y) != want)
                    return ::testing::AssertionFailure()
                           << "pixel (" << x << ", " << y << ") is " << std::hex
                           << image.pixel(x, y) << ", frame " << frame << " has " << want;
            }
        return ::testing::AssertionSuccess();
    }

    fixtures::ManualMediaClock clock;
    MoviePlayer player;
    platform::Pixmap image{kWidth, kHeight};
    int drawn = 0;
    int ends = 0;

    // Both handlers increment the int passed as their context, so drawn and ends count callbacks.
    void count() {
        player.setOnDrawn([](MoviePlayer*, void* n) { ++*static_cast<int*>(n); }, &drawn);
        player.setOnEnd([](MoviePlayer*, void* n) { ++*static_cast<int*>(n); }, &ends);
    }
};

TEST_F(MoviePlayerTest, FramesFollowTheClockAndTheLastStaysAfterTheEnd) {
    open(player, "quadrants.mov");
    EXPECT_EQ(player.naturalWidth(), kWidth);
    EXPECT_EQ(player.naturalHeight(), kHeight);
    count();
    player.attachTo(&image);
    // A service before play draws frame 0 into the attached pixmap.
    player.service();
    EXPECT_TRUE(showsFrame(image, 0)); // ready before play: the first frame
    player.play();
    const struct {
        int64_t at;
        int32_t frame;
    } steps[] = {{50, 0}, {100, 1}, {250, 2}, {390, 3}};
    int64_t now = 0;
    for (const auto& step : steps) {
        run(step.at - now);
        now = step.at;
        EXPECT_TRUE(showsFrame(image, step.frame)) << "at " << step.at << " ms";
    }
    EXPECT_EQ(ends, 0);
    // This brings the clock to 410 ms, past the 400 ms movie, so the end handler runs exactly
    // once.
    run(20);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(player.isPlaying());
    run(500);
    EXPECT_TRUE(showsFrame(image, 3));
    // Drawn once per frame shown, not on every service step.
    EXPECT_EQ(drawn, 4);
}

TEST_F(MoviePlayerTest, OriginPlacesTheMovieInTheTargetExactly) {
    open(player, "quadrants.mov");
    // Crops straddling each quadrant edge, and one reaching past the movie's corner.
    const struct {
        int32_t x, y, w, h;
    } crops[] = {{10, 8, 12, 8}, {0, 0, 16, 12}, {15, 11, 2, 2}, {20, 16, 20, 20}};
    for (const auto& crop : crops) {
        SCOPED_TRACE(::testing::Message() << crop.x << "," << crop.y);
        platform::Pixmap cropped(crop.w, crop.h, platform::kWhite);
        player.setOrigin(-crop.x, -crop.y);
        player.attachTo(&cropped);
        player.service();
        for (int32_t y = 0; y < crop.h; ++y)
            for (int32_t x = 0; x < crop.w; ++x) {
                int32_t mx = x + crop.x;
                int32_t my = y + crop.y;
                uint32_t want = mx < kWidth && my < kHeight
                                    ? fixtures::movieColour(0, mx, my, kWidth, kHeight)
                                    : platform::kWhite; // outside the movie: untouched
                ASSERT_EQ(cropped.pixel(x, y), want) << x << "," << y;
            }
    }
    // cropped went out of scope with the loop, so the player is detached from it.
    player.attachTo(nullptr);
}

TEST_F(MoviePlayerTest, VideoTransferModeComesFromTheMovieAndKeyPixelsAreLeftOut) {
    // The sentinels -1 and 1 show that videoTransferMode overwrites both outputs.
    int32_t mode = -1;
    uint32_t key = 1;
    open(player, "quadrants.mov");
    player.videoTransferMode(mode, key);
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(key, 0u);

    open(player, "keyed.mov");
    player.videoTransferMode(mode, key);
    // keyed.mov declares mode 36, with its key equal to the RGB of quadrant (0, 0)'s colour.
    EXPECT_EQ(mode, 36);
    EXPECT_EQ(key, platform::rgbOf(fixtures::quadrantColour(0, 0)));

    // Drawing with the key leaves those pixels as they were.
    image.fill(platform::kWhite);
    player.attachTo(&image);
    player.service();
    EXPECT_EQ(image.pixel(0, 0), platform::kWhite);
    EXPECT_EQ(image.pixel(kWidth - 1, 0), fixtures::quadrantColour(0, 1));
    // Copy mode paints every pixel.
    player.setVideoTransferMode(0, 0);
    player.service();
    EXPECT_TRUE(showsFrame(image, 0));

    // A player with no movie reports mode 0 and key 0.
    MoviePlayer closed;
    closed.videoTransferMode(mode, key);
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(key, 0u);
}

TEST_F(MoviePlayerTest, PauseHoldsTheFrameAndStopKeepsThePosition) {
    open(player, "quadrants.mov");
    count();
    player.attachTo(&image);
    player.play();
    // 150 ms shows frame 1. A paused player stays in the playing state and holds its frame. 100 ms
    // after resuming, the movie time is 250 ms, which is frame 2.
    run(150);
    player.pause(true);
    run(1000);
    EXPECT_TRUE(player.isPlaying());
    EXPECT_TRUE(showsFrame(image, 1));
    player.pause(false);
    run(100);
    EXPECT_TRUE(showsFrame(image, 2));

    player.stop();
    run(1000);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_TRUE(showsFrame(image, 2)); // not rewound
    EXPECT_EQ(ends, 0);                // stopping is not an end

    // play() draws frame 0 at once, without a service step. 410 ms later the single end is
    // reported.
    player.play(); // starts again from the beginning
    EXPECT_TRUE(showsFrame(image, 0));
    run(410);
    EXPECT_EQ(ends, 1);
}

TEST_F(MoviePlayerTest, LoopedMovieWrapsToItsFirstFrameAndEndsAfterTheLastPass) {
    open(player, "quadrants.mov");
    count();
    player.attachTo(&image);
    // Two passes of 400 ms. At 450 ms the second pass is at 50 ms, frame 0. At 790 ms it is at 390
    // ms, frame 3. The one end comes after 800 ms.
    player.playLooped(2);
    run(450);
    EXPECT_TRUE(showsFrame(image, 0));
    EXPECT_EQ(ends, 0);
    run(340);
    EXPECT_TRUE(showsFrame(image, 3));
    EXPECT_EQ(ends, 0);
    run(20);
    EXPECT_EQ(ends, 1);
}

TEST_F(MoviePlayerTest, EndHandlerMayPlayTheMovieAgainOrCloseIt) {
    open(player, "quadrants.mov");
    // The handler replays on the first end and closes the player on the second. The player is only
    // checked afterwards.
    struct Again {
        int ends = 0;
        bool closeNext = false;
    } again;
    player.setOnEnd(
        [](MoviePlayer* p, void* context) {
            auto* a = static_cast<Again*>(context);
            ++a->ends;
            if (a->closeNext)
                p->close();
            else
                p->play();
            a->closeNext = true;
        },
        &again);
    player.play();
    run(410);
    EXPECT_EQ(again.ends, 1);
    EXPECT_TRUE(player.isPlaying());
    run(410);
    EXPECT_EQ(again.ends, 2);
    EXPECT_FALSE(player.isOpen());
    // Once closed, no further ends arrive, however long the clock runs.
    run(500);
    EXPECT_EQ(again.ends, 2);
}

// Every call on a never-opened player returns without callbacks, without drawing, and with natural
// size 0 x 0.
TEST_F(MoviePlayerTest, OperationsWithoutAMovieDoNothing) {
    count();
    player.attachTo(&image);
    player.setOrigin(5, 5);
    player.setVideoLayer(3);
    player.preloadIfShort(1000);
    player.play();
    player.playLooped(3);
    player.pause(true);
    player.service();
    player.stop();
    player.close();
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(player.naturalWidth(), 0);
    EXPECT_EQ(player.naturalHeight(), 0);
    EXPECT_EQ(drawn + ends, 0);
    EXPECT_EQ(image.pixel(0, 0), platform::kWhite);
}

} // namespace

// On a machine without the decoding libraries the program still plays every uncompressed
// sound and QuickTime Animation movie; the first movie that needs them (one with a soundtrack)
// stops the run as the media layer's own failure.
TEST(MissingDecoders, MoviesFailAsTheMediaLayerWhilePlainSoundsPlay) {
    if (platform::mediaLibrariesLoaded())
        GTEST_SKIP() << "the libraries were loaded by an earlier test in this process";
    // Points the loader at a folder that does not exist, so the decoding libraries stay unloaded
    // for the rest of the test.
    platform::loadMediaLibrariesFromForTesting("/nonexistent-vocky-libraries");
    fixtures::ScratchFolder folder;
    const std::string wav = folder.file("tone.wav");
    fixtures::writeBytes(wav, fixtures::toneWav(40));
    FileSpec sound;
    ASSERT_TRUE(sound.setFromPath(wav.c_str()));
    MoviePlayer tone;
    ASSERT_NO_THROW(tone.open(sound));
    EXPECT_TRUE(tone.isOpen());
    FileSpec animation;
    ASSERT_TRUE(animation.setFromPath(fixtures::mediaFixture("quadrants.mov").c_str()));
    MoviePlayer spheres;
    // quadrants.mov opens without the libraries, as does the uncompressed wav above.
    ASSERT_NO_THROW(spheres.open(animation));
    EXPECT_TRUE(spheres.isOpen());

    FileSpec movie;
    ASSERT_TRUE(movie.setFromPath(fixtures::mediaFixture("stretched.mov").c_str()));
    MoviePlayer player;
    try {
        // stretched.mov needs the libraries, so open throws the media layer's message, and the
        // test deletes the descriptor it caught.
        player.open(movie);
        ADD_FAILURE() << "a movie opened without the decoding libraries";
    } catch (ErrorDescriptor* e) {
        EXPECT_STREQ(e->message(), "Failed to initialize QuickTime Media Layer.");
        delete e;
    }
    EXPECT_FALSE(platform::mediaLibrariesLoaded());
    // Passing nullptr replaces the missing folder set above before the test ends.
    platform::loadMediaLibrariesFromForTesting(nullptr);
}
