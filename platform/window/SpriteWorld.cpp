/*
 * Composes the stage from a background and image sprites, redrawing only the areas marked dirty.
 * Each SpriteEntry setter marks its old and new stage area through SpriteWorld::invalidate, which
 * merges the marks into a few rectangles; idle then re-sorts the draw order if a layer or the set
 * of entries changed, and composeArea rebuilds each dirty rectangle from the background followed
 * by the entries, back to front. Entries are owned by the world; their pixels are not, so whoever
 * changes an image must call the entry's invalidate. hitTest uses the same front-to-back rule as
 * drawing.
 */
#include "platform/window/SpriteWorld.h"

#include <algorithm>
#include <cstring>

// Dirty areas are kept as a short list of rectangles. Overlapping or touching rectangles are
// merged as they arrive, and once the list grows past a handful the whole list collapses into
// its bounding rectangle: recomposing a little too much is cheaper than bookkeeping many
// fragments, and a frame rarely changes more than a few separate places.

namespace platform {
namespace {

// Once a ninth rectangle is added, the list becomes its single bounding rectangle.
constexpr size_t kMaxDirtyRects = 8;

bool touches(const Rect& a, const Rect& b) {
    // Uses <= so rectangles that only share an edge also merge: [0,10) and [10,20) give [0,20).
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// Draws the part of `image` (placed at x, y) that falls inside `area` of `target`.
void drawEntry(Pixmap& target, const Rect& area, const Pixmap& image, int32_t x, int32_t y,
               int32_t mode, uint32_t key) {
    // Clips to both the dirty area and the placed image, so the row pointers below never leave
    // either buffer.
    Rect r = area.intersected(image.bounds().translated(x, y));
    if (r.empty())
        return;
    const bool keyed = mode == kTransferKeyColour;
    const uint32_t keyRgb = rgbOf(key);
    for (int32_t ty = r.top; ty < r.bottom; ++ty) {
        const uint32_t* src = image.row(ty - y) + (r.left - x);
        uint32_t* dst = target.row(ty) + r.left;
        const int32_t n = r.width();
        for (int32_t i = 0; i < n; ++i) {
            const uint32_t p = src[i];
            if (isTransparent(p))
                continue;
            if (keyed && rgbOf(p) == keyRgb)
                continue;
            // A drawn pixel has kOpaque ORed in.
            dst[i] = p | kOpaque;
        }
    }
}

} // namespace

// ---- SpriteEntry

Rect SpriteEntry::bounds() const {
    if (!image_ || image_->empty())
        return {};
    return image_->bounds().translated(x_, y_);
}

void SpriteEntry::setImage(const Pixmap* image) {
    // The same pointer means its pixels changed, so the whole area is redrawn.
    if (image == image_)
        return invalidate();
    if (visible_)
        world_->invalidate(bounds());
    image_ = image;
    if (visible_)
        world_->invalidate(bounds());
}

void SpriteEntry::setPosition(int32_t x, int32_t y) {
    if (x == x_ && y == y_)
        return;
    if (visible_)
        world_->invalidate(bounds());
    x_ = x;
    y_ = y;
    if (visible_)
        world_->invalidate(bounds());
}

void SpriteEntry::setLayer(int32_t layer) {
    if (layer == layer_)
        return;
    layer_ = layer;
    // Only idle's sort uses the layer; the area stays the same and is marked once.
    world_->orderChanged_ = true;
    if (visible_)
        world_->invalidate(bounds());
}

void SpriteEntry::setVisible(bool visible) {
    if (visible == visible_)
        return;
    visible_ = visible;
    // Marked whether showing or hiding, since the same area changes both ways.
    world_->invalidate(bounds());
}

void SpriteEntry::setTransferMode(int32_t mode, uint32_t keyColour) {
    if (mode == mode_ && keyColour == key_)
        return;
    mode_ = mode;
    key_ = keyColour;
    if (visible_)
        world_->invalidate(bounds());
}

void SpriteEntry::invalidate() {
    if (visible_)
        world_->invalidate(bounds());
}

void SpriteEntry::invalidate(const Rect& imageArea) {
    // Translated to the stage and clipped to the image, so an area larger than the image marks
    // nothing beyond it.
    if (visible_)
        world_->invalidate(imageArea.translated(x_, y_).intersected(bounds()));
}

// ---- SpriteWorld

SpriteWorld::SpriteWorld(int32_t width, int32_t height)
    : background_(width, height, kOpaque), composed_(width, height, kOpaque) {
    // The first idle composes the whole stage.
    invalidate();
}

SpriteWorld::~SpriteWorld() = default;

SpriteEntry* SpriteWorld::newSprite(const Pixmap* image, int32_t x, int32_t y, int32_t layer,
                                    bool visible) {
    auto entry = std::unique_ptr<SpriteEntry>(new SpriteEntry(this));
    entry->image_ = image;
    entry->x_ = x;
    entry->y_ = y;
    entry->layer_ = layer;
    entry->visible_ = visible;
    // Increases with each new sprite, which gives newer sprites the front among equal layers.
    entry->order_ = nextOrder_++;
    SpriteEntry* raw = entry.get();
    entries_.push_back(std::move(entry));
    orderChanged_ = true;
    // The returned pointer stays valid until disposeSprite or the world's destruction.
    if (visible)
        invalidate(raw->bounds());
    return raw;
}

void SpriteWorld::disposeSprite(SpriteEntry* entry) {
    if (!entry)
        return;
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [entry](const auto& e) { return e.get() == entry; });
    if (it == entries_.end())
        return;
    // Marked before erasing, which destroys the entry whose bounds are needed.
    if (entry->visible_)
        invalidate(entry->bounds());
    entries_.erase(it);
    // drawOrder_ still holds the erased pointer; the rebuild in idle runs before any compose reads
    // it.
    orderChanged_ = true;
}

void SpriteWorld::invalidate() {
    dirty_.clear();
    dirty_.push_back(composed_.bounds());
}

void SpriteWorld::invalidate(const Rect& stageArea) {
    Rect r = stageArea.intersected(composed_.bounds());
    if (r.empty())
        return;
    // Absorb every rectangle the new one touches, repeating because the grown rectangle may
    // now touch others.
    bool merged = true;
    while (merged) {
        merged = false;
        for (size_t i = 0; i < dirty_.size(); ++i) {
            if (touches(dirty_[i], r)) {
                r = r.united(dirty_[i]);
                // Removes by swapping with the last element, then restarts the scan since the
                // indices changed. Example: with [0,10) and [20,30) dirty, a new [10,20) absorbs
                // the first to give [0,20), then the second to give [0,30).
                dirty_[i] = dirty_.back();
                dirty_.pop_back();
                merged = true;
                break;
            }
        }
    }
    dirty_.push_back(r);
    if (dirty_.size() > kMaxDirtyRects) {
        Rect all;
        for (const Rect& d : dirty_)
            all = all.united(d);
        dirty_.assign(1, all);
    }
}

Rect SpriteWorld::idle() {
    if (dirty_.empty())
        return {};
    if (orderChanged_) {
        // Back to front: the highest layer number first; among equal layers the older entry
        // first, so the newer one ends up in front.
        drawOrder_.clear();
        for (const auto& e : entries_)
            drawOrder_.push_back(e.get());
        std::stable_sort(drawOrder_.begin(), drawOrder_.end(),
                         [](const SpriteEntry* a, const SpriteEntry* b) {
                             if (a->layer_ != b->layer_)
                                 return a->layer_ > b->layer_;
                             return a->order_ < b->order_;
                         });
        orderChanged_ = false;
    }
    Rect changed;
    for (const Rect& area : dirty_) {
        composeArea(area);
        // The union covers the gaps between separate areas too: [0,10) and [50,60) report [0,60).
        changed = changed.united(area);
    }
    dirty_.clear();
    return changed;
}

void SpriteWorld::composeArea(const Rect& area) {
    const size_t rowBytes = size_t(area.width()) * sizeof(uint32_t);
    for (int32_t y = area.top; y < area.bottom; ++y)
        std::memcpy(composed_.row(y) + area.left, background_.row(y) + area.left, rowBytes);
    for (const SpriteEntry* e : drawOrder_) {
        if (!e->visible_ || !e->image_ || e->image_->empty())
            continue;
        drawEntry(composed_, area, *e->image_, e->x_, e->y_, e->mode_, e->key_);
    }
}

SpriteEntry* SpriteWorld::hitTest(int32_t x, int32_t y) const {
    SpriteEntry* best = nullptr;
    // Scans entries_ instead of drawOrder_, which can be out of date until the next idle.
    for (const auto& e : entries_) {
        if (!e->visible_ || !e->bounds().contains(x, y))
            continue;
        const uint32_t p = e->image_->pixel(x - e->x_, y - e->y_);
        if (isTransparent(p))
            continue;
        if (e->mode_ == kTransferKeyColour && rgbOf(p) == rgbOf(e->key_))
            continue;
        // Lowest layer first, then newest: the entry composeArea draws last at that pixel.
        if (!best || e->layer_ < best->layer_ ||
            (e->layer_ == best->layer_ && e->order_ > best->order_))
            best = e.get();
    }
    return best;
}

} // namespace platform
