#pragma once
// A white card that shows one spelling in the large font, centred, with chosen letters marked:
// a soft band behind each marked letter and a thick line under it, so the mark reads without
// telling colours apart. The card can also be shown covered (the word hidden under a flap) or
// blank. It is an image sprite of its own; the owner makes it with a layout box and drops it.

#include "sprites/ImageSprite.h"

#include <cstdint>
#include <string_view>
#include <vector>

class CharacterSet;

class SpellingCard {
  public:
    static constexpr uint32_t kMissedMark = 0xFFD27A;  // a letter to learn
    static constexpr uint32_t kWrongMark = 0xFFB3B3;   // a typed letter that differs
    static constexpr uint32_t kRightColour = 0xC8F0C0; // the whole word, typed right

    void make(int32_t width, int32_t height, int32_t x, int32_t y, int32_t layer);
    void drop();
    bool isMade() const { return sprite_.imageWorld() != nullptr; }

    // `marks` has one entry per byte of `text` (missing entries are unmarked).
    void show(const CharacterSet& font, std::string_view text, const std::vector<bool>& marks,
              uint32_t markColour);
    // The whole text on a band of `colour`.
    void showOn(const CharacterSet& font, std::string_view text, uint32_t colour);
    void cover();
    void blank();
    void setVisible(bool visible) { sprite_.setVisible(visible); }

    const ImageSprite& sprite() const { return sprite_; }
    // Where letter i was drawn (card columns), for tests: left edge and width.
    int32_t letterX(size_t i) const { return i < letterX_.size() ? letterX_[i] : -1; }
    int32_t letterWidth(size_t i) const { return i < letterW_.size() ? letterW_[i] : 0; }

  private:
    void draw(const CharacterSet& font, std::string_view text, const std::vector<bool>& marks,
              uint32_t markColour, uint32_t ground);

    ImageSprite sprite_;
    std::vector<int32_t> letterX_;
    std::vector<int32_t> letterW_;
};
