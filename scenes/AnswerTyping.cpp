#include "scenes/AnswerTyping.h"

#include "foundation/String.h"
#include "media/CharacterSet.h"
#include "sprites/TextSprite.h"

bool answerFits(const TextSprite& field, const CharacterSet& font, uint8_t c) {
    if (c < 0x20 || (c > 0x7E && c < 0xA0))
        return true;
    String text = field.text();
    text.erase(field.caret(), field.selectionLength());
    text.insertChar(field.caret(), char(c));
    // A spacing before the first glyph, one after every glyph, and one more for the caret
    // column behind the last.
    return font.textWidth(text) + 3 * font.spacing() <= field.width();
}
