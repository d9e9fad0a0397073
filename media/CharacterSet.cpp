#include "media/CharacterSet.h"

#include "foundation/ErrorDescriptor.h"
#include "foundation/String.h"
#include "platform/pictures/PictureDecoder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

namespace {

constexpr int32_t kLetterI = 'i' - 32;

// A glyph pixel is one the decoder drew in a colour other than the picture's background.
bool isGlyphPixel(uint32_t pixel, uint32_t background) {
    return !platform::isTransparent(pixel) && platform::rgbOf(pixel) != background;
}

} // namespace

void CharacterSet::load(const FileSpec& file, bool buildStrip) {
    clear();
    glyphs_.load(file);
    prepare(buildStrip);
}

void CharacterSet::loadData(const char* name, std::vector<uint8_t> bytes, bool buildStrip) {
    clear();
    glyphs_.loadData(name, std::move(bytes));
    prepare(buildStrip);
}

void CharacterSet::prepare(bool buildStrip) {
    count_ = glyphs_.count();
    offsets_.assign(size_t(count_), 0);
    widths_.assign(size_t(count_), 0);
    measure();
    if (buildStrip) {
        try {
            this->buildStrip();
        } catch (...) {
            clear(); // no half-built font stays usable
            throw;
        }
        glyphs_.clear();
    }
}

void CharacterSet::clear() {
    offsets_.clear();
    widths_.clear();
    count_ = baseline_ = ascent_ = descent_ = spacing_ = 0;
    strip_ = platform::Pixmap();
    glyphs_.clear();
}

void CharacterSet::measure() {
    const uint32_t background = glyphs_.backgroundColor();
    baseline_ = glyphs_.height();
    ascent_ = 0;
    descent_ = -baseline_;
    for (int32_t i = 0; i < count_; ++i) {
        glyphs_.select(i);
        const platform::Pixmap& image = glyphs_.image();
        int32_t left = image.width(), top = image.height(), right = -1, bottom = -1;
        for (int32_t y = 0; y < image.height(); ++y) {
            const uint32_t* row = image.row(y);
            for (int32_t x = 0; x < image.width(); ++x) {
                if (!isGlyphPixel(row[x], background))
                    continue;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
        if (right < 0) {
            left = right = top = bottom = 0; // no glyph pixel at all
        } else {
            right += 1;
            bottom += 1;
        }
        if (i == 0) {
            baseline_ = top;
        } else {
            ascent_ = std::max(ascent_, baseline_ - top);
            descent_ = std::max(descent_, bottom - baseline_);
        }
        offsets_[size_t(i)] = left;
        widths_[size_t(i)] = right - left;
    }
    spacing_ = 1;
    if (count_ > 0) {
        offsets_[0] = 0;
        // The space is one pixel wider than "i"; a set too short to hold "i" gets 1.
        widths_[0] = (count_ > kLetterI ? widths_[size_t(kLetterI)] : 0) + 1;
    }
}

void CharacterSet::buildStrip() {
    int64_t stripWidth = 0;
    for (int32_t i = 1; i < count_; ++i)
        stripWidth += widths_[size_t(i)];
    const int32_t stripHeight = glyphs_.height();
    if (stripWidth * stripHeight > platform::kMaxPicturePixels)
        throw new ErrorDescriptor(ENOMEM, "Failed to create buffer gworld.");
    try {
        strip_ = platform::Pixmap(int32_t(stripWidth), stripHeight, platform::kWhite);
    } catch (const std::bad_alloc&) {
        throw new ErrorDescriptor(ENOMEM, "Failed to create buffer gworld.");
    }

    // Only each glyph's own columns, and only its drawn glyph pixels, land in the strip: a
    // glyph image drawn whole (opaque background and all) would wipe its neighbours.
    const uint32_t background = glyphs_.backgroundColor();
    int32_t stripX = 0;
    for (int32_t i = 1; i < count_; ++i) {
        glyphs_.select(i);
        const platform::Pixmap& image = glyphs_.image();
        const int32_t left = offsets_[size_t(i)];
        const int32_t width = widths_[size_t(i)];
        for (int32_t y = 0; y < std::min(image.height(), stripHeight); ++y) {
            const uint32_t* source = image.row(y);
            uint32_t* target = strip_.row(y) + stripX;
            for (int32_t x = 0; x < width && left + x < image.width(); ++x)
                if (isGlyphPixel(source[left + x], background))
                    target[x] = source[left + x];
        }
        offsets_[size_t(i)] = stripX;
        stripX += width;
    }
}

int32_t CharacterSet::indexOf(char c) const {
    // Latin-1: a set of 224 images reaches code 255.
    const int32_t i = int32_t(static_cast<uint8_t>(c)) - 32;
    return i >= 0 && i < count_ ? i : -1;
}

int32_t CharacterSet::charWidth(char c) const {
    const int32_t i = indexOf(c);
    return i < 0 ? 0 : widths_[size_t(i)];
}

bool CharacterSet::shows(char c) const {
    return c == ' ' || charWidth(c) > 0;
}

int32_t CharacterSet::glyphOffset(char c) const {
    const int32_t i = indexOf(c);
    return i < 0 ? 0 : offsets_[size_t(i)];
}

int32_t CharacterSet::textWidth(const char* text) const {
    if (!text || !*text)
        return 0;
    int32_t width = 0;
    int32_t n = 0;
    for (const char* p = text; *p; ++p, ++n)
        width += charWidth(*p);
    return width + (n - 1) * spacing_;
}

int32_t CharacterSet::textWidth(const String& text) const {
    return textWidth(text.text());
}

void CharacterSet::drawText(platform::Pixmap& world, int32_t x, int32_t y, const char* text,
                            uint32_t background) const {
    if (!text)
        return;
    for (const char* p = text; *p; ++p) {
        drawGlyph(world, x, y, *p, background);
        x += charWidth(*p) + spacing_;
    }
}

// The glyph's rows are the band from `ascent` rows above the baseline row to `descent` rows
// below it, baseline row included at the top of the descent: [baseline - ascent,
// baseline + descent). That is exactly the rows measuring found inked, so the tallest glyph
// keeps its top row.
void CharacterSet::drawGlyph(platform::Pixmap& world, int32_t x, int32_t y, char c,
                             uint32_t background) const {
    const int32_t i = indexOf(c);
    if (i <= 0 || strip_.empty())
        return;
    const int32_t width = widths_[size_t(i)];
    const int32_t sourceX = offsets_[size_t(i)];
    const int32_t dy = y - baseline_;
    platform::Rect source{sourceX, baseline_ - ascent_, sourceX + width, baseline_ + descent_};
    source = source.intersected(strip_.bounds());
    platform::Rect target = source.translated(x - sourceX, dy).intersected(world.bounds());
    const uint32_t key = background & 0xFFFFFFu;
    for (int32_t ty = target.top; ty < target.bottom; ++ty) {
        const uint32_t* from = strip_.row(ty - dy) + (target.left - x + sourceX);
        uint32_t* to = world.row(ty) + target.left;
        for (int32_t n = 0; n < target.width(); ++n)
            if (platform::rgbOf(from[n]) != key)
                to[n] = from[n];
    }
}
