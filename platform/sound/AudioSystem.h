#pragma once
// platform/sound/ - what makes sound. The audio device and its voices (this file), uncompressed
// sounds read without the decoding libraries (PlainPcm.h), the clock every sound and movie runs
// by (MediaClock.h), the media layer's start and stop (MediaLayer.h) and the decoding libraries,
// loaded only when first needed (MediaLibraries.h).
//
// Audio output: one OpenAL device and context for the whole process, opened when the media
// platform starts (or, started with `startSoon`, by the warm-up or when first needed) and
// closed when it stops. Each playing sound or movie soundtrack is one
// OpenAL source (a `Voice`); OpenAL mixes them, so any number up to the device's source limit
// (well above the dozen the program needs) sound at once.
//
// Without an audio device (no sound card, no sound server, or ALSOFT_DRIVERS pointing nowhere)
// start still succeeds and the program runs silent: voices are inert, and players measure
// their ends by the media clock (MediaClock.h) alone. One line on standard error says so and
// why; the libraries' own error lines (OpenAL's log, ALSA's error handler) are kept quiet. A
// device that goes away during the run (its sound server ended) is closed at the next voice
// that looks at it, with the same line, and the rest of the run is silent. The same happens
// for a voice that cannot get a source. Everything here runs on the message-loop thread.

#include <cstdint>

namespace platform {

class AudioSystem {
  public:
    // Version of this media layer, encoded one digit per 4-bit field from bit 24 down ("7.0"
    // is 0x07000000), so it compares directly with an encoded required version.
    static constexpr int32_t kVersion = 0x07000000;
    // Unless the user chose OpenAL's backends (ALSOFT_DRIVERS), only the sound server and ALSA
    // are tried: every desktop we run on has one of them, and probing the others (JACK first)
    // loads their libraries for nothing. Changes the environment, so it is called before any
    // other thread runs.
    static void preferCommonBackends();
    // Opens the device now. 0 on success, else a failure code; a missing audio device is not
    // a failure.
    static int32_t start();
    // Starts without opening the device yet: the warm-up (`openAheadOnWarmUp`) opens it on
    // another thread, or the first voice or question that needs it opens it then.
    static void startSoon();
    // Starts the warm-up thread (MediaLibraries.h): it opens the device of a `startSoon` when it
    // has not been opened yet, then loads the decoding libraries.
    static void openAheadOnWarmUp();
    // Closes the device; voices still open go silent. Safe without start and twice.
    static void stop();
    static bool started();
    static bool hasDevice();
    // Number of voices currently sounding (for tests and measurements).
    static int32_t soundingVoices();
    // Pauses the device once no voice has played for a second, so that it mixes nothing on a
    // quiet screen (a timer on the message loop looks again when the second is up); the next
    // voice to play wakes it. Voices call it whenever one of them goes quiet.
    static void restIfQuiet();
    static bool deviceResting();
};

// One source over one buffer of 16-bit samples. Inert (and `live` false) without a device.
class Voice {
    friend class AudioSystem;

  public:
    Voice() = default;
    ~Voice();
    Voice(const Voice&) = delete;
    Voice& operator=(const Voice&) = delete;

    // Interleaved samples, 1 or 2 channels. False (voice stays silent) without a device.
    bool load(const int16_t* samples, int64_t frames, int32_t channels, int32_t rate);
    void unload();
    bool live() const;

    // ---- Playback control
    // From the start; `passes` passes back to back without a gap, negative: until halted.
    void start(int32_t passes);
    void pause();
    void resume();
    void halt();
    // Keeps enough passes queued ahead of the mixer; called on every service step.
    void topUp();
    // All passes have left the mixer (always true when not live).
    bool finished() const;
    // Sample frames of the current pass already played by the mixer.
    int64_t playedFrames() const;

  private:
    bool current() const;
    void queue(int32_t count);

    uint32_t source_ = 0;
    uint32_t buffer_ = 0;
    uint64_t generation_ = 0;
    int32_t passes_ = 0;
    int32_t queued_ = 0; // passes put on the queue since start
    int32_t ahead_ = 2;  // passes kept queued ahead
    bool hasSource_ = false;
    bool hasBuffer_ = false;
};

} // namespace platform
