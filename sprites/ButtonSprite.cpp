/*
 * Maps mouse events to the button's looks and to posted notices: mouseDown arms only on a hit,
 * mouseMove and mouseDrag hit-test again to pick a look, and mouseUp posts a click only while
 * armed_ is still set and the release hits. armed_ is the only state that links a press to its
 * release.
 */
#include "sprites/ButtonSprite.h"

#include "shell/Messenger.h"

void ButtonSprite::load(platform::SpriteWorld* world, const FileSpec& file) {
    // Unloading first also clears armed_, so a reloaded button never completes a press made before
    // the reload.
    unload();
    AnimatedSprite::load(world, file);
    setFrame(isEnabled() ? Normal : Disabled);
}

void ButtonSprite::unload() {
    AnimatedSprite::unload();
    armed_ = false;
}

void ButtonSprite::setEnabled(bool enabled) {
    if (isEnabled() == enabled)
        return;
    BaseSprite::setEnabled(enabled);
    setFrame(enabled ? Normal : Disabled);
}

void ButtonSprite::click() {
    if (!isEnabled())
        return;
    gMessenger.postButtonDown(this);
    gMessenger.postButtonClicked(this);
}

void ButtonSprite::mouseDown(int32_t x, int32_t y) {
    if (!isEnabled())
        return;
    const bool hit = hitTest(x, y);
    setFrame(hit ? Pressed : Normal);
    if (hit)
        gMessenger.postButtonDown(this);
    armed_ = hit;
}

void ButtonSprite::mouseUp(int32_t x, int32_t y) {
    if (!isEnabled())
        return;
    setFrame(Normal);
    if (armed_ && hitTest(x, y))
        gMessenger.postButtonClicked(this);
    armed_ = false;
}

void ButtonSprite::mouseMove(int32_t x, int32_t y) {
    if (isEnabled())
        setFrame(hitTest(x, y) ? Highlighted : Normal);
}

void ButtonSprite::mouseDrag(int32_t x, int32_t y) {
    if (isEnabled() && armed_)
        setFrame(hitTest(x, y) ? Pressed : Highlighted);
}
