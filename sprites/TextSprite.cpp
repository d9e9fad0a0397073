/*
 * Keeps one line of text with a caret and a selection, and repaints them into the inherited image.
 * Every change of text, caret or selection ends in layout. layout recomputes caretX_, selEndX_ and
 * xOffset_ from the font and, when asked, erases and redraws everything. Blinking paints only the
 * caret column through showCaret. Mouse methods map columns to indices with indexAt, and the
 * anchor_ set by mouseDown is the fixed end for later drags and double clicks.
 */
#include "sprites/TextSprite.h"

#include "media/CharacterSet.h"
#include "platform/window/SpriteWorld.h"
#include "shell/Stage.h"

#include <algorithm>

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kSelection = 0xC0C0C0;
constexpr int32_t kCaretPhaseMs = 400;

constexpr uint8_t kBackspace = 0x08;
constexpr uint8_t kLeft = 0x1C;
constexpr uint8_t kRight = 0x1D;

} // namespace

void TextSprite::create(platform::SpriteWorld* world, const CharacterSet* font, const char* text,
                        int32_t width, int32_t height) {
    clear();
    font_ = font;
    text_.assign(text ? text : "");
    const int32_t fontHeight = font ? font->height() : 0;
    const int32_t spacing = font ? font->spacing() : 0;
    // With width 0, a text whose textWidth is 30 and a spacing of 2 give an image 34 wide.
    const int32_t w = width > 0 ? width : (font ? font->textWidth(text_) : 0) + 2 * spacing;
    const int32_t h = height > 0 ? height : fontHeight;
    createImage(world, w, h);
    setBackgroundColor(kWhite);
    setTransferMode(platform::kTransferKeyColour, kWhite);
    // Centres the font band vertically: a height of 20 with a 14-row font gives textTop 3.
    textTop_ = (h - fontHeight) / 2;
    caret_ = text_.length();
    selLength_ = 0;
    layout(true);
}

void TextSprite::clear() {
    disposeImage();
    text_.clear();
    caret_ = 0;
    selLength_ = 0;
    font_ = nullptr;
}

void TextSprite::setEnabled(bool enabled) {
    if (isEnabled() == enabled)
        return;
    BaseSprite::setEnabled(enabled);
    hideCaret();
}

void TextSprite::clearText() {
    text_.clear();
    hideCaret();
    caret_ = 0;
    selLength_ = 0;
    layout(true);
}

void TextSprite::setText(const char* text) {
    text_.assign(text ? text : "");
    hideCaret();
    caret_ = text_.length();
    selLength_ = 0;
    layout(true);
}

void TextSprite::setCentered() {
    alignment_ = Centered;
    layout(true);
}

void TextSprite::setSelection(int32_t start, int32_t length) {
    hideCaret();
    // For a 5-character text, start 7 and length 3 give caret 5 and length 0.
    caret_ = std::clamp(start, 0, text_.length());
    selLength_ = std::clamp(length, 0, text_.length() - caret_);
    layout(true);
}

void TextSprite::layout(bool redraw) {
    if (!font_)
        return;
    const int32_t spacing = font_->spacing();
    const int32_t length = text_.length();
    int32_t x = spacing;
    // Runs one step past the last glyph so that a caret or selection end at the end of the text
    // still gets a column. With spacing 1 and glyph widths 5 and 4, caret 1 gives caretX 6, the
    // gap before glyph 1 at column 7, and x ends at 13.
    for (int32_t i = 0; i <= length; ++i) {
        if (i == caret_)
            caretX_ = x - 1;
        if (i == caret_ + selLength_)
            selEndX_ = x - 1;
        if (i < length)
            x += font_->charWidth(text_.charAt(i));
        x += spacing;
    }
    const platform::Pixmap* image = imageWorld();
    // x now holds the whole run plus one spacing; centring on a 40-wide image gives xOffset (40 -
    // 13) / 2 = 13.
    xOffset_ = alignment_ == Centered && image ? (image->width() - x) / 2 : 0;
    caretX_ += xOffset_;
    selEndX_ += xOffset_;
    if (!redraw || !image)
        return;
    eraseAll();
    if (selLength_ > 0)
        fillRect(kSelection, caretX_, textTop_, selEndX_ - caretX_, font_->height());
    // The band of text rows is [textTop, textTop + font height): the baseline lies `ascent`
    // rows below its top.
    font_->drawText(*imageWorld(), spacing + xOffset_, textTop_ + font_->ascent(), text_.text(),
                    backgroundColor());
    invalidate();
}

int32_t TextSprite::indexAt(int32_t localX) const {
    if (!font_)
        return 0;
    // Uses the same widths as layout: with spacing 1 and widths 5 and 4, columns up to 5 give 0, 6
    // to 10 give 1, and 11 onward give 2. The gap column before a glyph already gives that glyph's
    // index.
    const int32_t p = localX - xOffset_;
    int32_t acc = font_->spacing();
    for (int32_t i = 0; i < text_.length(); ++i) {
        acc += font_->charWidth(text_.charAt(i));
        if (p < acc)
            return i;
        acc += font_->spacing();
    }
    return text_.length();
}

// ---- Caret

platform::Rect TextSprite::caretColumn() const {
    return {caretX_, textTop_, caretX_ + 1, textTop_ + (font_ ? font_->height() : 0)};
}

void TextSprite::showCaret(bool on) {
    if (!font_ || selLength_ > 0)
        return;
    const platform::Rect column = caretColumn();
    if (on)
        fillRect(kBlack, column.left, column.top, 1, column.height());
    else
        eraseRect(column.left, column.top, 1, column.height());
    invalidate(column);
}

void TextSprite::hideCaret() {
    showCaret(false);
    // Resetting the counter makes the next enabled frameTick show the caret at once, so the caret
    // reappears right after an edit.
    blinkCounter_ = 0;
}

void TextSprite::frameTick() {
    if (!isEnabled())
        return;
    const int32_t phase = gStage.msToFrames(kCaretPhaseMs);
    if (blinkCounter_ == 0)
        showCaret(true);
    else if (blinkCounter_ == phase)
        showCaret(false);
    blinkCounter_ = (blinkCounter_ + 1) % (2 * phase);
}

// The ticks that find the counter at 0 or at the phase change the caret's look; the ones in
// between only count. Without a font or with a selection the caret never shows.
int32_t TextSprite::quietFrames() const {
    if (!isEnabled() || !font_ || selLength_ > 0)
        return kQuietForever;
    const int32_t phase = gStage.msToFrames(kCaretPhaseMs);
    if (blinkCounter_ == 0 || blinkCounter_ == phase)
        return 0;
    // With phase 24, counter 10 has 14 ticks left to the hide, and counter 30 has 18 left to the
    // next show.
    return (blinkCounter_ < phase ? phase : 2 * phase) - blinkCounter_;
}

// ---- Mouse

void TextSprite::mouseDown(int32_t x, int32_t y) {
    if (!isEnabled() || !hitTest(x, y))
        return;
    hideCaret();
    anchor_ = indexAt(x - this->x());
    const bool hadSelection = selLength_ > 0;
    caret_ = anchor_;
    selLength_ = 0;
    // Redraws only when an old selection band must be erased; otherwise only the caret positions
    // change.
    layout(hadSelection);
}

void TextSprite::mouseDrag(int32_t x, int32_t y) {
    if (!isEnabled() || !hitTest(x, y))
        return;
    hideCaret();
    const int32_t i = indexAt(x - this->x());
    // The anchor stays fixed and the selection grows to either side of it; landing on the anchor
    // leaves the selection as it was.
    if (i < anchor_) {
        caret_ = i;
        selLength_ = anchor_ - i;
        layout(true);
    } else if (i > anchor_) {
        caret_ = anchor_;
        selLength_ = i - anchor_;
        layout(true);
    } else {
        layout(false);
    }
}

void TextSprite::doubleClick(int32_t x, int32_t y) {
    if (!isEnabled() || !hitTest(x, y))
        return;
    hideCaret();
    // Uses the anchor from the preceding mouseDown, not x: in "ab cd", anchor 4 walks back to 3
    // and selects "cd".
    caret_ = std::clamp(anchor_, 0, text_.length());
    selLength_ = 0;
    while (caret_ > 0 && text_.charAt(caret_ - 1) != ' ')
        --caret_;
    while (caret_ + selLength_ < text_.length() && text_.charAt(caret_ + selLength_) != ' ')
        ++selLength_;
    layout(selLength_ > 0);
}

// ---- Keys

void TextSprite::keyTyped(uint8_t c, bool shift, bool, bool) {
    if (!isEnabled())
        return;
    hideCaret();
    const int32_t length = text_.length();
    const bool selection = selLength_ > 0;
    bool redraw = false;
    if (c == kBackspace) {
        if (selection) {
            text_.erase(caret_, selLength_);
            selLength_ = 0;
            redraw = true;
        } else if (caret_ > 0) {
            --caret_;
            text_.erase(caret_, 1);
            redraw = true;
        }
    } else if (c == kLeft) {
        // With shift, caret 0 leaves nothing to extend; without shift, a selection still collapses
        // to its start.
        if (caret_ <= 0 && (!selection || shift)) {
            // nothing to move over
        } else if (shift) {
            --caret_;
            ++selLength_;
            redraw = true;
        } else if (selection) {
            selLength_ = 0;
            redraw = true;
        } else {
            // A plain caret move needs no redraw, but layout still updates caretX_.
            --caret_;
        }
    } else if (c == kRight) {
        // Shift moves the selection's end; without shift, the caret jumps to the end of the
        // selection.
        if (caret_ + selLength_ >= length && (!selection || shift)) {
            // nothing to move over
        } else if (shift) {
            ++selLength_;
            redraw = true;
        } else if (selection) {
            caret_ += selLength_;
            selLength_ = 0;
            redraw = true;
        } else {
            ++caret_;
        }
    } else if ((c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && font_ && font_->shows(char(c)))) {
        // Reached only for bytes 0x20 to 0x7E, or bytes from 0xA0 up that the font shows; a typed
        // byte replaces any selection.
        if (selection)
            text_.erase(caret_, selLength_);
        selLength_ = 0;
        text_.insertChar(caret_, char(c));
        ++caret_;
        redraw = true;
    }
    layout(redraw);
}
