#pragma once
// A sprite with a 32-bit image of its own that the program paints into.
//
// `createImage` makes the pixels (width x height, rows without padding, all white) and the entry
// showing them. The painting operations draw straight into those pixels and never redraw the
// stage themselves: the caller invalidates the sprite (or just the area it changed) once it has
// finished, and the change shows at the next render. Every painting operation does nothing while
// there is no image.
//
// Derived sprites (text, movies) keep their pixels here: `imageWorld` is the buffer to draw into,
// at a stable address from `createImage` until `disposeImage`.

#include "sprites/BaseSprite.h"

#include <cstdint>
#include <memory>

class ImageSet;

class ImageSprite : public BaseSprite {
  public:
    ImageSprite() = default;
    ~ImageSprite(); // disposes the entry, then the pixels

    // ---- The image
    // Fatal errors: "Failed to create sprite image world." (a negative size), "Failed to create
    // sprite image data." (the pixels cannot be had), and those of `createSprite`.
    void createImage(platform::SpriteWorld* world, int32_t width, int32_t height);
    void disposeImage();
    platform::Pixmap* imageWorld() { return pixels_.get(); }
    const platform::Pixmap* imageWorld() const { return pixels_.get(); }

    // ---- Painting (colours 0x00RRGGBB; rectangles clipped to the image; right and bottom
    // edges exclusive)
    // Used by erasing, and as the colour left out when glyphs are copied in. Belongs to the
    // image: without one it does nothing, and a new image starts with white.
    void setBackgroundColor(uint32_t color);
    uint32_t backgroundColor() const { return backgroundColor_; }
    void eraseAll();
    void eraseRect(int32_t x, int32_t y, int32_t w, int32_t h);
    void frameAll(uint32_t color);
    // The one-pixel outline just inside the rectangle.
    void frameRect(uint32_t color, int32_t x, int32_t y, int32_t w, int32_t h);
    void fillRect(uint32_t color, int32_t x, int32_t y, int32_t w, int32_t h);
    // The set's current image at (0, 0), its own size; its transparent pixels leave ours alone.
    void drawImageSet(const ImageSet& set);

  private:
    std::unique_ptr<platform::Pixmap> pixels_;
    uint32_t backgroundColor_ = 0xFFFFFF;
};
