#pragma once
// A scene: an event handler with a life cycle. Construction loads nothing; `start` loads media
// and builds sprites; `stop` releases them and is safe to call twice or after a failed start.
// A scene never deletes itself: it ends by posting a scene request with itself as sender.
//
// The set-up operations turn one line of a scene's layout table into a ready sprite, sound or
// font in one call: look the file up by folder and name (the throwing form of the resource
// locator, so a missing file fails before anything changes), load or create the object in the
// stage's sprite world, then apply position and layer. They use nothing of the scene itself.

#include "framework/SceneRecords.h"
#include "shell/EventHandler.h"

#include <cstdint>

class AnimatedSprite;
class ButtonSprite;
class CharacterSet;
class ImageSet;
class ImageSprite;
class MovieSprite;
class Sound;
class TextSprite;

class BaseScene : public EventHandler {
  public:
    BaseScene() = default;
    virtual ~BaseScene();
    BaseScene(const BaseScene&) = delete;
    BaseScene& operator=(const BaseScene&) = delete;

    virtual void start() {}
    virtual void stop() {}

    // ---- Set-up from resource records
    static void loadImageSet(ImageSet& set, const char* folder, const char* name);
    // Starts reading the picture ahead for a later `loadImageSet` (media/ImageSet.h); a missing
    // one is reported by that load.
    static void readAheadImageSet(const char* folder, const char* name);
    static void loadCharacterSet(CharacterSet& set, const char* folder, const char* name);
    static void makeImageSprite(ImageSprite& sprite, int32_t width, int32_t height, int32_t x,
                                int32_t y, int32_t layer);
    static void makeImageSprite(ImageSprite& sprite, const BoxRecord& box);
    static void loadAnimatedSprite(AnimatedSprite& sprite, const char* folder, const char* name,
                                   int32_t x, int32_t y, int32_t layer);
    static void loadAnimatedSprite(AnimatedSprite& sprite, const char* folder,
                                   const SpriteRecord& record);
    static void loadButton(ButtonSprite& button, const char* folder, const char* name, int32_t x,
                           int32_t y, int32_t layer);
    static void loadButton(ButtonSprite& button, const char* folder, const SpriteRecord& record);
    static void makeTextSprite(TextSprite& sprite, const CharacterSet& font, const char* text,
                               int32_t width, int32_t height, int32_t x, int32_t y, int32_t layer);
    static void makeTextSprite(TextSprite& sprite, const CharacterSet& font,
                               const TextRecord& record);
    static void makeTextSprite(TextSprite& sprite, const CharacterSet& font, const BoxRecord& box);
    static void loadMovieSprite(MovieSprite& sprite, const char* folder, const char* name,
                                int32_t x, int32_t y, int32_t layer);
    static void loadMovieSprite(MovieSprite& sprite, const char* folder,
                                const SpriteRecord& record);
    static void loadCroppedMovieSprite(MovieSprite& sprite, const char* folder, const char* name,
                                       int32_t cropX, int32_t cropY, int32_t width, int32_t height,
                                       int32_t x, int32_t y, int32_t layer);
    // A new movie into the existing sprite: same crop, image, place and layer.
    static void reloadMovieSprite(MovieSprite& sprite, const char* folder, const char* name);
    static void loadSound(Sound& sound, const char* folder, const char* name);
    // Finds the sound now (throwing when it is missing) and opens it when first played.
    static void loadSoundOnFirstPlay(Sound& sound, const char* folder, const char* name);
};
