// Text sprites: layout and alignment, the caret blink by frame ticks, mouse placement and
// selection, and the key table, checked by text, caret and selection and through the compositor.

#include "sprites/TextSprite.h"

#include "media/CharacterSet.h"
#include "platform/window/SpriteWorld.h"
#include "support/PictureFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using fixtures::glyphBox;

namespace {

// The stage colour, and the position (kX, kY) at which every test field is placed.
constexpr uint32_t kStage = 0x204060;
constexpr int32_t kX = 30;
constexpr int32_t kY = 20;

// Column where glyph i of `text` starts in a left-aligned field.
int32_t glyphX(const std::string& text, size_t i) {
    // Each glyph advances by its box width plus a 1-column gap, and a space is as wide as 'i' plus
    // one. For "ab", glyph 2 starts at 1 + (width of a + 1) + (width of b + 1).
    int32_t x = 1;
    for (size_t j = 0; j < i; ++j)
        x += (text[j] == ' ' ? glyphBox('i').width + 1 : glyphBox(text[j]).width) + 1;
    return x;
}

class TextSpriteTest : public ::testing::Test {
  protected:
    void SetUp() override {
        font.loadData("Arial 18", fixtures::characterSet().encode(), true);
        world.background().fill(platform::kOpaque | kStage);
        world.invalidate();
    }
    void make(const char* text, int32_t width = 0, int32_t height = 0) {
        // A width or height of 0 sizes the image from the text and font. idle settles the stage so
        // later dirty checks see only new changes.
        field.create(&world, &font, text, width, height);
        field.setPosition(kX, kY);
        world.idle();
    }
    uint32_t stageAt(int32_t x, int32_t y) {
        world.idle();
        return platform::rgbOf(world.composed().pixel(x, y));
    }
    void expectState(const char* text, int32_t caret, int32_t selection, const std::string& why) {
        EXPECT_STREQ(field.text().text(), text) << why;
        EXPECT_EQ(field.caret(), caret) << why;
        EXPECT_EQ(field.selectionLength(), selection) << why;
    }

    CharacterSet font;
    platform::SpriteWorld world{200, 100};
    TextSprite field;
};

} // namespace

TEST_F(TextSpriteTest, CreateSizesTheImageFromTextAndFont) {
    make("");
    // An empty field is 2 columns wide with the caret at 0. Text is measured the same way, as
    // textWidth plus 2, and the caret starts at the end.
    EXPECT_EQ(field.width(), 2);
    EXPECT_EQ(field.height(), font.height());
    EXPECT_EQ(field.caret(), 0);

    make("ab");
    EXPECT_EQ(field.width(), font.textWidth("ab") + 2);
    EXPECT_EQ(field.caret(), 2);
    EXPECT_EQ(field.textTop(), 0);

    make("ab", 50, 20);
    EXPECT_EQ(field.width(), 50);
    // With a fixed 20-row height the text is centred vertically, (20 - 9) / 2 = 5 rows down.
    EXPECT_EQ(field.textTop(), (20 - 9) / 2);

    // White is left out on the stage; the glyphs show with their baseline ascent rows down.
    EXPECT_EQ(stageAt(kX, kY), kStage);
    const fixtures::GlyphBox a = glyphBox('a');
    const int32_t baseline = kY + field.textTop() + font.ascent();
    // Column kX + 1 is where 'a' starts, and 0 is the black the glyph is drawn in.
    EXPECT_EQ(stageAt(kX + 1, baseline), 0u);
    EXPECT_EQ(stageAt(kX + 1, baseline - (fixtures::kGlyphBaseline - a.top)), 0u);

    // clear drops the image and the text, so the stage shows through where the glyph was.
    field.clear();
    EXPECT_EQ(field.imageWorld(), nullptr);
    EXPECT_EQ(field.length(), 0);
    EXPECT_EQ(stageAt(kX + 1, baseline), kStage);
}

TEST_F(TextSpriteTest, CaretSitsInTheGapBeforeEachGlyphAndIndexAtInverts) {
    const std::string text = "ab cd";
    make(text.c_str(), 60);
    for (size_t i = 0; i <= text.size(); ++i) {
        // The caret for index i sits in the column just left of glyph i, which is the gap after
        // the previous glyph.
        field.setSelection(int32_t(i), 0);
        EXPECT_EQ(field.caretX(), glyphX(text, i) - 1) << i;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        const int32_t start = glyphX(text, i);
        const int32_t width = text[i] == ' ' ? glyphBox('i').width + 1 : glyphBox(text[i]).width;
        // Columns within glyph i map to i, while the gap column after it already maps to i + 1.
        // Columns left of the text give 0, and those past it give the length.
        EXPECT_EQ(field.indexAt(start), int32_t(i)) << i;
        EXPECT_EQ(field.indexAt(start + width - 1), int32_t(i)) << i;
        EXPECT_EQ(field.indexAt(start + width), int32_t(i + 1)) << i; // the gap after it
    }
    EXPECT_EQ(field.indexAt(-5), 0);
    EXPECT_EQ(field.indexAt(59), int32_t(text.size()));

    // Centred: everything shifts by half the room left over.
    field.setSelection(0, 0);
    // room is the field width minus (glyphX of the end plus one). Centring adds room / 2 to every
    // column, so the caret at 0 moves to room / 2.
    const int32_t room = 60 - (glyphX(text, text.size()) + 1);
    field.setCentered();
    EXPECT_EQ(field.caretX(), room / 2);
    EXPECT_EQ(field.indexAt(room / 2 + glyphX(text, 1)), 1);
}

TEST_F(TextSpriteTest, CaretBlinksByFrameTicksTouchingOnlyItsColumn) {
    make("ab", 40);
    const int32_t column = kX + field.caretX();
    const int32_t row = kY + field.textTop();
    std::vector<bool> shown;
    for (int tick = 0; tick < 42; ++tick) {
        field.frameTick();
        if (world.isDirty()) {
            // Each blink redraws only the caret column, font.height() rows tall from textTop.
            const platform::Rect changed = world.idle();
            EXPECT_EQ(changed, (platform::Rect{column, row, column + 1, row + font.height()}))
                << tick;
        }
        // row + 2 lies within the caret column; a black pixel there means the caret is drawn.
        shown.push_back(stageAt(column, row + 2) == 0);
    }
    // On for ten 40 ms frames, off for ten, on again.
    for (int tick = 0; tick < 42; ++tick)
        EXPECT_EQ(shown[size_t(tick)], (tick % 20) < 10) << tick;

    // A selection has no caret; disabling erases a visible caret and stops the blink.
    field.setSelection(0, 0);
    // One tick draws the caret at its new place, index 0.
    field.frameTick();
    EXPECT_EQ(stageAt(kX + field.caretX(), row + 2), 0u);
    field.setEnabled(false);
    EXPECT_EQ(stageAt(kX + field.caretX(), row + 2), kStage);
    // While disabled, ticks leave the world clean and the caret stays erased.
    for (int tick = 0; tick < 25; ++tick)
        field.frameTick();
    EXPECT_FALSE(world.isDirty());
    EXPECT_EQ(stageAt(kX + field.caretX(), row + 2), kStage);
}

// What the field says of its coming ticks holds exactly: that many touch nothing, the next one
// changes the caret; with nothing to blink, none ever touches anything.
TEST_F(TextSpriteTest, QuietFramesForetellTheNextChangeOfTheCaret) {
    make("ab", 40);
    // Starting from quietFrames(), that many ticks must leave the world clean and the next one
    // must make it dirty; idle then cleans it for the next round. kQuietForever instead means 45
    // clean ticks, after which the check ends.
    const auto check = [this](const char* why) {
        for (int tick = 0; tick < 45;) {
            const int32_t quiet = field.quietFrames();
            const bool still = quiet == EventHandler::kQuietForever;
            for (int i = 0; i < (still ? 45 : quiet); ++i, ++tick) {
                field.frameTick();
                EXPECT_FALSE(world.isDirty()) << why << ", tick " << tick;
            }
            if (still)
                return;
            field.frameTick();
            EXPECT_TRUE(world.isDirty()) << why << ", tick " << tick++;
            world.idle();
        }
    };
    check("blinking");
    field.setSelection(0, 1);
    // idle after each change so the redraw the change causes is not counted as a tick's.
    world.idle();
    check("a selection has no caret");
    field.setSelection(1, 0);
    world.idle();
    check("blinking again");
    field.setEnabled(false);
    world.idle();
    check("disabled");
}

TEST_F(TextSpriteTest, KeyTable) {
    struct Case {
        const char* why;
        const char* text;
        int32_t caret, selection;
        uint8_t key;
        bool shift;
        const char* expectText;
        int32_t expectCaret, expectSelection;
    };
    // Keys: 0x08 backspace, 0x1C left, 0x1D right, 0x1E up, 0x0D return, 0x09 tab; only space
    // through tilde is inserted. A selection is (caret, length): shift-left from (2, 1) gives (1,
    // 2), and shift-right from (0, 1) gives (0, 2).
    const Case cases[] = {
        {"backspace at 0", "abc", 0, 0, 0x08, false, "abc", 0, 0},
        {"backspace deletes selection at 0", "abc", 0, 2, 0x08, false, "c", 0, 0},
        {"backspace deletes before caret", "abc", 2, 0, 0x08, false, "ac", 1, 0},
        {"left at 0", "abc", 0, 0, 0x1C, false, "abc", 0, 0},
        {"shift-left at 0 with selection", "abc", 0, 2, 0x1C, true, "abc", 0, 2},
        {"left collapses selection to its start", "abc", 1, 2, 0x1C, false, "abc", 1, 0},
        {"left at 0 collapses selection", "abc", 0, 2, 0x1C, false, "abc", 0, 0},
        {"shift-left grows from the left", "abc", 2, 1, 0x1C, true, "abc", 1, 2},
        {"left moves", "abc", 2, 0, 0x1C, false, "abc", 1, 0},
        {"right at end", "abc", 3, 0, 0x1D, false, "abc", 3, 0},
        {"shift-right at end", "abc", 3, 0, 0x1D, true, "abc", 3, 0},
        {"shift-right with selection to end", "abc", 1, 2, 0x1D, true, "abc", 1, 2},
        {"right collapses selection to its end", "abc", 0, 2, 0x1D, false, "abc", 2, 0},
        {"right at end collapses selection", "abc", 1, 2, 0x1D, false, "abc", 3, 0},
        {"shift-right grows from the right", "abc", 0, 1, 0x1D, true, "abc", 0, 2},
        {"right moves", "abc", 1, 0, 0x1D, false, "abc", 2, 0},
        {"printable inserts", "abc", 1, 0, 'x', false, "axbc", 2, 0},
        {"printable replaces selection", "hello", 1, 3, 'a', false, "hao", 2, 0},
        {"space and tilde are printable", "ab", 2, 0, '~', false, "ab~", 3, 0},
        {"return ignored", "abc", 1, 1, 0x0D, false, "abc", 1, 1},
        {"up ignored", "abc", 1, 0, 0x1E, false, "abc", 1, 0},
        {"tab ignored", "abc", 1, 0, 0x09, false, "abc", 1, 0},
        {"delete ignored", "abc", 1, 0, 0x7F, false, "abc", 1, 0},
        {"high character ignored", "abc", 1, 0, 0xE9, false, "abc", 1, 0},
    };
    make("", 80);
    for (const Case& c : cases) {
        // Each case sets the text and the selection afresh, so no case depends on the one before
        // it.
        field.setText(c.text);
        field.setSelection(c.caret, c.selection);
        field.keyTyped(c.key, c.shift, false, false);
        expectState(c.expectText, c.expectCaret, c.expectSelection, c.why);
    }

    // Control and alt change nothing; a disabled field ignores keys.
    field.setText("ab");
    // The caret ends at 3, so after setText the caret was at the end of "ab" and 'c' is appended.
    field.keyTyped('c', false, true, true);
    expectState("abc", 3, 0, "control and alt");
    field.setEnabled(false);
    field.keyTyped(0x08, false, false, false);
    expectState("abc", 3, 0, "disabled");
}

TEST_F(TextSpriteTest, TypingSequenceRedrawsTheText) {
    make("", 80);
    // d, o, g give "dog" with the caret at 3. Two lefts bring it to 1, backspace removes 'd' and
    // leaves "og" with the caret at 0, and 'f' makes "fog" with the caret at 1.
    for (int key : {int('d'), int('o'), int('g'), 0x1C, 0x1C, 0x08, int('f')})
        field.keyTyped(uint8_t(key), false, false, false);
    expectState("fog", 1, 0, "typed");
    // The new first glyph is on the stage: 'f' spans its box from column 1.
    const fixtures::GlyphBox f = glyphBox('f');
    const int32_t baseline = kY + field.textTop() + font.ascent();
    // Column kX + 1 is where the first glyph starts, so black at the top row of the 'f' box shows
    // the text was redrawn.
    EXPECT_EQ(stageAt(kX + 1, baseline - (fixtures::kGlyphBaseline - f.top)), 0u);
}

TEST_F(TextSpriteTest, MousePlacesCaretSelectsByDragAndWordByDoubleClick) {
    const std::string text = "big red dog";
    make(text.c_str(), 80);
    // at(i) is the stage column where glyph i starts.
    auto at = [&](size_t i) { return kX + glyphX(text, i); };
    const int32_t y = kY + 2;

    field.mouseDown(at(5), y);
    expectState(text.c_str(), 5, 0, "click");
    // Dragging extends from the anchor at 5: to 9 it selects 5 to 9, and to 2 it selects 2 to 5.
    field.mouseDrag(at(9), y);
    expectState(text.c_str(), 5, 4, "drag right");
    field.mouseDrag(at(2), y);
    expectState(text.c_str(), 2, 3, "drag left of the anchor");
    field.mouseDrag(at(6), y);
    field.mouseDrag(at(5), y); // back onto the anchor: the selection stays
    expectState(text.c_str(), 5, 1, "back on the anchor");
    field.mouseUp(at(5), y);
    EXPECT_FALSE(field.isDragging());
    EXPECT_EQ(field.x(), kX); // text fields are never dragged

    // The selection shows as a grey band; a click removes it.
    EXPECT_EQ(stageAt(kX + field.caretX(), kY + field.textTop()), 0xC0C0C0u);
    field.mouseDown(at(1), y);
    expectState(text.c_str(), 1, 0, "click clears");
    EXPECT_NE(stageAt(at(5) - 1, kY + field.textTop()), 0xC0C0C0u);

    field.mouseDown(at(6), y);
    field.mouseUp(at(6), y);
    // A double click on the 'r' of red selects that word, 4 to 7.
    field.doubleClick(at(6), y);
    expectState(text.c_str(), 4, 3, "double click on red");
    field.mouseDown(at(3), y); // on the space: the gap between two words
    field.doubleClick(at(3), y);
    expectState(text.c_str(), 0, 3, "double click on the space after big");

    // Outside the sprite or disabled: nothing.
    field.setSelection(0, 0);
    field.mouseDown(kX + 100, y);
    field.mouseDown(at(4), kY + 40);
    expectState(text.c_str(), 0, 0, "outside");
    field.setEnabled(false);
    field.mouseDown(at(4), y);
    field.doubleClick(at(4), y);
    expectState(text.c_str(), 0, 0, "disabled");
}
