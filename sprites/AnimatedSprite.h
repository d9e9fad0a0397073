#pragma once
// A sprite that shows one image ("frame") of a picture file. The owner chooses the frame; the
// sprite never advances by itself. The entry shows the image set's decoded current image
// directly, so switching frames decodes one frame and redraws the sprite only when the index
// really changed.

#include "media/ImageSet.h"
#include "sprites/BaseSprite.h"

class FileSpec;

class AnimatedSprite : public BaseSprite {
  public:
    AnimatedSprite() = default;
    ~AnimatedSprite(); // disposes the entry before the pictures it shows

    // Loads the picture file and makes the entry showing image 0. Fatal "Unknown graphics
    // format for file: %s." for a file no decoder reads. Placement carries over.
    void load(platform::SpriteWorld* world, const FileSpec& file);
    void unload();

    // An index below 0 or at or past the image count shows image 0.
    void setFrame(int32_t index);
    int32_t frame() const { return frames_.current(); }
    const ImageSet& frames() const { return frames_; }

  private:
    ImageSet frames_;
};
