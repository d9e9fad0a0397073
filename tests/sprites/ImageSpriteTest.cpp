// Base and image sprites: placement kept apart from the entry, hit testing, dragging, the image
// and its painting operations, checked through the compositor.

#include "sprites/ImageSprite.h"

#include "foundation/ErrorDescriptor.h"
#include "media/ImageSet.h"
#include "platform/window/SpriteWorld.h"
#include "support/PictureFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using platform::SpriteWorld;

namespace {

constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kBlue = 0x0000FF;

// A 20 x 20 world over an opaque black background. invalidate makes the first idle compose the
// whole stage, and at() renders pending changes before each read.
struct World {
    SpriteWorld world{20, 20};
    World() {
        world.background().fill(platform::kOpaque | kBlack);
        world.invalidate();
    }
    uint32_t at(int32_t x, int32_t y) {
        world.idle();
        return platform::rgbOf(world.composed().pixel(x, y));
    }
};

// Reads the sprite's own image, not the composed stage, so it sees painting done before
// invalidate.
uint32_t imageAt(const ImageSprite& s, int32_t x, int32_t y) {
    return platform::rgbOf(s.imageWorld()->pixel(x, y));
}

// Returns the message of a thrown ErrorDescriptor and deletes it, or returns an empty string when
// the action does not throw.
std::string failureOf(const std::function<void()>& action) {
    try {
        action();
    } catch (ErrorDescriptor* e) {
        std::unique_ptr<ErrorDescriptor> owned(e);
        return e->message();
    }
    return "";
}

} // namespace

TEST(ImageSpriteTest, PlacementSetBeforeTheImageIsAppliedToTheNewEntry) {
    World w;
    ImageSprite s;
    // Placement set while there is no image is stored and applied when createImage makes the
    // entry.
    s.setPosition(5, 6);
    s.setLayer(2);
    s.setVisible(false);
    s.setTransferMode(platform::kTransferKeyColour, kRed);
    EXPECT_EQ(s.width(), 0);
    EXPECT_FALSE(s.hasSprite());

    // The 3 x 2 image at (5, 6) covers columns 5 to 7 and rows 6 to 7, so (7, 7) is inside and (8,
    // 7) is outside.
    s.createImage(&w.world, 3, 2);
    EXPECT_EQ(s.width(), 3);
    EXPECT_EQ(s.height(), 2);
    EXPECT_EQ(w.at(5, 6), kBlack); // created hidden
    s.setVisible(true);
    EXPECT_EQ(w.at(5, 6), kWhite); // a new image is white
    EXPECT_EQ(w.at(7, 7), kWhite);
    EXPECT_EQ(w.at(8, 7), kBlack);

    // Image pixel (0, 0), drawn at (5, 6), is now the red key colour, so once the sprite is
    // invalidated the black stage shows there.
    s.fillRect(kRed, 0, 0, 1, 1); // the key colour is left out
    s.invalidate();
    EXPECT_EQ(w.at(5, 6), kBlack);

    // Disposing keeps the placement: the next image comes back in the same place and layer.
    s.disposeImage();
    EXPECT_EQ(s.width(), 0);
    EXPECT_EQ(w.at(6, 6), kBlack);
    EXPECT_EQ(s.x(), 5);
    s.createImage(&w.world, 1, 1);
    EXPECT_EQ(w.at(5, 6), kWhite);
    EXPECT_EQ(s.layer(), 2);
}

TEST(ImageSpriteTest, LowerLayerIsInFront) {
    World w;
    ImageSprite back, front;
    // Both sprites sit at (0, 0). They overlap at (1, 1), and only the 4 x 4 back sprite reaches
    // (3, 3).
    back.createImage(&w.world, 4, 4);
    back.fillRect(kRed, 0, 0, 4, 4);
    back.setLayer(1);
    front.createImage(&w.world, 2, 2);
    front.fillRect(kGreen, 0, 0, 2, 2);
    front.setLayer(3);
    EXPECT_EQ(w.at(1, 1), kRed);
    front.setLayer(-3);
    EXPECT_EQ(w.at(1, 1), kGreen);
    EXPECT_EQ(w.at(3, 3), kRed);
}

TEST(ImageSpriteTest, HitTestUsesTheBoundingRectangleOfAVisibleEnabledEntry) {
    World w;
    ImageSprite s;
    EXPECT_FALSE(s.hitTest(0, 0)); // no entry
    s.createImage(&w.world, 4, 3);
    s.setPosition(10, 10);
    s.setTransferMode(platform::kTransferKeyColour, kWhite); // all left out: still hit
    struct Case {
        int32_t x, y;
        bool hit;
    };
    // The 4 x 3 sprite at (10, 10) covers columns 10 to 13 and rows 10 to 12. Column 14, row 13,
    // and the points left of it or above it miss.
    const Case cases[] = {{10, 10, true},  {13, 12, true}, {14, 12, false},
                          {13, 13, false}, {9, 11, false}, {11, 9, false}};
    for (const Case& c : cases)
        EXPECT_EQ(s.hitTest(c.x, c.y), c.hit) << c.x << "," << c.y;

    s.setVisible(false);
    EXPECT_FALSE(s.hitTest(11, 11));
    s.setVisible(true);
    s.setEnabled(false);
    EXPECT_FALSE(s.hitTest(11, 11));
    s.setEnabled(true);
    s.disposeSprite();
    EXPECT_FALSE(s.hitTest(11, 11));
    EXPECT_TRUE(s.isEnabled()); // disposing never resets enabled
}

TEST(ImageSpriteTest, DragKeepsTheGrabbedPointUnderThePointer) {
    World w;
    ImageSprite s;
    s.createImage(&w.world, 4, 4);
    s.setPosition(2, 2);

    // (1, 1) is left of and above the sprite at (2, 2), so no drag starts and mouseDrag moves
    // nothing.
    s.mouseDown(1, 1); // outside: no drag
    s.mouseDrag(10, 10);
    EXPECT_EQ(s.x(), 2);

    s.mouseDown(3, 4); // grabbed at (1, 2)
    EXPECT_TRUE(s.isDragging());
    // Keeping the (1, 2) grab offset, the pointer at (12, 7) puts the sprite at (11, 5).
    s.mouseDrag(12, 7);
    EXPECT_EQ(s.x(), 11);
    EXPECT_EQ(s.y(), 5);
    EXPECT_EQ(w.at(11, 5), kWhite);
    EXPECT_EQ(w.at(2, 2), kBlack);

    s.mouseUp(19, 19); // outside every sprite, still ends the drag
    EXPECT_FALSE(s.isDragging());
    // Once the drag has ended, further mouseDrag calls leave the sprite where it is.
    s.mouseDrag(0, 0);
    EXPECT_EQ(s.x(), 11);
}

TEST(ImageSpriteTest, PaintingOperations) {
    World w;
    ImageSprite s;
    // Without an image every operation does nothing and does not fail.
    s.setBackgroundColor(kRed);
    s.eraseAll();
    s.fillRect(kRed, 0, 0, 5, 5);
    s.frameAll(kRed);
    s.invalidate();
    EXPECT_EQ(s.imageWorld(), nullptr);

    // A new image is all white, and its background colour starts as white.
    s.createImage(&w.world, 5, 4);
    EXPECT_EQ(w.at(0, 0), kWhite);
    EXPECT_EQ(s.backgroundColor(), kWhite);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            ASSERT_EQ(s.imageWorld()->pixel(x, y), platform::kWhite);

    // The arguments are colour, left, top, width, height. The 10 x 10 rectangle from (3, 2)
    // reaches only columns 3 to 4 and rows 2 to 3 of the 5 x 4 image.
    s.fillRect(kRed, 3, 2, 10, 10); // clipped at the image's edge
    EXPECT_EQ(imageAt(s, 4, 3), kRed);
    EXPECT_EQ(imageAt(s, 2, 3), kWhite);

    s.setBackgroundColor(kBlue);
    s.eraseRect(0, 0, 0, 4); // zero width: no pixel changes
    s.eraseRect(0, 0, 4, 0);
    EXPECT_EQ(imageAt(s, 0, 0), kWhite);
    // Erasing the 1 x 1 rectangle at (3, 2) paints only that pixel, using the background colour.
    s.eraseRect(3, 2, 1, 1); // right and bottom edges exclusive
    EXPECT_EQ(imageAt(s, 3, 2), kBlue);
    EXPECT_EQ(imageAt(s, 4, 2), kRed);
    EXPECT_EQ(imageAt(s, 3, 3), kRed);

    // eraseAll fills the image with the blue background colour, and frameAll draws a one-pixel
    // green border around it.
    s.eraseAll();
    s.frameAll(kGreen);
    const char* expected[] = {"ggggg", "gbbbg", "gbbbg", "ggggg"};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(imageAt(s, x, y), expected[y][x] == 'g' ? kGreen : kBlue) << x << "," << y;

    // Nothing shows before the sprite is invalidated.
    EXPECT_EQ(w.at(0, 0), kWhite);
    s.invalidate();
    EXPECT_EQ(w.at(0, 0), kGreen);
    EXPECT_EQ(w.at(1, 1), kBlue);
}

TEST(ImageSpriteTest, DrawImageSetKeepsPixelsUnderTransparency) {
    fixtures::Gif gif;
    gif.width = 2;
    gif.height = 1;
    gif.colours = {kWhite, kRed};
    fixtures::GifFrame f = fixtures::solidFrame(2, 1, 1);
    // Index 0 is the transparent colour, so only the set's second pixel is painted.
    f.pixels = {0, 1};
    f.transparent = 0;
    gif.frames.push_back(f);
    ImageSet set;
    set.loadData("Mark", gif.encode());

    World w;
    ImageSprite s;
    s.createImage(&w.world, 3, 1);
    s.fillRect(kBlue, 0, 0, 3, 1);
    s.drawImageSet(set);
    // The set is drawn from the image's origin. Its transparent pixel keeps the blue fill, and so
    // does the third column, which lies past the set's 2-pixel width.
    EXPECT_EQ(imageAt(s, 0, 0), kBlue);
    EXPECT_EQ(imageAt(s, 1, 0), kRed);
    EXPECT_EQ(imageAt(s, 2, 0), kBlue);
}

TEST(ImageSpriteTest, FailuresAreFatalWithTheirMessages) {
    World w;
    ImageSprite s;
    // Each failure names the step that failed: a negative width stops at the image world, an
    // oversized image at its data, and a null world at the sprite.
    EXPECT_EQ(failureOf([&] { s.createImage(&w.world, -1, 4); }),
              "Failed to create sprite image world.");
    EXPECT_EQ(failureOf([&] { s.createImage(&w.world, 70000, 70000); }),
              "Failed to create sprite image data.");
    EXPECT_EQ(failureOf([&] { s.createImage(nullptr, 2, 2); }), "Failed to create sprite.");
    EXPECT_EQ(s.imageWorld(), nullptr); // nothing half-made stays usable
    EXPECT_FALSE(s.hasSprite());
    EXPECT_EQ(w.world.spriteCount(), 0u);

    BaseSprite base;
    // BaseSprite reports the same message when its second argument is null.
    EXPECT_EQ(failureOf([&] { base.createSprite(&w.world, nullptr); }), "Failed to create sprite.");
}
