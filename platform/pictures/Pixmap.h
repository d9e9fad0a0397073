/*
 * Rect is a half-open integer box; Pixmap keeps its pixels row after row in one vector and clips
 * single-pixel access and area fills to its own bounds.
 */
#pragma once
// Pixels shared by the compositor, pictures, text and movies: 32 bits per pixel, 0xAARRGGBB in
// native byte order (the layout of a Qt ARGB32 image), rows without padding. Alpha 0 marks a
// transparent pixel (GIF transparency) that the compositor never draws; everything else is
// opaque.

#include <algorithm>
#include <cstdint>
#include <vector>

namespace platform {

struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;  // exclusive
    int32_t bottom = 0; // exclusive

    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
    bool empty() const { return right <= left || bottom <= top; }
    bool contains(int32_t x, int32_t y) const {
        return x >= left && x < right && y >= top && y < bottom;
    }
    // Overlap of two boxes, or a zeroed Rect when none: {0,0,10,10} with {5,5,20,20} gives
    // {5,5,10,10}, while {0,0,5,5} with {6,0,9,5} gives {6,0,5,5}, which is empty and becomes {}.
    Rect intersected(const Rect& o) const {
        Rect r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
               std::min(bottom, o.bottom)};
        return r.empty() ? Rect{} : r;
    }
    // An empty side is ignored rather than merged, so starting from Rect{} does not pull the union
    // out to the origin.
    Rect united(const Rect& o) const {
        if (empty())
            return o;
        if (o.empty())
            return *this;
        return {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right),
                std::max(bottom, o.bottom)};
    }
    Rect translated(int32_t dx, int32_t dy) const {
        return {left + dx, top + dy, right + dx, bottom + dy};
    }
    bool operator==(const Rect&) const = default;
};

constexpr uint32_t kOpaque = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
// Drops the alpha byte, leaving 0x00RRGGBB.
inline uint32_t rgbOf(uint32_t pixel) {
    return pixel & 0x00FFFFFFu;
}
// Only alpha 0 counts; any other alpha is treated as opaque.
inline bool isTransparent(uint32_t pixel) {
    return (pixel >> 24) == 0;
}

class Pixmap {
  public:
    Pixmap() = default;
    // Negative sizes clamp to 0 and give an empty pixmap; the pixel count is multiplied in size_t
    // so large sizes do not overflow int.
    Pixmap(int32_t width, int32_t height, uint32_t fill = kWhite)
        : width_(std::max(width, 0)), height_(std::max(height, 0)),
          pixels_(size_t(width_) * size_t(height_), fill) {}

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    // True when either dimension is 0, since the vector then holds no pixels.
    bool empty() const { return pixels_.empty(); }
    Rect bounds() const { return {0, 0, width_, height_}; }

    uint32_t* data() { return pixels_.data(); }
    const uint32_t* data() const { return pixels_.data(); }
    // No bounds check: y must lie in 0..height-1, unlike pixel and setPixel.
    uint32_t* row(int32_t y) { return pixels_.data() + size_t(y) * size_t(width_); }
    const uint32_t* row(int32_t y) const { return pixels_.data() + size_t(y) * size_t(width_); }

    // Out-of-range reads give 0 (transparent); out-of-range writes are ignored.
    uint32_t pixel(int32_t x, int32_t y) const { return bounds().contains(x, y) ? row(y)[x] : 0; }
    void setPixel(int32_t x, int32_t y, uint32_t value) {
        if (bounds().contains(x, y))
            row(y)[x] = value;
    }
    // Only the part of area inside the image is filled; an area wholly outside changes nothing.
    void fill(const Rect& area, uint32_t value) {
        Rect r = area.intersected(bounds());
        for (int32_t y = r.top; y < r.bottom; ++y)
            std::fill(row(y) + r.left, row(y) + r.right, value);
    }
    void fill(uint32_t value) { std::fill(pixels_.begin(), pixels_.end(), value); }

  private:
    int32_t width_ = 0;
    int32_t height_ = 0;
    std::vector<uint32_t> pixels_;
};

} // namespace platform
