/*
 * Loads a picture file into an image set and shows the set's current image through the base
 * sprite's entry. It redraws only when the set reports a changed index.
 */
#include "sprites/AnimatedSprite.h"

AnimatedSprite::~AnimatedSprite() {
    unload();
}

void AnimatedSprite::load(platform::SpriteWorld* world, const FileSpec& file) {
    unload();
    frames_.load(file);
    createSprite(world, &frames_.image());
}

void AnimatedSprite::unload() {
    disposeSprite();
    frames_.clear();
}

void AnimatedSprite::setFrame(int32_t index) {
    if (frames_.select(index))
        invalidate();
}
