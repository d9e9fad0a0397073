// Character sets: measuring the glyph images, the glyph strip, widths and drawing.

#include "media/CharacterSet.h"

#include "foundation/ErrorDescriptor.h"
#include "foundation/FileSpec.h"
#include "support/PictureFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using fixtures::glyphBox;
using fixtures::kGlyphBaseline;
using platform::Pixmap;

namespace {

// Opaque red background, so untouched pixels can be told apart from black ink and from the glyph
// cells' white.
constexpr uint32_t kRed = 0xFF0000;

// The fixture glyphs at least 3 wide and 3 tall leave one pixel uninked at column 1, one row below
// the top. The strip and drawing checks expect that pixel to stay clear.
bool hasHole(const fixtures::GlyphBox& b) {
    return b.width >= 3 && b.bottom - b.top >= 3;
}

class CharacterSetTest : public ::testing::Test {
  protected:
    // Passing true builds the glyph strip. The edge test shows that with false the widths are
    // measured but nothing is drawn.
    void SetUp() override { font.loadData("Arial 18", fixtures::characterSet().encode(), true); }
    CharacterSet font;
};

} // namespace

TEST_F(CharacterSetTest, MeasuresBaselineAscentDescentAndWidths) {
    // 95 glyphs cover characters 32 (space) through 126.
    EXPECT_EQ(font.count(), 95);
    EXPECT_EQ(font.baseline(), kGlyphBaseline);
    EXPECT_EQ(font.ascent(), kGlyphBaseline - 1); // the tallest glyphs start at row 1
    EXPECT_EQ(font.descent(), 3);                 // descenders end at row 9
    EXPECT_EQ(font.height(), 9);
    EXPECT_EQ(font.spacing(), 1);
    for (int c = 33; c <= 126; ++c)
        EXPECT_EQ(font.charWidth(char(c)), glyphBox(c).width) << char(c);
    // The space is one column wider than 'i'. In the 10-glyph set below, which has no 'i', this
    // gives 0 + 1 = 1.
    EXPECT_EQ(font.charWidth(' '), font.charWidth('i') + 1);
    // Codes below 32, 127 and above, and chars that are negative when signed, have no width.
    for (char outside : {char(31), char(0), char(200), char(127)})
        EXPECT_EQ(font.charWidth(outside), 0) << int(outside);
}

TEST_F(CharacterSetTest, TextWidthAddsOneSpacingBetweenCharacters) {
    const int a = glyphBox('a').width, b = glyphBox('b').width;
    struct Case {
        const char* text;
        int32_t width;
    };
    const Case cases[] = {
        {"", 0},
        {"a", a},
        {"ab", a + b + 1},
        {"a b", a + 1 + font.charWidth(' ') + 1 + b},
        {"a\xC8"
         "b",
         a + b + 2}, // outside the set: no width, still a spacing
    };
    for (const Case& c : cases)
        EXPECT_EQ(font.textWidth(c.text), c.width) << c.text;
}

TEST_F(CharacterSetTest, StripHoldsEveryGlyphSideBySideOnTheSameRows) {
    const Pixmap& strip = font.strip();
    int32_t total = 0;
    for (int c = 33; c <= 126; ++c)
        total += glyphBox(c).width;
    ASSERT_EQ(strip.width(), total);
    ASSERT_EQ(strip.height(), fixtures::kGlyphCellHeight);
    for (int c = 33; c <= 126; ++c) {
        const fixtures::GlyphBox b = glyphBox(c);
        // The column where this glyph starts in the strip. Ink is black (0) and the rest of its
        // cell is white.
        const int32_t at = font.glyphOffset(char(c));
        for (int y = 0; y < strip.height(); ++y)
            for (int x = 0; x < b.width; ++x) {
                bool inked = y >= b.top && y < b.bottom;
                if (hasHole(b) && y == b.top + 1 && x == 1)
                    inked = false;
                ASSERT_EQ(platform::rgbOf(strip.pixel(at + x, y)), inked ? 0u : 0xFFFFFFu)
                    << char(c) << " " << x << "," << y;
            }
    }
}

TEST_F(CharacterSetTest, DrawTextPutsTheBaselineOnYAndLeavesWhiteOut) {
    Pixmap world(40, 20, 0xFF000000u | kRed);
    const int32_t y = 12;
    font.drawText(world, 2, y, "d j"); // 'd' is a tallest glyph, 'j' a descender
    auto isInk = [&](int32_t x, int32_t row) { return platform::rgbOf(world.pixel(x, row)) == 0; };

    const fixtures::GlyphBox d = glyphBox('d'), j = glyphBox('j');
    ASSERT_EQ(d.top, 1);
    for (int row = d.top; row < d.bottom; ++row)
        for (int x = 0; x < d.width; ++x) {
            const bool hole = hasHole(d) && row == d.top + 1 && x == 1;
            // Glyph row r lands at y - baseline + r, so the glyph's baseline row sits on y. The
            // hole pixel stays red because white is not copied.
            EXPECT_EQ(isInk(2 + x, y - kGlyphBaseline + row), !hole) << x << "," << row;
        }
    // Nothing above the tallest glyph's top row, nothing below the deepest glyph.
    EXPECT_FALSE(isInk(2, y - kGlyphBaseline + d.top - 1));
    // The start of 'j' is 2 + d's width + 1 spacing + the space's width + 1 spacing.
    const int32_t jx = 2 + d.width + 1 + font.charWidth(' ') + 1;
    EXPECT_TRUE(isInk(jx, y - kGlyphBaseline + j.bottom - 1));
    EXPECT_FALSE(isInk(jx, y - kGlyphBaseline + j.bottom));
    // The spacing after 'd' and the whole space stay as they were.
    for (int32_t x = 2 + d.width; x < jx; ++x)
        for (int32_t row = 0; row < 20; ++row)
            ASSERT_FALSE(isInk(x, row)) << x << "," << row;

    // Clipped at every edge without harm.
    font.drawText(world, -3, 1, "dgjMW");
    font.drawText(world, 38, 19, "dgjMW");
}

TEST(CharacterSetEdgeTest, ShortSetsEmptyTextAndUnreadableFiles) {
    CharacterSet font;
    // characterSet(10) holds only the first ten glyphs, which do not reach 'i'.
    font.loadData("Tiny", fixtures::characterSet(10).encode(), true); // no "i"
    EXPECT_EQ(font.count(), 10);
    EXPECT_EQ(font.charWidth(' '), 1);
    EXPECT_EQ(font.charWidth('i'), 0);
    Pixmap world(4, 4);
    // 'i' has no glyph here and is skipped. A null text is accepted.
    font.drawText(world, 0, 3, "i*");
    font.drawText(world, 0, 3, nullptr);

    // Measured without a strip: widths known, nothing drawn.
    CharacterSet measured;
    measured.loadData("Arial 24", fixtures::characterSet().encode(), false);
    EXPECT_EQ(measured.charWidth('W'), glyphBox('W').width);
    Pixmap blank(10, 10);
    measured.drawText(blank, 0, 8, "W");
    // Without a strip the pixel where W would be inked stays white.
    EXPECT_EQ(blank.pixel(glyphBox('W').left, 5), platform::kWhite);

    // clear drops the widths and metrics back to zero.
    measured.clear();
    EXPECT_EQ(measured.count(), 0);
    EXPECT_EQ(measured.height(), 0);
    EXPECT_EQ(measured.charWidth('W'), 0);

    fixtures::TempFile file("Broken.bmp", {'B', 'M', 1, 2, 3});
    FileSpec pictureFile;
    pictureFile.setFromPath(file.path().c_str());
    try {
        font.load(pictureFile, true);
        FAIL() << "loaded";
    } catch (ErrorDescriptor* e) {
        std::unique_ptr<ErrorDescriptor> owned(e);
        EXPECT_STREQ(e->message(), "Unknown graphics format for file: Broken.bmp.");
    }
    // The failed load leaves the font empty, not holding its earlier ten glyphs.
    EXPECT_EQ(font.count(), 0);

    fixtures::TempFile good("Arial 18.gif", fixtures::characterSet().encode());
    pictureFile.setFromPath(good.path().c_str());
    // The same CharacterSet loads normally after the failure.
    font.load(pictureFile, true);
    EXPECT_EQ(font.height(), 9);
}
