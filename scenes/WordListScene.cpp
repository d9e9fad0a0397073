#include "scenes/WordListScene.h"

#include "foundation/Alerts.h"
#include "foundation/FileSpec.h"
#include "framework/ResourceLocator.h"
#include "scenes/ResourceNames.h"
#include "shell/Messenger.h"
#include "sprites/ImageSprite.h"

namespace {
constexpr const char* kFolder = resources::wordListFolder;
}

void WordListScene::loadWord(const char* text) {
    unload();
    word_.assign(text ? text : "");
    FileSpec file;
    const bool hasPicture = gResourceLocator.findGraphic(file, kFolder, word_.text());
    if (hasPicture)
        picture_.load(file);
    const bool hasSound = gResourceLocator.findAudio(file, kFolder, word_.text());
    if (hasSound)
        voice_.load(file);

    // One box naming everything that is missing.
    if (!hasPicture && !hasSound)
        gAlerts.warning("Word '%s' missing image and audio", word_.text());
    else if (!hasPicture)
        gAlerts.warning("Word '%s' missing image", word_.text());
    else if (!hasSound)
        gAlerts.warning("Word '%s' missing audio", word_.text());
}

void WordListScene::showPicture(ImageSprite& sprite) const {
    sprite.drawImageSet(picture_);
    sprite.invalidate();
}

void WordListScene::clearPicture(ImageSprite& sprite) {
    sprite.eraseAll();
    sprite.invalidate();
}

void WordListScene::playWord() {
    if (!voice_.isLoaded())
        return;
    voice_.play();
    speaking_ = true;
}

void WordListScene::unload() {
    voice_.unload();
    picture_.clear();
    speaking_ = false;
}

// An end already on its way when the word was unloaded or played again arrives while nothing
// is spoken, or while the new playback still runs, and is not passed on: the assessment must
// not let the child type before the word now shown has been heard.
void WordListScene::finished(Sender sender) {
    if (sender != &voice_ || !speaking_ || voice_.isPlaying())
        return;
    speaking_ = false;
    gMessenger.postFinished(this);
}

void WordListScene::activate(bool active) {
    voice_.pause(!active);
}
