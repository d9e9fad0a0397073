/*
 * Owns a sprite's pixel buffer and paints flat rectangles into it. createImage drops any earlier
 * image, builds the new pixels, then hands them to createSprite. Every painting call ends in
 * fillRect, which turns a width and height into an exclusive rectangle and forces the pixels
 * opaque.
 */
#include "sprites/ImageSprite.h"

#include "foundation/ErrorDescriptor.h"
#include "media/ImageSet.h"
#include "platform/pictures/PictureDecoder.h"

#include <cerrno>
#include <new>

namespace {

// A width or height of zero or less gives an empty rectangle; otherwise (2, 3, 4, 5) becomes {2,
// 3, 6, 8}.
platform::Rect rectOf(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (w <= 0 || h <= 0)
        return {};
    return {x, y, x + w, y + h};
}

} // namespace

ImageSprite::~ImageSprite() {
    disposeImage();
}

void ImageSprite::createImage(platform::SpriteWorld* world, int32_t width, int32_t height) {
    disposeImage();
    if (width < 0 || height < 0)
        throw new ErrorDescriptor(EINVAL, "Failed to create sprite image world.");
    // The product is taken in 64 bits so that two large sizes cannot wrap an int32 before the
    // limit check.
    if (int64_t(width) * int64_t(height) > platform::kMaxPicturePixels)
        throw new ErrorDescriptor(ENOMEM, "Failed to create sprite image data.");
    try {
        // A new image world's background is white, and the whole image starts erased with it.
        backgroundColor_ = 0xFFFFFF;
        pixels_ = std::make_unique<platform::Pixmap>(width, height, platform::kWhite);
    } catch (const std::bad_alloc&) {
        throw new ErrorDescriptor(ENOMEM, "Failed to create sprite image data.");
    }
    try {
        createSprite(world, pixels_.get());
    } catch (...) {
        pixels_.reset(); // no half-made image stays usable
        throw;
    }
}

void ImageSprite::setBackgroundColor(uint32_t color) {
    if (pixels_)
        backgroundColor_ = color & 0xFFFFFFu;
}

void ImageSprite::disposeImage() {
    disposeSprite();
    pixels_.reset();
}

void ImageSprite::eraseAll() {
    if (pixels_)
        eraseRect(0, 0, pixels_->width(), pixels_->height());
}

void ImageSprite::eraseRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    fillRect(backgroundColor_, x, y, w, h);
}

void ImageSprite::frameAll(uint32_t color) {
    if (pixels_)
        frameRect(color, 0, 0, pixels_->width(), pixels_->height());
}

void ImageSprite::frameRect(uint32_t color, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (!pixels_ || w <= 0 || h <= 0)
        return;
    // Four one-pixel strips: each corner is painted twice, and a width or height of 1 makes two
    // strips coincide.
    fillRect(color, x, y, w, 1);
    fillRect(color, x, y + h - 1, w, 1);
    fillRect(color, x, y, 1, h);
    fillRect(color, x + w - 1, y, 1, h);
}

void ImageSprite::fillRect(uint32_t color, int32_t x, int32_t y, int32_t w, int32_t h) {
    // Only the low 24 colour bits are kept, and kOpaque supplies the rest.
    if (pixels_)
        pixels_->fill(rectOf(x, y, w, h), platform::kOpaque | (color & 0xFFFFFFu));
}

void ImageSprite::drawImageSet(const ImageSet& set) {
    if (pixels_)
        set.draw(*pixels_);
}
