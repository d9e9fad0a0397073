/*
 * Keeps a sprite's placement in its own fields and copies each change onto its sprite-world entry
 * when one exists. createSprite replays all the stored settings onto a fresh entry, and
 * disposeSprite drops the entry but keeps the settings. The mouse handlers drag the sprite by a
 * grab offset recorded at mouseDown.
 */
#include "sprites/BaseSprite.h"

#include "foundation/ErrorDescriptor.h"
#include "platform/window/SpriteWorld.h"

#include <cerrno>

BaseSprite::~BaseSprite() {
    disposeSprite();
}

void BaseSprite::createSprite(platform::SpriteWorld* world, const platform::Pixmap* image) {
    disposeSprite();
    if (!world || !image)
        throw new ErrorDescriptor(EINVAL, "Failed to create sprite.");
    world_ = world;
    // Whatever the entry is made with, the lines below overwrite its visibility, transfer mode,
    // position and layer with the stored values.
    sprite_ = world->newSprite(image, 0, 0, 0, true);
    width_ = image->width();
    height_ = image->height();
    sprite_->setVisible(visible_);
    sprite_->setTransferMode(transferMode_, keyColor_);
    sprite_->setPosition(x_, y_);
    sprite_->setLayer(layer_);
}

void BaseSprite::disposeSprite() {
    // world_ is set whenever sprite_ is, so the entry goes back to the world that made it.
    if (sprite_)
        world_->disposeSprite(sprite_);
    sprite_ = nullptr;
    world_ = nullptr;
    width_ = height_ = 0;
}

void BaseSprite::setPosition(int32_t x, int32_t y) {
    x_ = x;
    y_ = y;
    if (sprite_)
        sprite_->setPosition(x, y);
}

void BaseSprite::setLayer(int32_t layer) {
    layer_ = layer;
    if (sprite_)
        sprite_->setLayer(layer);
}

void BaseSprite::setTransferMode(int32_t mode, uint32_t keyColor) {
    transferMode_ = mode;
    keyColor_ = keyColor;
    if (sprite_)
        sprite_->setTransferMode(mode, keyColor);
}

void BaseSprite::setVisible(bool visible) {
    if (visible_ == visible)
        return;
    visible_ = visible;
    if (sprite_)
        sprite_->setVisible(visible);
}

void BaseSprite::invalidate() {
    if (sprite_)
        sprite_->invalidate();
}

void BaseSprite::invalidate(const platform::Rect& imageArea) {
    if (sprite_)
        sprite_->invalidate(imageArea);
}

bool BaseSprite::hitTest(int32_t x, int32_t y) const {
    if (!visible_ || !enabled_ || !sprite_)
        return false;
    return platform::Rect{x_, y_, x_ + width_, y_ + height_}.contains(x, y);
}

void BaseSprite::mouseDown(int32_t x, int32_t y) {
    if (!hitTest(x, y))
        return;
    dragging_ = true;
    // The offset keeps the grab point under the cursor. A press at (15, 25) on a sprite at (10,
    // 20) stores (5, 5), and a drag to (100, 100) then places the sprite at (95, 95).
    dragDX_ = x - x_;
    dragDY_ = y - y_;
}

void BaseSprite::mouseUp(int32_t, int32_t) {
    // The position is ignored, so a release outside the sprite still ends the drag.
    dragging_ = false;
}

void BaseSprite::mouseDrag(int32_t x, int32_t y) {
    if (dragging_)
        setPosition(x - dragDX_, y - dragDY_);
}
