#pragma once
// The record shapes of the scenes' constant layout tables. They are compiled-in data read in
// place; the text pointers point at constant strings.

#include <cstdint>

// A picture, button or movie: resource name (looked up in the folder given with the call),
// stage position of the top-left corner, and layer (lower is in front).
struct SpriteRecord {
    const char* name;
    int16_t x;
    int16_t y;
    int16_t layer;
};

// A blank image sprite, or a text sprite without initial text.
struct BoxRecord {
    int16_t width;
    int16_t height;
    int16_t x;
    int16_t y;
    int16_t layer;
};

// A text sprite with initial text. A width of 0 or less means as wide as the text needs; a
// height of 0 or less means the character set's height.
struct TextRecord {
    const char* text;
    int16_t width;
    int16_t height;
    int16_t x;
    int16_t y;
    int16_t layer;
};
