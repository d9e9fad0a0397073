#pragma once
// A sprite whose image is a movie's picture. The movie draws each frame straight into the
// sprite's pixels, optionally cropped (movie pixel (cropX, cropY) lands on image pixel (0, 0)),
// and the sprite is invalidated after each frame so the stage shows it at the next render. The
// sprite takes the transfer mode and key colour the movie's video was authored with, so a movie
// made with a transparent key colour stays transparent on the stage. When playback ends the
// last frame stays and a FinishedMessage with this sprite as sender is posted.

#include "media/MoviePlayer.h"
#include "sprites/ImageSprite.h"

#include <cstdint>

class FileSpec;

class MovieSprite : public ImageSprite {
  public:
    MovieSprite() = default;
    ~MovieSprite();

    // ---- Loading (fatal errors as MoviePlayer::open and ImageSprite::createImage)
    // The image takes the movie's natural size.
    void load(platform::SpriteWorld* world, const FileSpec& file);
    // The image is width x height (each taken from the movie when below 1) and shows the movie
    // from (cropX, cropY).
    void load(platform::SpriteWorld* world, const FileSpec& file, int32_t cropX, int32_t cropY,
              int32_t width, int32_t height);
    // Another movie in the existing image: same size, crop, place and layer.
    void reload(const FileSpec& file);
    // Removes the movie and the image.
    void unload();

    // ---- Playback (as MoviePlayer)
    void play() { player_.play(); }
    void playLooped(int32_t passes) { player_.playLooped(passes); }
    bool isPlaying() const { return player_.isPlaying(); }
    void pause(bool on) { player_.pause(on); }

  private:
    void setup(platform::SpriteWorld* world, const FileSpec& file, int32_t width, int32_t height);
    void detach();
    static void drawn(MoviePlayer* player, void* context);
    static void ended(MoviePlayer* player, void* context);

    MoviePlayer player_;
    int32_t cropX_ = 0;
    int32_t cropY_ = 0;
};
