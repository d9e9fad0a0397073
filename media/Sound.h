#pragma once
// A sound effect or spoken word: a movie player for audio files that announces each end of
// playback with a FinishedMessage whose sender is the sound itself. Sounds of at most one
// second are held in memory from `load` on, so clicks and key sounds start without file access.
// Stopping, replaying or unloading a sound takes back its finished notice if that is still
// queued (see media/MoviePlayer.h).

#include "foundation/FileSpec.h"
#include "media/MoviePlayer.h"

#include <memory>
#include <vector>

class Sound : private MoviePlayer {
  public:
    Sound() = default;
    ~Sound() { unload(); }

    // Throws as MoviePlayer::open does.
    void load(const FileSpec& file);
    // The same from a sound file's bytes in memory (a WAV kept with a teacher's list); `name`
    // is used in the messages.
    void loadBytes(const char* name, std::vector<uint8_t> bytes);
    // Takes the file now and opens it when first played (and then throws as `load` would). For
    // sounds chosen at start-up, before the media layer is ready, that are played only later.
    void loadOnFirstPlay(const FileSpec& file);
    void unload();
    bool isLoaded() const { return isOpen() || deferred_ != nullptr; }

    // Playing a sound that is already playing starts it again from the beginning; only the new
    // playback is announced.
    void play();
    using MoviePlayer::isPlaying;
    using MoviePlayer::pause;

  private:
    void prepare();
    static void ended(MoviePlayer* player, void* context);

    std::unique_ptr<FileSpec> deferred_; // the file of a loadOnFirstPlay not yet played
};
