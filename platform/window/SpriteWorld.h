#pragma once
// The sprite world: our compositor over 32-bit pixel buffers (see Pixmap.h).
//
// The world owns a background layer and a composition layer of the stage's size. Entries point
// at pixels they do not own (an image sprite's buffer, an image set's decoded frame); the owner
// keeps those pixels alive and calls `invalidate` on the entry after changing them.
//
// Drawing is lazy. Property changes and invalidation only record dirty rectangles; `idle`
// recomposes just those areas (background first, then entries from the highest layer number to
// the lowest, so a lower layer number is in front) and reports the area that changed so that
// the window repaints only that. With nothing dirty, `idle` does no work at all.
//
// Transfer modes: 0 copies the image; 36 leaves out pixels whose colour equals the entry's key
// colour. Pixels with alpha 0 (GIF transparency) are never drawn in any mode.

#include "platform/pictures/Pixmap.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

constexpr int32_t kTransferCopy = 0;
constexpr int32_t kTransferKeyColour = 36;

class SpriteWorld;

class SpriteEntry {
  public:
    // ---- Properties (each marks the old and the new area dirty)
    void setImage(const Pixmap* image); // not owned; null draws nothing
    void setPosition(int32_t x, int32_t y);
    void setLayer(int32_t layer);
    void setVisible(bool visible);
    void setTransferMode(int32_t mode, uint32_t keyColour); // key colour 0x00RRGGBB

    const Pixmap* image() const { return image_; }
    int32_t x() const { return x_; }
    int32_t y() const { return y_; }
    int32_t layer() const { return layer_; }
    bool visible() const { return visible_; }
    int32_t transferMode() const { return mode_; }
    uint32_t keyColour() const { return key_; }
    // The stage rectangle the entry covers.
    Rect bounds() const;

    // ---- The pixels changed: the whole image, or an area of it (image coordinates).
    void invalidate();
    void invalidate(const Rect& imageArea);

  private:
    friend class SpriteWorld;
    explicit SpriteEntry(SpriteWorld* world) : world_(world) {}

    SpriteWorld* world_;
    const Pixmap* image_ = nullptr;
    int32_t x_ = 0;
    int32_t y_ = 0;
    int32_t layer_ = 0;
    bool visible_ = true;
    int32_t mode_ = kTransferCopy;
    uint32_t key_ = 0;
    uint64_t order_ = 0; // creation order: among equal layers, the newer entry is in front
};

class SpriteWorld {
  public:
    SpriteWorld(int32_t width, int32_t height);
    ~SpriteWorld();
    SpriteWorld(const SpriteWorld&) = delete;
    SpriteWorld& operator=(const SpriteWorld&) = delete;

    int32_t width() const { return composed_.width(); }
    int32_t height() const { return composed_.height(); }

    // ---- Background: draw into it, then invalidate.
    Pixmap& background() { return background_; }

    // ---- Entries (owned by the world until disposed)
    SpriteEntry* newSprite(const Pixmap* image, int32_t x, int32_t y, int32_t layer, bool visible);
    void disposeSprite(SpriteEntry* entry);
    size_t spriteCount() const { return entries_.size(); }

    // ---- Invalidation and composition
    void invalidate(); // everything
    void invalidate(const Rect& stageArea);
    bool isDirty() const { return !dirty_.empty(); }
    // The areas waiting for the next idle (merged; a few rectangles at most).
    const std::vector<Rect>& dirtyAreas() const { return dirty_; }
    // Recomposes the dirty areas; returns the union of what changed (empty: nothing to repaint).
    Rect idle();
    const Pixmap& composed() const { return composed_; }

    // The topmost visible entry with a drawn pixel at (x, y) (neither transparent nor left out
    // by the key colour), or null.
    SpriteEntry* hitTest(int32_t x, int32_t y) const;

  private:
    friend class SpriteEntry;
    void composeArea(const Rect& area);

    Pixmap background_;
    Pixmap composed_;
    std::vector<std::unique_ptr<SpriteEntry>> entries_;
    std::vector<Rect> dirty_;
    uint64_t nextOrder_ = 0;
    std::vector<const SpriteEntry*> drawOrder_; // back to front, rebuilt when orderChanged_
    bool orderChanged_ = true;
};

} // namespace platform
