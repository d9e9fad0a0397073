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

void WordListScene::loadWord(const char* text, bool withSentence) {
    unload();
    word_.assign(text ? text : "");
    FileSpec file;
    const bool hasPicture = gResourceLocator.findGraphic(file, kFolder, word_.text());
    if (hasPicture)
        picture_.load(file);
    const bool hasSound = gResourceLocator.findAudio(file, kFolder, word_.text());
    if (hasSound)
        voice_.load(file);
    if (withSentence && hasSound &&
        gResourceLocator.findAudio(file, resources::sentenceFolder, word_.text()))
        sentence_.load(file);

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

// An end passed on but not yet delivered belongs to the saying before: the assessment must not
// let the child type before the word now shown has been heard.
void WordListScene::playWord() {
    gMessenger.withdrawFinished(this);
    saying_.say(voice_, &sentence_);
}

void WordListScene::unload() {
    gMessenger.withdrawFinished(this);
    saying_.cut();
    voice_.unload();
    sentence_.unload();
    picture_.clear();
}

// The saying's own notice is the end of the word's first saying: passed on as the holder's.
// Every other notice may be the end of one of the saying's sounds.
void WordListScene::finished(Sender sender) {
    if (sender == &saying_)
        gMessenger.postFinished(this);
    else
        saying_.finished(sender);
}

void WordListScene::activate(bool active) {
    saying_.activate(active);
}
