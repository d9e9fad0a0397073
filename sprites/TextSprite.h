#pragma once
// One line of bitmap text, and a small editable text field when its owner passes it mouse and
// key events.
//
// The image is white and drawn in the key-colour mode with white left out, so only the glyphs,
// the grey selection band and the caret show on the stage. Glyph i starts at column
//   spacing + xOffset + sum over j < i of (width_j + spacing),
// and the caret before glyph i is the one-pixel gap column just left of it. The selection is
// [caret, caret + selLength).
//
// The caret blinks by frame ticks, 400 ms on and 400 ms off; each blink step touches only the
// caret column. Every editing operation and the blink do nothing while the sprite is disabled.
// A sprite that never gets events is a static label.

#include "foundation/String.h"
#include "sprites/ImageSprite.h"

#include <cstdint>

class CharacterSet;

class TextSprite : public ImageSprite {
  public:
    enum Alignment : int32_t { Left = -1, Centered = 0 };

    TextSprite() = default;

    // ---- The field
    // `font` is borrowed and must outlive the sprite. A width or height of 0 or less means as
    // wide as the text (plus a spacing each side) or as tall as the font.
    void create(platform::SpriteWorld* world, const CharacterSet* font, const char* text,
                int32_t width = 0, int32_t height = 0);
    void clear();

    // ---- Text and selection
    void setText(const char* text);
    void clearText();
    const String& text() const { return text_; }
    int32_t length() const { return text_.length(); }
    void setCentered();
    int32_t alignment() const { return alignment_; }
    // Start clamped to the text; a length running past the end stops at the end.
    void setSelection(int32_t start, int32_t length);
    int32_t caret() const { return caret_; }
    int32_t selectionLength() const { return selLength_; }
    int32_t caretX() const { return caretX_; }
    int32_t textTop() const { return textTop_; }

    void setEnabled(bool enabled);

    // The insertion index for an image column: a column on a glyph gives the index before it.
    int32_t indexAt(int32_t localX) const;

    // ---- Events
    void frameTick() override;
    void mouseDown(int32_t x, int32_t y) override;
    void mouseDrag(int32_t x, int32_t y) override;
    void doubleClick(int32_t x, int32_t y) override;
    void keyTyped(uint8_t c, bool shift, bool control, bool alt) override;
    // The ticks left before the caret's next change of look; all of them while disabled.
    int32_t quietFrames() const override;

  private:
    void layout(bool redraw);
    void showCaret(bool on);
    void hideCaret();
    platform::Rect caretColumn() const;

    const CharacterSet* font_ = nullptr;
    String text_;
    int32_t textTop_ = 0;
    int32_t alignment_ = Left;
    int32_t xOffset_ = 0;
    int32_t blinkCounter_ = 0;
    int32_t caret_ = 0;
    int32_t caretX_ = 0;
    int32_t selLength_ = 0;
    int32_t selEndX_ = 0;
    int32_t anchor_ = 0;
};
