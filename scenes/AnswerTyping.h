#pragma once
// Typing into a one-line answer field: whether a key still fits the field's width.

#include <cstdint>

class CharacterSet;
class TextSprite;

// Whether the field still holds its text, within its own width, once `c` is typed: a printable
// character (ASCII, or a Latin-1 letter or sign, as a teacher's list in another language needs)
// replaces the selection and goes in at the caret. Other keys never widen the text.
bool answerFits(const TextSprite& field, const CharacterSet& font, uint8_t c);
