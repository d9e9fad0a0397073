#include "media/Sound.h"

#include "shell/Messenger.h"

void Sound::load(const FileSpec& file) {
    unload();
    open(file);
    preloadIfShort(1000);
    setOnEnd(&Sound::ended, this);
}

void Sound::unload() {
    setOnEnd(nullptr, nullptr);
    close();
}

void Sound::ended(MoviePlayer* player, void* context) {
    player->stop();
    gMessenger.postFinished(static_cast<Sound*>(context));
}
