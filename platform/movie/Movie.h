#pragma once
// platform/movie/ - movies and sound files played by the clock. This file is the public face;
// MovieImpl.h is the inside shared by MovieOpen, MovieSoundtrack and MovieVideo and is included
// by nothing outside this folder; the bytes come through MovieBytes.h, a QuickTime movie's
// drawing mode from QuickTimeMode.h, and the stage services every open movie through
// MovieTask.h.
//
// One open movie or sound file, decoded with FFmpeg (uncompressed sounds are read directly,
// platform/sound/PlainPcm.h, and so are QuickTime Animation movies,
// platform/movie/QuickTimeAnimation.h) and played by the media clock.
//
// Opening prepares everything playback needs, so that `start` begins at once: the soundtrack
// is decoded completely to 16-bit samples (and handed to an OpenAL voice when a device is
// open), the first video frame is decoded, and a sound-only file is closed again. Video is
// decoded on demand: each `task` step shows the frame whose time has come, converted to
// 0xAARRGGBB and drawn into the attached pixmap at the movie box's origin.
//
// Time: a playing movie's elapsed time runs on the media clock (MediaClock.h) and stands still
// while it is halted. `start(passes)` plays that many passes back to back without a gap (a
// negative count: until halted); `task` reports each pass that has ended since the previous
// step and whether playback has ended. Playback ends when the clock reaches the end of the last
// pass and, with a live voice, the mixer has played its last sample (a voice that stalls for
// more than a second past the end is not waited for).
//
// Nothing runs on another thread: all work happens inside the caller's `task`.

#include "platform/pictures/Pixmap.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

class Movie {
  public:
    enum class Failure {
        none,
        cannotOpen,   // the file cannot be read
        cannotCreate, // the content is not a movie or sound we can decode
        noMediaLayer  // the decoding libraries are missing or not the ones we were built for
    };
    struct OpenResult {
        Failure failure = Failure::none;
        int32_t code = 0; // negative error code when failed
    };
    struct TaskResult {
        bool drew = false;       // a frame was drawn into the attached pixmap
        int32_t passesEnded = 0; // passes that ended since the previous step
        bool ended = false;      // playback reached the end of its last pass
    };

    Movie();
    ~Movie();
    Movie(const Movie&) = delete;
    Movie& operator=(const Movie&) = delete;

    // ---- Opening and closing (open closes any open movie first)
    OpenResult open(const char* path);
    // Over bytes the movie does not own; they must outlive it.
    OpenResult openMemory(const uint8_t* data, size_t size);
    void close();
    bool isOpen() const;
    // Reads the rest of the file into memory, so playback needs no further file access.
    void loadIntoMemory();

    // ---- What is open
    int32_t width() const;
    int32_t height() const;
    bool hasVideo() const;
    bool hasAudio() const;
    bool hasVoice() const; // the soundtrack is on a live OpenAL voice
    int64_t durationMicros() const;
    // The soundtrack as held in memory, in sample frames (silence it was padded with included)
    // and frames per second; 0 without one.
    int64_t soundtrackFrames() const;
    int32_t soundtrackRate() const;
    int32_t soundtrackChannels() const;
    // The samples themselves, interleaved (empty without a soundtrack).
    const std::vector<int16_t>& soundtrackSamples() const;

    // ---- Drawing
    void setOrigin(int32_t x, int32_t y);
    Rect box() const;
    void setVideoLayer(int32_t layer);
    int32_t videoLayer() const;
    // Transfer mode of the video as authored (0 copy, 36 leaves out the key colour, 0x00RRGGBB).
    int32_t videoMode() const;
    uint32_t videoKeyColour() const;
    void setVideoMode(int32_t mode, uint32_t keyColour);
    // The pixmap frames are drawn into (not owned; null draws nowhere).
    void attach(Pixmap* target);

    // ---- Playback
    void start(int32_t passes); // from the beginning
    void pause();               // stands still where it is; resume carries on from there
    void resume();
    void stop();                    // ends playback where it is; the next start begins again
    bool active() const;            // started and not yet ended or stopped
    bool running() const;           // active and not paused
    int64_t positionMicros() const; // within the current pass
    // Sample frames the mixer has taken from the current pass of the voice (0 without one).
    int64_t playedAudioFrames() const;
    TaskResult task();

    // Uncompressed sounds are read without FFmpeg (platform/sound/PlainPcm.h); off, every file goes
    // through FFmpeg, so that tests can hold the two readings side by side.
    static void readPlainSounds(bool on);
    // QuickTime Animation movies are read without FFmpeg (platform/movie/QuickTimeAnimation.h);
    // off, they go through FFmpeg too, for the same reason.
    static void readOwnMovies(bool on);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace platform
