/*
 * BaseScene's helpers that turn a folder and resource name into a loaded media object or a placed
 * sprite. Each one finds the file through the global resource locator and hands it to the object's
 * own load. Sprites are then set to a position and a layer in the stage's sprite world. The
 * overloads that take a SpriteRecord, BoxRecord or TextRecord unpack one row of a scene's layout
 * table and forward its fields unchanged. Every helper except the read-ahead uses a require
 * lookup.
 */
#include "foundation/FileSpec.h"
#include "framework/BaseScene.h"
#include "framework/ResourceLocator.h"
#include "media/CharacterSet.h"
#include "media/ImageSet.h"
#include "media/Sound.h"
#include "shell/Stage.h"
#include "sprites/AnimatedSprite.h"
#include "sprites/ButtonSprite.h"
#include "sprites/ImageSprite.h"
#include "sprites/MovieSprite.h"
#include "sprites/TextSprite.h"

// The found file is held only for the duration of each call; the loaded object keeps what it
// needs.

namespace {

using Lookup = void (ResourceLocator::*)(FileSpec&, const char*, const char*) const;

// Animated sprites, buttons and movie sprites load from their file into the world, then take
// their place.
template <class Sprite>
void loadPlaced(Sprite& sprite, Lookup lookup, const char* folder, const char* name, int32_t x,
                int32_t y, int32_t layer) {
    FileSpec file;
    (gResourceLocator.*lookup)(file, folder, name);
    sprite.load(gStage.spriteWorld(), file);
    // Position and layer are set only after the load, the same order every placing helper here
    // follows.
    sprite.setPosition(x, y);
    sprite.setLayer(layer);
}

} // namespace

void BaseScene::loadImageSet(ImageSet& set, const char* folder, const char* name) {
    FileSpec file;
    gResourceLocator.requireGraphic(file, folder, name);
    set.load(file);
}

void BaseScene::readAheadImageSet(const char* folder, const char* name) {
    FileSpec file;
    // Read-ahead uses find, not require: when no file is found, nothing is read and nothing is
    // raised here.
    if (gResourceLocator.findGraphic(file, folder, name))
        ImageSet::readAhead(file);
}

void BaseScene::loadCharacterSet(CharacterSet& set, const char* folder, const char* name) {
    FileSpec file;
    gResourceLocator.requireGraphic(file, folder, name);
    // Passing true makes CharacterSet::prepare build the strip and then drop the glyph images; a
    // failed strip build clears the set before the error is rethrown.
    set.load(file, true);
}

void BaseScene::makeImageSprite(ImageSprite& sprite, int32_t width, int32_t height, int32_t x,
                                int32_t y, int32_t layer) {
    // The image is created blank, at width by height, in the stage's sprite world.
    sprite.createImage(gStage.spriteWorld(), width, height);
    sprite.setPosition(x, y);
    sprite.setLayer(layer);
}

void BaseScene::makeImageSprite(ImageSprite& sprite, const BoxRecord& box) {
    makeImageSprite(sprite, box.width, box.height, box.x, box.y, box.layer);
}

void BaseScene::loadAnimatedSprite(AnimatedSprite& sprite, const char* folder, const char* name,
                                   int32_t x, int32_t y, int32_t layer) {
    loadPlaced(sprite, &ResourceLocator::requireGraphic, folder, name, x, y, layer);
}

void BaseScene::loadAnimatedSprite(AnimatedSprite& sprite, const char* folder,
                                   const SpriteRecord& record) {
    loadAnimatedSprite(sprite, folder, record.name, record.x, record.y, record.layer);
}

void BaseScene::loadButton(ButtonSprite& button, const char* folder, const char* name, int32_t x,
                           int32_t y, int32_t layer) {
    loadPlaced(button, &ResourceLocator::requireGraphic, folder, name, x, y, layer);
}

void BaseScene::loadButton(ButtonSprite& button, const char* folder, const SpriteRecord& record) {
    loadButton(button, folder, record.name, record.x, record.y, record.layer);
}

void BaseScene::makeTextSprite(TextSprite& sprite, const CharacterSet& font, const char* text,
                               int32_t width, int32_t height, int32_t x, int32_t y, int32_t layer) {
    sprite.create(gStage.spriteWorld(), &font, text, width, height);
    sprite.setPosition(x, y);
    sprite.setLayer(layer);
}

void BaseScene::makeTextSprite(TextSprite& sprite, const CharacterSet& font,
                               const TextRecord& record) {
    // Width and height pass through unchanged, so a record's width or height of 0 or less reaches
    // create as it stands.
    makeTextSprite(sprite, font, record.text, record.width, record.height, record.x, record.y,
                   record.layer);
}

void BaseScene::makeTextSprite(TextSprite& sprite, const CharacterSet& font, const BoxRecord& box) {
    // A BoxRecord carries no text, so the sprite is created with a null text and only the box's
    // size.
    makeTextSprite(sprite, font, nullptr, box.width, box.height, box.x, box.y, box.layer);
}

void BaseScene::loadMovieSprite(MovieSprite& sprite, const char* folder, const char* name,
                                int32_t x, int32_t y, int32_t layer) {
    loadPlaced(sprite, &ResourceLocator::requireMovie, folder, name, x, y, layer);
}

void BaseScene::loadMovieSprite(MovieSprite& sprite, const char* folder,
                                const SpriteRecord& record) {
    loadMovieSprite(sprite, folder, record.name, record.x, record.y, record.layer);
}

void BaseScene::loadCroppedMovieSprite(MovieSprite& sprite, const char* folder, const char* name,
                                       int32_t cropX, int32_t cropY, int32_t width, int32_t height,
                                       int32_t x, int32_t y, int32_t layer) {
    FileSpec file;
    gResourceLocator.requireMovie(file, folder, name);
    // The crop values go straight to the movie's load together with the file; x and y are set
    // afterwards as the sprite's stage position.
    sprite.load(gStage.spriteWorld(), file, cropX, cropY, width, height);
    sprite.setPosition(x, y);
    sprite.setLayer(layer);
}

void BaseScene::reloadMovieSprite(MovieSprite& sprite, const char* folder, const char* name) {
    FileSpec file;
    gResourceLocator.requireMovie(file, folder, name);
    // Only the file changes: this helper sets neither the position nor the layer, so the sprite
    // keeps its current place.
    sprite.reload(file);
}

void BaseScene::loadSound(Sound& sound, const char* folder, const char* name) {
    FileSpec file;
    gResourceLocator.requireAudio(file, folder, name);
    sound.load(file);
}

void BaseScene::loadSoundOnFirstPlay(Sound& sound, const char* folder, const char* name) {
    FileSpec file;
    gResourceLocator.requireAudio(file, folder, name);
    // The lookup runs here, at setup, even though the sound's load waits for its first play.
    sound.loadOnFirstPlay(file);
}
