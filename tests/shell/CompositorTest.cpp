// The sprite world composes into a small stage so that every pixel can be checked.

#include "platform/window/SpriteWorld.h"

#include <gtest/gtest.h>

using platform::kOpaque;
using platform::Pixmap;
using platform::Rect;
using platform::SpriteWorld;

namespace {

constexpr uint32_t kRed = kOpaque | 0xFF0000;
constexpr uint32_t kGreen = kOpaque | 0x00FF00;
constexpr uint32_t kBlue = kOpaque | 0x0000FF;
constexpr uint32_t kBlack = kOpaque;

struct World : ::testing::Test {
    SpriteWorld world{40, 30};
    uint32_t at(int x, int y) const { return world.composed().pixel(x, y); }
};

TEST_F(World, LowerLayerNumberIsInFrontAndNewerWinsAmongEqualLayers) {
    Pixmap red(10, 10, kRed), green(10, 10, kGreen), blue(10, 10, kBlue);
    world.newSprite(&red, 0, 0, 5, true);   // back
    world.newSprite(&green, 5, 0, 1, true); // front
    world.newSprite(&blue, 8, 0, 5, true);  // same layer as red, newer: over red, under green
    world.idle();
    EXPECT_EQ(at(2, 2), kRed);
    EXPECT_EQ(at(6, 2), kGreen);  // green over red
    EXPECT_EQ(at(9, 2), kGreen);  // green over blue
    EXPECT_EQ(at(16, 2), kBlue);  // only blue
    EXPECT_EQ(at(30, 2), kBlack); // background

    // Changing a layer reorders at once.
    Pixmap yellow(3, 3, kOpaque | 0xFFFF00);
    auto* y = world.newSprite(&yellow, 5, 0, 9, true);
    world.idle();
    EXPECT_EQ(at(6, 1), kGreen);
    y->setLayer(0);
    world.idle();
    EXPECT_EQ(at(6, 1), kOpaque | 0xFFFF00u);
}

TEST_F(World, KeyColourAndTransparentPixelsLeaveWhatIsBehind) {
    Pixmap back(10, 10, kBlue);
    Pixmap front(3, 1, kRed);
    front.setPixel(1, 0, 0x00123456); // alpha 0: never drawn, in any mode
    front.setPixel(2, 0, 0x7F00FF00); // the key colour with another alpha
    world.newSprite(&back, 0, 0, 2, true);
    auto* e = world.newSprite(&front, 0, 0, 1, true);
    world.idle();
    EXPECT_EQ(at(0, 0), kRed);
    EXPECT_EQ(at(1, 0), kBlue);
    EXPECT_EQ(at(2, 0), kOpaque | 0x00FF00u); // mode 0 copies it, made opaque

    e->setTransferMode(platform::kTransferKeyColour, 0x00FF00);
    world.idle();
    EXPECT_EQ(at(0, 0), kRed);
    EXPECT_EQ(at(1, 0), kBlue);
    EXPECT_EQ(at(2, 0), kBlue); // key compared by colour alone
    // Hit testing sees what is drawn: the keyed pixel shows the entry behind.
    EXPECT_EQ(world.hitTest(0, 0), e);
    EXPECT_NE(world.hitTest(2, 0), e);
    EXPECT_NE(world.hitTest(1, 0), e);
}

TEST_F(World, HiddenEntriesAreNeitherDrawnNorHit) {
    Pixmap red(4, 4, kRed);
    auto* e = world.newSprite(&red, 1, 1, 0, false);
    world.idle();
    EXPECT_EQ(at(2, 2), kBlack);
    EXPECT_EQ(world.hitTest(2, 2), nullptr);
    e->setVisible(true);
    EXPECT_EQ(world.idle(), (Rect{1, 1, 5, 5}));
    EXPECT_EQ(at(2, 2), kRed);
    EXPECT_EQ(world.hitTest(2, 2), e);
    e->setVisible(false);
    world.idle();
    EXPECT_EQ(at(2, 2), kBlack);
}

TEST_F(World, IdleRecomposesOnlyTheDirtyAreas) {
    Pixmap red(4, 4, kRed);
    world.idle();
    EXPECT_FALSE(world.isDirty());
    EXPECT_TRUE(world.idle().empty()); // nothing dirty, nothing to repaint

    // A background change that nobody announced stays invisible outside the dirty area.
    world.background().fill(kGreen);
    auto* e = world.newSprite(&red, 10, 10, 0, true);
    EXPECT_EQ(world.idle(), (Rect{10, 10, 14, 14}));
    EXPECT_EQ(at(11, 11), kRed);
    EXPECT_EQ(at(0, 0), kBlack);

    // Moving repaints the old and the new place only.
    e->setPosition(20, 10);
    const Rect changed = world.idle();
    EXPECT_EQ(changed, (Rect{10, 10, 24, 14}));
    EXPECT_EQ(at(11, 11), kGreen); // old place shows the background again
    EXPECT_EQ(at(21, 11), kRed);
    EXPECT_EQ(at(0, 0), kBlack);

    // Pixels changed in place show after the entry (or part of it) is invalidated.
    red.fill(kBlue);
    world.idle();
    EXPECT_EQ(at(21, 11), kRed);
    e->invalidate(Rect{0, 0, 1, 1});
    EXPECT_EQ(world.idle(), (Rect{20, 10, 21, 11}));
    EXPECT_EQ(at(20, 10), kBlue);
    EXPECT_EQ(at(21, 11), kRed);

    // Disposing uncovers what was behind.
    world.disposeSprite(e);
    world.idle();
    EXPECT_EQ(at(21, 11), kGreen);
    EXPECT_EQ(world.spriteCount(), 0u);
}

TEST_F(World, DirtyAreasMergeAndStayWithinTheStage) {
    world.idle();
    world.invalidate(Rect{-5, -5, 2, 2});
    world.invalidate(Rect{1, 1, 4, 4}); // overlaps the first
    world.invalidate(Rect{30, 20, 60, 60});
    ASSERT_EQ(world.dirtyAreas().size(), 2u);
    EXPECT_EQ(world.idle(), (Rect{0, 0, 40, 30}));

    // Many scattered areas collapse into one instead of growing without end.
    for (int i = 0; i < 12; ++i)
        world.invalidate(Rect{i * 3, i * 2, i * 3 + 1, i * 2 + 1});
    EXPECT_LE(world.dirtyAreas().size(), 8u);
    EXPECT_FALSE(world.idle().empty());
}

TEST_F(World, EntriesPartlyOffTheStageAreClipped) {
    Pixmap red(10, 10, kRed);
    world.newSprite(&red, -5, 25, 0, true);
    world.newSprite(&red, 35, -8, 0, true);
    world.newSprite(nullptr, 0, 0, 0, true); // no image: draws nothing
    world.idle();
    EXPECT_EQ(at(0, 29), kRed);
    EXPECT_EQ(at(39, 0), kRed);
    EXPECT_EQ(at(5, 29), kBlack);
}

} // namespace
