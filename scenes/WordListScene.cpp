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

void WordListScene::loadWord(const TestWord& word) {
    if (word.fromMediaSet) {
        loadWord(word.word.c_str());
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
