/*
 * Loads a sound through the movie player it privately extends, either at once or deferred until
 * its first play, and on each end of playback stops it and posts a finished notice naming the
 * sound.
 */
#include "media/Sound.h"

#include "shell/Messenger.h"

void Sound::load(const FileSpec& file) {
    unload();
    open(file);
    prepare();
}

void Sound::loadBytes(const char* name, std::vector<uint8_t> bytes) {
    unload();
    openBytes(name, std::move(bytes));
    prepare();
}

void Sound::prepare() {
    preloadIfShort(1000);
    setOnEnd(&Sound::ended, this);
}

void Sound::loadOnFirstPlay(const FileSpec& file) {
    unload();
    deferred_ = std::make_unique<FileSpec>();
    deferred_->setFrom(&file);
}

void Sound::unload() {
    deferred_.reset();
    setOnEnd(nullptr, nullptr);
    close();
}

void Sound::play() {
    if (deferred_) {
        // Moved out before loading, because `load` begins with `unload`, which resets `deferred_`
        // and would destroy the file spec being read.
        const std::unique_ptr<FileSpec> file = std::move(deferred_);
        load(*file);
    }
    MoviePlayer::play();
}

void Sound::ended(MoviePlayer* player, void* context) {
    player->stop();
    gMessenger.postFinished(static_cast<Sound*>(context));
}
