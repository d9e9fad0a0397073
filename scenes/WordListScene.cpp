#include "scenes/WordListScene.h"

#include "foundation/Alerts.h"
#include "foundation/ErrorDescriptor.h"
#include "foundation/FileSpec.h"
#include "framework/ResourceLocator.h"
#include "scenes/ResourceNames.h"
#include "scenes/TestWords.h"
#include "shell/Messenger.h"
#include "sprites/ImageSprite.h"

namespace {
constexpr const char* kFolder = resources::wordListFolder;
// The neutral picture of a teacher's word without one of its own.
constexpr const char* kListenFolder = "Teacher Lists";
constexpr const char* kListenPicture = "Listen";

std::vector<uint8_t> bytesOf(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}
} // namespace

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

void WordListScene::loadWord(const TestWord& word, bool withSentence) {
    if (word.fromMediaSet) {
        loadWord(word.word.c_str(), withSentence);
        return;
    }
    unload();
    word_.assign(word.word.c_str());
    try {
        if (word.picture.empty())
            loadListenPicture();
        else
            picture_.loadData(word_.text(), bytesOf(word.picture));
    } catch (ErrorDescriptor* error) {
        delete error;
        loadListenPicture();
    }
    try {
        if (!word.wordSound.empty())
            voice_.loadBytes(word_.text(), bytesOf(word.wordSound));
    } catch (ErrorDescriptor* error) {
        delete error;
        voice_.unload();
    }
    try {
        if (withSentence && voice_.isLoaded() && !word.sentenceSound.empty())
            sentence_.loadBytes(word_.text(), bytesOf(word.sentenceSound));
    } catch (ErrorDescriptor* error) {
        delete error;
        sentence_.unload();
    }
}

// Without the picture in the media set, the picture area stays empty.
void WordListScene::loadListenPicture() {
    picture_.clear();
    FileSpec file;
    if (gResourceLocator.findGraphic(file, kListenFolder, kListenPicture))
        picture_.load(file);
}

// A picture of another size than the area (a list's picture made elsewhere) is scaled into it.
void WordListScene::showPicture(ImageSprite& sprite) const {
    platform::Pixmap* pixels = sprite.imageWorld();
    if (pixels != nullptr && picture_.isLoaded() &&
        (picture_.width() != pixels->width() || picture_.height() != pixels->height())) {
        sprite.eraseAll();
        picture_.draw(*pixels, 0, 0, pixels->width(), pixels->height());
    } else {
        sprite.drawImageSet(picture_);
    }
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
