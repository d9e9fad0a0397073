#pragma once
// One open movie (or sound: a movie without pictures), ready to start the moment it is opened.
//
// The player plays its movie once or a given number of passes, pauses and stops it, and tells
// its owner when a frame has been drawn (`setOnDrawn`) and when playback has ended
// (`setOnEnd`). Both notifications are called only from `service`, which the stage runs for
// every open player once per frame, on paint and on render (platform/MovieTask.h), always on
// the message-loop thread; the operations below also service the movie once themselves so a
// start, pause or stop shows at once. Operations on a player without a movie do nothing.
//
// Ends: `play` notifies after one pass; `playLooped(n)` plays n passes without a gap and
// notifies once after the last (n = 0 plays one pass; a negative n loops until stopped and
// never notifies). Before `onEnd` runs the player has already stopped, so the handler may
// play, close or reopen it.
//
// The end handler posts a FinishedMessage with its context as the sender. Until that notice
// is delivered, `stop`, `play`, `playLooped` and `close` (and so destruction) withdraw it: a
// stopped or replaced playback is never reported as finished afterwards.

#include "platform/Movie.h"
#include "platform/MovieTask.h"
#include "platform/Pixmap.h"

#include <cstdint>
#include <vector>

class FileSpec;

class MoviePlayer : public platform::Serviced {
  public:
    using Notify = void (*)(MoviePlayer* player, void* context);

    MoviePlayer() = default;
    ~MoviePlayer();
    MoviePlayer(const MoviePlayer&) = delete;
    MoviePlayer& operator=(const MoviePlayer&) = delete;

    // ---- Opening and closing
    // Closes any open movie, then opens the file and prepares it. Throws an ErrorDescriptor*
    // with the file's name: "Cannot open movie: %s." when the file cannot be read, "Cannot
    // create movie: %s." when its content cannot be played.
    void open(const FileSpec& file);
    // The same over bytes in memory, which the player keeps until it closes; `name` is used in
    // the messages.
    void openBytes(const char* name, std::vector<uint8_t> bytes);
    void close();
    bool isOpen() const { return movie_.isOpen(); }
    // When the movie lasts at most `ms` milliseconds, holds all of it in memory.
    void preloadIfShort(int32_t ms);

    // ---- Picture
    int32_t naturalWidth() const { return movie_.width(); }
    int32_t naturalHeight() const { return movie_.height(); }
    // Where the movie's top-left pixel lands in the attached pixmap.
    void setOrigin(int32_t x, int32_t y);
    void setVideoLayer(int32_t layer);
    // The video's transfer mode and key colour (0x00RRGGBB); (0, black) without video.
    void videoTransferMode(int32_t& mode, uint32_t& keyColour) const;
    void setVideoTransferMode(int32_t mode, uint32_t keyColour);
    // Frames are drawn into `target` (not owned; it must outlive the attachment).
    void attachTo(platform::Pixmap* target);

    // ---- Playback
    void play();
    void playLooped(int32_t passes);
    bool isPlaying() const { return playing_; }
    // While playing: true holds the movie where it is, false carries on from there.
    void pause(bool on);
    // While playing: stops where it is (the next play starts again from the beginning).
    void stop();
    void service() override;
    // Only a playing movie moves on between frames (and has an end to find).
    bool needsFrames() const override { return playing_; }

    // ---- Notifications (null clears)
    void setOnDrawn(Notify notify, void* context);
    void setOnEnd(Notify notify, void* context);

  private:
    void start(int32_t loops);

    void opened(platform::Movie::OpenResult result, const char* name);

    platform::Movie movie_;
    std::vector<uint8_t> bytes_; // what an openBytes movie plays from
    int32_t loopsLeft_ = 0;
    bool playing_ = false;
    Notify onDrawn_ = nullptr;
    void* drawnContext_ = nullptr;
    Notify onEnd_ = nullptr;
    void* endContext_ = nullptr;
    const void* announcedAs_ = nullptr; // sender of the last end announced
};
