// Movie sprites on the test stage, by a clock the tests step by hand. The fixture movies hold a
// colour of their own in each quadrant of each frame (tests/support/MediaFixtures.h):
// quadrants.mov and keyed.mov are 32 x 24 with four frames of 100 ms, wide.mov 48 x 36 with two.

#include "sprites/MovieSprite.h"

#include "foundation/FileSpec.h"
#include "platform/movie/MovieTask.h"
#include "platform/window/SpriteWorld.h"
#include "shell/Dispatch.h"
#include "shell/EventHandler.h"
#include "shell/Stage.h"
#include "support/MediaFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Records the sender of each finished notice, so tests can count the ends and check who posted
// them.
struct FinishedRecorder : EventHandler {
    std::vector<Sender> ends;
    void finished(Sender sender) override { ends.push_back(sender); }
};

class MovieSpriteTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dispatch::createStageForTesting();
        gStage.setHandler(&recorder);
        world = gStage.spriteWorld();
    }
    // The sprite is unloaded before the stage whose sprite world holds it is destroyed.
    void TearDown() override {
        sprite.unload();
        dispatch::destroyStageForTesting();
    }

    static void designate(FileSpec& file, const char* fixture) {
        ASSERT_TRUE(file.setFromPath(fixtures::mediaFixture(fixture).c_str()));
    }

    void run(int64_t ms, int64_t step = 10) {
        // The clock advances in slices of at most step ms, with the last slice shortened so the
        // total is exactly ms: run(25) steps 10, 10, 5. Movies are serviced and notices drained
        // after every slice, so a finished notice arrives within the run that ends the movie.
        for (int64_t done = 0; done < ms; done += step) {
            clock.advanceMs(std::min(step, ms - done));
            platform::serviceAllMovies();
            dispatch::drainNotices();
        }
    }

    // The sprite's image shows frame k of a movie of the given size, from (cropX, cropY).
    ::testing::AssertionResult imageShows(int32_t frame, int32_t cropX, int32_t cropY,
                                          int32_t movieWidth = 32, int32_t movieHeight = 24) {
        const platform::Pixmap* image = sprite.imageWorld();
        if (!image)
            return ::testing::AssertionFailure() << "no image";
        // Image pixel (x, y) must equal the fixture colour of movie point (x + cropX, y + cropY)
        // in the given frame; the first mismatch is reported.
        for (int32_t y = 0; y < image->height(); ++y)
            for (int32_t x = 0; x < image->width(); ++x) {
                uint32_t want =
                    fixtures::movieColour(frame, x + cropX, y + cropY, movieWidth, movieHeight);
                if (image->pixel(x, y) != want)
                    return ::testing::AssertionFailure() << "pixel " << x << "," << y;
            }
        return ::testing::AssertionSuccess();
    }

    fixtures::ManualMediaClock clock;
    FinishedRecorder recorder;
    platform::SpriteWorld* world = nullptr;
    MovieSprite sprite;
};

TEST_F(MovieSpriteTest, FramesFlowIntoTheStageAndTheLastStaysAfterTheEnd) {
    FileSpec file;
    designate(file, "quadrants.mov");
    sprite.setPosition(100, 50);
    sprite.load(world, file); // 0 x 0: the natural size
    EXPECT_EQ(sprite.width(), 32);
    EXPECT_EQ(sprite.height(), 24);
    EXPECT_TRUE(imageShows(0, 0, 0));

    sprite.play();
    world->idle();
    // At 150 ms, with 100 ms frames, frame 1 is showing. (100, 50) is the sprite's top-left pixel,
    // in quadrant 0, and (131, 73) its bottom-right pixel, in quadrant 3.
    run(150);
    EXPECT_TRUE(world->isDirty()); // the new frame invalidated the sprite
    world->idle();
    EXPECT_EQ(world->composed().pixel(100, 50), fixtures::quadrantColour(1, 0));
    EXPECT_EQ(world->composed().pixel(131, 73), fixtures::quadrantColour(1, 3));

    // 150 + 260 = 410 ms passes the 400 ms of four frames, so the movie ends and posts finished
    // once.
    run(260);
    ASSERT_EQ(recorder.ends.size(), 1u);
    EXPECT_EQ(recorder.ends[0], &sprite);
    EXPECT_FALSE(sprite.isPlaying());
    // More time neither posts again nor clears the image: frame 3 stays.
    run(1000);
    world->idle();
    EXPECT_TRUE(imageShows(3, 0, 0));
    EXPECT_EQ(world->composed().pixel(131, 73), fixtures::quadrantColour(3, 3));
    EXPECT_EQ(recorder.ends.size(), 1u);
}

TEST_F(MovieSpriteTest, CroppedSpriteShowsExactlyTheRequestedRectangle) {
    const struct {
        int32_t x, y, w, h;
    } crops[] = {{10, 8, 12, 8}, {16, 12, 16, 12}, {0, 0, 1, 1}, {5, 0, 0, 0}};
    FileSpec file;
    designate(file, "quadrants.mov");
    for (const auto& crop : crops) {
        SCOPED_TRACE(::testing::Message() << crop.x << "," << crop.y << " " << crop.w);
        // Loading again in the loop replaces the previous movie. A zero width or height takes the
        // movie's own.
        sprite.load(world, file, crop.x, crop.y, crop.w, crop.h);
        EXPECT_EQ(sprite.width(), crop.w ? crop.w : 32);
        EXPECT_EQ(sprite.height(), crop.h ? crop.h : 24);
        // Past the movie's edge (the last case) the new image stays white.
        if (crop.w)
            EXPECT_TRUE(imageShows(0, crop.x, crop.y));
        else
            EXPECT_EQ(sprite.imageWorld()->pixel(31, 0), platform::kWhite);
    }
}

TEST_F(MovieSpriteTest, ReloadReplacesOnlyTheMovie) {
    FileSpec file;
    designate(file, "quadrants.mov");
    sprite.load(world, file, 10, 8, 20, 14);
    sprite.setPosition(200, 100);
    sprite.setLayer(3);
    designate(file, "wide.mov");
    // reload keeps the crop rectangle (10, 8, 20 x 14), the position and the layer, and applies
    // the crop to the 48 x 36 movie.
    sprite.reload(file);
    EXPECT_EQ(sprite.width(), 20);
    EXPECT_EQ(sprite.height(), 14);
    EXPECT_EQ(sprite.x(), 200);
    EXPECT_EQ(sprite.y(), 100);
    EXPECT_EQ(sprite.layer(), 3);
    EXPECT_TRUE(imageShows(0, 10, 8, 48, 36));
    sprite.play();
    // 120 ms passes the first 100 ms frame, so frame 1 shows.
    run(120);
    EXPECT_TRUE(imageShows(1, 10, 8, 48, 36));
}

TEST_F(MovieSpriteTest, SpriteTakesTheTransparencyOfTheMovieWhichPaintsEveryPixel) {
    FileSpec file;
    designate(file, "keyed.mov");
    sprite.load(world, file);
    // The keyed movie makes the sprite key out quadrantColour(0, 0): that colour stays in the
    // image, but the stage shows something else at (0, 0).
    EXPECT_EQ(sprite.transferMode(), platform::kTransferKeyColour);
    EXPECT_EQ(sprite.keyColor(), platform::rgbOf(fixtures::quadrantColour(0, 0)));
    EXPECT_TRUE(imageShows(0, 0, 0)); // the key colour is in the image...
    world->idle();
    EXPECT_NE(world->composed().pixel(0, 0), fixtures::quadrantColour(0, 0)); // ...not on stage
    EXPECT_EQ(world->composed().pixel(31, 0), fixtures::quadrantColour(0, 1));

    designate(file, "quadrants.mov");
    // Loading a movie without that transparency sets the transfer mode back to copy.
    sprite.load(world, file);
    EXPECT_EQ(sprite.transferMode(), platform::kTransferCopy);
}

TEST_F(MovieSpriteTest, UnloadRemovesMovieAndImage) {
    FileSpec file;
    designate(file, "quadrants.mov");
    sprite.load(world, file);
    sprite.play();
    sprite.unload();
    EXPECT_FALSE(sprite.hasSprite());
    EXPECT_EQ(sprite.imageWorld(), nullptr);
    EXPECT_FALSE(sprite.isPlaying());
    // After unload, play does nothing: 500 ms, past the movie's 400 ms, bring no finished notice.
    sprite.play();
    run(500);
    EXPECT_FALSE(sprite.isPlaying());
    EXPECT_TRUE(recorder.ends.empty());
}

} // namespace
