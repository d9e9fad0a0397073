/*
 * Draws each of the card's states into the card's own image sprite. make creates the sprite and
 * blanks it, and cover and both show calls start from blank, so every state is redrawn on an empty
 * framed card with the letter positions recorded afresh. show and showOn both go through draw: it
 * centres the text, records each letter's left edge and width, paints a band and underline under
 * each marked letter, then lays the glyphs over them.
 */
#include "scenes/SpellingCard.h"

#include "framework/BaseScene.h"
#include "media/CharacterSet.h"

namespace {
constexpr uint32_t kFrame = 0x4D96FF;
constexpr uint32_t kFlap = 0x8EC5FF;
constexpr uint32_t kUnderline = 0xC0392B;
} // namespace

void SpellingCard::make(int32_t width, int32_t height, int32_t x, int32_t y, int32_t layer) {
    BaseScene::makeImageSprite(sprite_, width, height, x, y, layer);
    blank();
}

void SpellingCard::drop() {
    // Clearing the positions as well means letterX and letterWidth report no letters once the
    // image is gone.
    sprite_.disposeImage();
    letterX_.clear();
    letterW_.clear();
}

void SpellingCard::blank() {
    // After blank or cover, letterX answers -1 for every index until the next draw.
    letterX_.clear();
    letterW_.clear();
    sprite_.eraseAll();
    sprite_.frameAll(kFrame);
    sprite_.invalidate();
}

void SpellingCard::cover() {
    blank();
    const int32_t w = sprite_.width(), h = sprite_.height();
    // The flap is inset 6 pixels from each edge; the stitches below are centred at quarter widths,
    // so a 200-wide card gets them at 50, 100 and 150.
    sprite_.fillRect(kFlap, 6, 6, w - 12, h - 12);
    // Three stitches across the flap: the word is there, only hidden.
    for (int32_t i = 1; i <= 3; ++i)
        sprite_.fillRect(0xFFFFFF, w * i / 4 - 6, h / 2 - 3, 12, 6);
    sprite_.invalidate();
}

void SpellingCard::show(const CharacterSet& font, std::string_view text,
                        const std::vector<bool>& marks, uint32_t markColour) {
    draw(font, text, marks, markColour, 0xFFFFFF);
}

void SpellingCard::showOn(const CharacterSet& font, std::string_view text, uint32_t colour) {
    draw(font, text, {}, 0xFFFFFF, colour);
}

void SpellingCard::draw(const CharacterSet& font, std::string_view text,
                        const std::vector<bool>& marks, uint32_t markColour, uint32_t ground) {
    blank();
    const int32_t w = sprite_.width(), h = sprite_.height();
    // show passes white, so only the marks colour its card; any other ground fills a band inset 4
    // pixels, inside the frame.
    if (ground != 0xFFFFFF)
        sprite_.fillRect(ground, 4, 4, w - 8, h - 8);
    const std::string line(text);
    // Example: a 200-wide card and text 120 wide start at column 40.
    int32_t x = (w - font.textWidth(line.c_str())) / 2;
    const int32_t top = (h - font.height()) / 2;
    const int32_t baseline = top + font.ascent();
    for (size_t i = 0; i < line.size(); ++i) {
        const int32_t glyph = font.charWidth(line[i]);
        letterX_.push_back(x);
        letterW_.push_back(glyph);
        if (i < marks.size() && marks[i]) {
            // The band reaches 2 pixels past the letter box on every side; the underline starts 1
            // pixel below it and is 3 pixels thick.
            sprite_.fillRect(markColour, x - 2, top - 2, glyph + 4, font.height() + 4);
            sprite_.fillRect(kUnderline, x - 1, top + font.height() + 1, glyph + 2, 3);
        }
        x += glyph + font.spacing();
    }
    // Glyphs go over the bands: the font's white is left out, so a band shows between strokes.
    for (size_t i = 0; i < line.size(); ++i)
        font.drawGlyph(*sprite_.imageWorld(), letterX_[i], baseline, line[i], 0xFFFFFF);
    sprite_.invalidate();
}
