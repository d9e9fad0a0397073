#pragma once
// A bitmap font made from a picture file: image i is the glyph of character 32 + i, a Latin-1
// code (the default sets cover 32 to 255; codes 127 to 160 have empty images).
//
// Loading measures every image once: the topmost drawn row of image 0 (the space, which holds
// only a marker) is the baseline; each glyph's box is where its pixels differ from the picture's
// background colour; ascent and descent are what the tallest and deepest glyphs need around the
// baseline. The space is one pixel wider than "i". Then all glyphs are copied side by side into
// one strip, so drawing a character is a single rectangle copy and the picture file itself is
// released.
//
// Drawing leaves out strip pixels equal to the target's background colour (white for text
// sprites), so glyphs never wipe what lies between their strokes; glyphs should avoid pure
// white.

#include "media/ImageSet.h"
#include "platform/pictures/Pixmap.h"

#include <cstdint>
#include <vector>

class FileSpec;
class String;

class CharacterSet {
  public:
    CharacterSet() = default;
    virtual ~CharacterSet() = default;
    CharacterSet(const CharacterSet&) = delete;
    CharacterSet& operator=(const CharacterSet&) = delete;

    // ---- Loading. Fatal: "Unknown graphics format for file: %s." (unreadable picture),
    // "Failed to create buffer gworld." (the strip cannot be had). Without `buildStrip` the
    // picture is kept, measured, and nothing is drawn.
    virtual void load(const FileSpec& file, bool buildStrip);
    virtual void clear();
    void loadData(const char* name, std::vector<uint8_t> bytes, bool buildStrip);

    // ---- Measures
    int32_t height() const { return ascent_ + descent_; }
    int32_t ascent() const { return ascent_; }
    int32_t descent() const { return descent_; }
    int32_t spacing() const { return spacing_; }
    int32_t baseline() const { return baseline_; }
    int32_t count() const { return count_; }
    // 0 for a character outside the set or without a glyph.
    int32_t charWidth(char c) const;
    // Whether the character can be seen: the space, or a glyph with pixels.
    bool shows(char c) const;
    // Widths plus one spacing between neighbours; 0 for empty text.
    int32_t textWidth(const char* text) const;
    int32_t textWidth(const String& text) const;

    // ---- Drawing. y is the baseline row in the target; `background` (0x00RRGGBB) is the
    // target's background colour, which is not copied.
    void drawText(platform::Pixmap& world, int32_t x, int32_t y, const char* text,
                  uint32_t background = 0xFFFFFF) const;
    // The space and characters outside the set draw nothing.
    void drawGlyph(platform::Pixmap& world, int32_t x, int32_t y, char c,
                   uint32_t background = 0xFFFFFF) const;

    const platform::Pixmap& strip() const { return strip_; }
    int32_t glyphOffset(char c) const;

  private:
    void prepare(bool buildStrip);
    void measure();
    void buildStrip();
    int32_t indexOf(char c) const; // -1 outside the set

    ImageSet glyphs_;
    platform::Pixmap strip_;
    int32_t count_ = 0;
    int32_t baseline_ = 0;
    int32_t ascent_ = 0;
    int32_t descent_ = 0;
    int32_t spacing_ = 0;
    std::vector<int32_t> offsets_;
    std::vector<int32_t> widths_;
};
