/*
 * Ties a MoviePlayer to an ImageSprite. setup opens the movie and sizes the image. It moves the
 * movie's transfer mode onto the sprite, then points the player at the pixels with drawn and ended
 * callbacks whose context is this sprite. detach undoes the player side, and it runs before every
 * reopen and in the destructor.
 */
#include "sprites/MovieSprite.h"

#include "platform/window/SpriteWorld.h"
#include "shell/Messenger.h"

MovieSprite::~MovieSprite() {
    detach();
}

void MovieSprite::load(platform::SpriteWorld* world, const FileSpec& file) {
    // A zero crop and sizes below 1, so the image takes the movie's natural size.
    load(world, file, 0, 0, 0, 0);
}

void MovieSprite::load(platform::SpriteWorld* world, const FileSpec& file, int32_t cropX,
                       int32_t cropY, int32_t width, int32_t height) {
    unload();
    cropX_ = cropX;
    cropY_ = cropY;
    setup(world, file, width, height);
}

void MovieSprite::reload(const FileSpec& file) {
    detach();
    // A null world skips createImage, so the current pixels and the crop from the last load are
    // reused.
    setup(nullptr, file, 0, 0);
}

void MovieSprite::unload() {
    detach();
    disposeImage();
}

void MovieSprite::setup(platform::SpriteWorld* world, const FileSpec& file, int32_t width,
                        int32_t height) {
    player_.open(file);
    player_.setOrigin(-cropX_, -cropY_);
    if (world)
        createImage(world, width >= 1 ? width : player_.naturalWidth(),
                    height >= 1 ? height : player_.naturalHeight());
    // The sprite applies the movie's transparency; the movie itself paints every pixel.
    int32_t mode = 0;
    uint32_t key = 0;
    player_.videoTransferMode(mode, key);
    setTransferMode(mode, key);
    player_.setVideoTransferMode(platform::kTransferCopy, 0);
    player_.setVideoLayer(0);
    player_.attachTo(imageWorld());
    player_.setOnDrawn(&MovieSprite::drawn, this);
    player_.setOnEnd(&MovieSprite::ended, this);
    player_.service(); // the first frame
}

void MovieSprite::detach() {
    // The callbacks are cleared first, so none reaches this sprite once detach has begun.
    player_.setOnDrawn(nullptr, nullptr);
    player_.setOnEnd(nullptr, nullptr);
    player_.stop();
    player_.close();
}

void MovieSprite::drawn(MoviePlayer*, void* context) {
    static_cast<MovieSprite*>(context)->invalidate();
}

void MovieSprite::ended(MoviePlayer* player, void* context) {
    auto* sprite = static_cast<MovieSprite*>(context);
    player->stop();
    sprite->invalidate();
    gMessenger.postFinished(sprite);
}
