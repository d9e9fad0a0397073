// Animated and button sprites on the stage: frames switched through the image set, the four
// button looks checked through the compositor, and the notices the button posts.

#include "sprites/ButtonSprite.h"

#include "foundation/ErrorDescriptor.h"
#include "foundation/FileSpec.h"
#include "platform/window/SpriteWorld.h"
#include "shell/Dispatch.h"
#include "shell/Stage.h"
#include "support/PictureFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Look colours: disabled grey, normal blue, highlighted green, pressed red.
const std::vector<uint32_t> kLooks = {0x808080, 0x0000FF, 0x00FF00, 0xFF0000};
constexpr uint32_t kStage = 0x102030;

std::vector<uint8_t> buttonPicture(int looks) {
    fixtures::Gif gif;
    gif.width = 10;
    gif.height = 6;
    gif.colours = {0xFFFFFF, kLooks[0], kLooks[1], kLooks[2], kLooks[3]};
    for (int i = 0; i < looks; ++i)
        gif.frames.push_back(fixtures::solidFrame(10, 6, uint8_t(i + 1)));
    return gif.encode();
}

struct Recorder : EventHandler {
    std::vector<std::string> notices;
    void buttonDown(Sender) override { notices.push_back("down"); }
    void buttonClicked(Sender) override { notices.push_back("clicked"); }
};

class ButtonSpriteTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dispatch::createStageForTesting();
        gStage.setHandler(&recorder);
        gStage.clearBackground(kStage);
    }
    // The button is unloaded while the stage whose sprite world it was loaded into still exists,
    // and only then is the stage destroyed.
    void TearDown() override {
        button.unload();
        dispatch::destroyStageForTesting();
    }

    void load(ButtonSprite& b, int looks = 4) {
        // The temporary file is held by the fixture rather than a local, so it lives until the
        // next load or the end of the test. The button is 10 x 6 at (100, 50), covering columns
        // 100 to 109 and rows 50 to 55.
        picture = std::make_unique<fixtures::TempFile>("Button.gif", buttonPicture(looks));
        FileSpec file;
        file.setFromPath(picture->path().c_str());
        b.load(gStage.spriteWorld(), file);
        b.setPosition(100, 50);
    }
    // The stage's colour at the button's centre after the next render.
    uint32_t shown() {
        gStage.spriteWorld()->idle();
        return platform::rgbOf(gStage.spriteWorld()->composed().pixel(105, 53));
    }
    std::vector<std::string> notices() {
        // Notices reach the recorder only when drained. The exchange empties the list, so each
        // call returns just the notices posted since the previous call.
        dispatch::drainNotices();
        return std::exchange(recorder.notices, {});
    }

    Recorder recorder;
    std::unique_ptr<fixtures::TempFile> picture;
    ButtonSprite button;
};

} // namespace

TEST_F(ButtonSpriteTest, LooksAndNoticesFollowThePointer) {
    load(button);
    EXPECT_EQ(button.frame(), ButtonSprite::Normal);
    EXPECT_EQ(shown(), kLooks[1]);

    // look is the frame index expected after the step: 0 disabled, 1 normal, 2 highlighted, 3
    // pressed, in the order of kLooks.
    enum Kind { Down, Up, Move, Drag };
    struct Step {
        Kind kind;
        bool onButton;
        int32_t look;
    };
    struct Sequence {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::string> notices;
    };
    // A press that starts on the button arms it, and dragged off it shows highlighted. Only a
    // release on the button adds clicked. A press that starts off never arms, so dragging across
    // leaves the look normal. Hovering alone highlights and posts nothing.
    const Sequence sequences[] = {
        {"press, off, back on, release",
         {{Down, true, 3}, {Drag, false, 2}, {Drag, true, 3}, {Up, true, 1}},
         {"down", "clicked"}},
        {"press, off, release off", {{Down, true, 3}, {Drag, false, 2}, {Up, false, 1}}, {"down"}},
        {"press elsewhere, drag across, release on",
         {{Down, false, 1}, {Drag, true, 1}, {Drag, false, 1}, {Up, true, 1}},
         {}},
        {"hover on and off", {{Move, true, 2}, {Move, false, 1}, {Move, true, 2}}, {}},
    };
    for (const Sequence& seq : sequences) {
        for (const Step& s : seq.steps) {
            // (103, 52) is inside the button's rectangle and (300, 300) is outside it.
            const int32_t x = s.onButton ? 103 : 300;
            const int32_t y = s.onButton ? 52 : 300;
            switch (s.kind) {
            case Down:
                button.mouseDown(x, y);
                break;
            case Up:
                button.mouseUp(x, y);
                break;
            case Move:
                button.mouseMove(x, y);
                break;
            case Drag:
                button.mouseDrag(x, y);
                break;
            }
            EXPECT_EQ(button.frame(), s.look) << seq.name;
            EXPECT_EQ(shown(), kLooks[size_t(s.look)]) << seq.name;
        }
        EXPECT_EQ(notices(), seq.notices) << seq.name;
        EXPECT_FALSE(button.isArmed()) << seq.name;
        // Moving the pointer off leaves the button Normal, the look each following sequence starts
        // from.
        button.mouseMove(300, 300);
    }
}

TEST_F(ButtonSpriteTest, DisabledButtonShowsLookZeroAndIgnoresTheMouse) {
    button.setEnabled(false);
    load(button); // enabled keeps its value across loading
    EXPECT_EQ(button.frame(), ButtonSprite::Disabled);
    // While disabled, every mouse call and click is ignored: the look stays grey and nothing is
    // posted.
    button.mouseMove(103, 52);
    button.mouseDown(103, 52);
    button.mouseDrag(103, 52);
    button.mouseUp(103, 52);
    button.click();
    EXPECT_EQ(shown(), kLooks[0]);
    EXPECT_EQ(notices(), std::vector<std::string>{});

    // Enabling shows Normal even with the pointer over the button.
    button.mouseMove(103, 52);
    button.setEnabled(true);
    EXPECT_EQ(shown(), kLooks[1]);
    // A move made while enabled highlights the button, as the hover sequence shows. Disabling and
    // enabling again still gives Normal, not the highlighted look.
    button.mouseMove(103, 52);
    button.setEnabled(false);
    button.setEnabled(true);
    EXPECT_EQ(button.frame(), ButtonSprite::Normal);
}

TEST_F(ButtonSpriteTest, ClickPostsBothNoticesWithoutChangingTheLook) {
    load(button);
    Sender seen = nullptr;
    // Takes the sender of each clicked notice through the pointer set below, so the test can
    // compare it with the button's address.
    struct SenderRecorder : EventHandler {
        Sender* seen;
        void buttonClicked(Sender s) override { *seen = s; }
    } senderRecorder;
    senderRecorder.seen = &seen;

    button.click();
    EXPECT_EQ(button.frame(), ButtonSprite::Normal);
    EXPECT_EQ(notices(), (std::vector<std::string>{"down", "clicked"}));

    gStage.setHandler(&senderRecorder);
    button.click();
    // Draining delivers the queued clicked notice to senderRecorder, which is now the stage's
    // handler.
    dispatch::drainNotices();
    EXPECT_EQ(seen, static_cast<Sender>(&button));
}

TEST_F(ButtonSpriteTest, ArmedButtonDisabledStaysArmedUntilReleasedOrUnloaded) {
    load(button);
    // The notices checked below include the down posted by this press. Disabling leaves the button
    // armed, so the release made after re-enabling still completes the click.
    button.mouseDown(103, 52);
    button.setEnabled(false);
    button.mouseUp(103, 52); // ignored while disabled
    EXPECT_TRUE(button.isArmed());
    button.setEnabled(true);
    button.mouseUp(103, 52);
    EXPECT_EQ(notices(), (std::vector<std::string>{"down", "clicked"}));

    button.mouseDown(103, 52);
    // Unloading while armed disarms the button but keeps its position.
    button.unload();
    EXPECT_FALSE(button.isArmed());
    EXPECT_EQ(button.x(), 100); // placement stays for the next load
}

TEST_F(ButtonSpriteTest, FramesSwitchOnlyWhenTheIndexChanges) {
    load(button, 2); // a picture with too few looks
    EXPECT_EQ(button.frames().count(), 2);
    // Pressed is look 3, past the two images, so the frame falls back to 0 and grey shows.
    button.mouseDown(103, 52); // look 3 does not exist: image 0 shows
    EXPECT_EQ(button.frame(), 0);
    EXPECT_EQ(shown(), kLooks[0]);

    // shown() above has already rendered, so the world is clean. Setting the current index again
    // marks nothing dirty, while a new index does.
    button.setFrame(0);
    EXPECT_FALSE(gStage.spriteWorld()->isDirty()); // same index: nothing redrawn
    button.setFrame(1);
    EXPECT_TRUE(gStage.spriteWorld()->isDirty());
    EXPECT_EQ(shown(), kLooks[1]);
    button.setFrame(2); // the image count: image 0
    EXPECT_EQ(button.frame(), 0);
}

TEST_F(ButtonSpriteTest, AnimatedFrameShowsNoneOfThePreviousFrame) {
    // Frame 0 covers everything in red; frame 1 is a 2 x 2 green square, the rest transparent.
    fixtures::Gif gif;
    gif.width = 4;
    gif.height = 4;
    gif.colours = {0xFFFFFF, 0xFF0000, 0x00FF00};
    gif.frames.push_back(fixtures::solidFrame(4, 4, 1));
    fixtures::GifFrame square = fixtures::solidFrame(2, 2, 2);
    square.left = square.top = 1;
    // Frame 1's pixels {2, 2, 0, 2} placed at (1, 1) give green at (1, 1), (2, 1) and (2, 2) and
    // leave (1, 2) transparent, matching rows 1 and 2 of the map below.
    square.pixels = {2, 2, 0, 2};
    square.transparent = 0;
    gif.frames.push_back(square);
    fixtures::TempFile file("Sparkle.gif", gif.encode());
    FileSpec pictureFile;
    pictureFile.setFromPath(file.path().c_str());

    AnimatedSprite sprite;
    // The position is set before loading and holds through it, so the 4 x 4 sprite spans (20, 20)
    // to (23, 23).
    sprite.setPosition(20, 20);
    sprite.load(gStage.spriteWorld(), pictureFile);
    EXPECT_EQ(sprite.width(), 4);
    platform::SpriteWorld& world = *gStage.spriteWorld();
    world.idle();
    EXPECT_EQ(platform::rgbOf(world.composed().pixel(21, 22)), 0xFF0000u);

    sprite.setFrame(1);
    world.idle();
    const char* expected[] = {"....", ".gg.", "..g.", "...."};
    // Where frame 1 is transparent the stage colour shows, not frame 0's red, so switching frames
    // replaces the whole image.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(platform::rgbOf(world.composed().pixel(20 + x, 20 + y)),
                      expected[y][x] == 'g' ? 0x00FF00u : kStage)
                << x << "," << y;
    // Dragging works for animated sprites.
    sprite.mouseDown(21, 21);
    // The sprite was grabbed at (1, 1) inside it, so moving the pointer to (31, 21) puts its left
    // edge at 31 - 1 = 30.
    sprite.mouseDrag(31, 21);
    sprite.mouseUp(31, 21);
    EXPECT_EQ(sprite.x(), 30);
    sprite.unload();
}

TEST_F(ButtonSpriteTest, UnreadablePictureIsFatal) {
    fixtures::TempFile file("Broken.gif", {'G', 'I', 'F', '8'});
    FileSpec pictureFile;
    pictureFile.setFromPath(file.path().c_str());
    // load throws an ErrorDescriptor pointer. The handler takes ownership so it is deleted, and
    // FAIL marks the test failed if no throw comes.
    try {
        button.load(gStage.spriteWorld(), pictureFile);
        FAIL() << "loaded";
    } catch (ErrorDescriptor* e) {
        std::unique_ptr<ErrorDescriptor> owned(e);
        EXPECT_STREQ(e->message(), "Unknown graphics format for file: Broken.gif.");
    }
    // A failed load leaves no sprite behind.
    EXPECT_FALSE(button.hasSprite());
}
