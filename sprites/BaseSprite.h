#pragma once
// A sprite: one entry in the stage's sprite world, and the placement that survives the entry.
//
// Position, layer, visibility and transfer mode are stored in the sprite, whether or not it has
// an entry, and are applied to each new entry when it is made; so set-up code may place a sprite
// before or after giving it an image with the same result. Disposing the entry keeps them.
//
// Sprites react to the mouse only when their owner passes events on. The base behaviour is
// dragging: a press inside the sprite grabs it, a drag moves it, a release anywhere lets go.

#include "platform/pictures/Pixmap.h"
#include "shell/EventHandler.h"

#include <cstdint>

namespace platform {
class SpriteEntry;
class SpriteWorld;
} // namespace platform

class BaseSprite : public EventHandler {
  public:
    BaseSprite() = default;
    ~BaseSprite(); // disposes the entry
    BaseSprite(const BaseSprite&) = delete;
    BaseSprite& operator=(const BaseSprite&) = delete;

    // ---- The entry
    // Replaces any entry with one showing `image` (not owned: it must stay at that address until
    // the entry is disposed). Fatal "Failed to create sprite." without a world or an image.
    void createSprite(platform::SpriteWorld* world, const platform::Pixmap* image);
    void disposeSprite();
    bool hasSprite() const { return sprite_ != nullptr; }

    // ---- Placement (stored; applied to the entry when there is one)
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    int32_t x() const { return x_; }
    int32_t y() const { return y_; }
    int32_t layer() const { return layer_; }
    bool isVisible() const { return visible_; }
    int32_t transferMode() const { return transferMode_; }
    uint32_t keyColor() const { return keyColor_; }
    void setPosition(int32_t x, int32_t y);
    void setLayer(int32_t layer);
    void setTransferMode(int32_t mode, uint32_t keyColor); // key colour 0x00RRGGBB
    void setVisible(bool visible);

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }

    // ---- Pixels changed: redraw the entry at the next render (all of it, or an image area).
    void invalidate();
    void invalidate(const platform::Rect& imageArea);

    // Visible, enabled, with an entry, and (x, y) inside its rectangle (transparent pixels
    // count as inside).
    bool hitTest(int32_t x, int32_t y) const;
    bool isDragging() const { return dragging_; }

    // ---- Events: dragging
    void mouseDown(int32_t x, int32_t y) override;
    void mouseUp(int32_t x, int32_t y) override;
    void mouseDrag(int32_t x, int32_t y) override;

  protected:
    platform::SpriteEntry* entry() const { return sprite_; }

  private:
    platform::SpriteWorld* world_ = nullptr;
    platform::SpriteEntry* sprite_ = nullptr;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t x_ = 0;
    int32_t y_ = 0;
    int32_t layer_ = 0;
    int32_t transferMode_ = 0;
    uint32_t keyColor_ = 0;
    bool visible_ = true;
    bool enabled_ = true;
    bool dragging_ = false;
    int32_t dragDX_ = 0;
    int32_t dragDY_ = 0;
};
