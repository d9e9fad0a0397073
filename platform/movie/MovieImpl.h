#pragma once
// The inside of an open movie, shared by the files that make it up:
//   MovieOpen.cpp       opening a file: plain sounds, the demuxer and the decoders
//   MovieSoundtrack.cpp decoding the whole soundtrack to 16-bit samples, and its padding
//   MovieVideo.cpp      decoding video frames on demand and drawing the one that is due
//   Movie.cpp           the public face: playback control and the media clock's passes
// The bytes come from MovieBytes.h; the drawing mode of a QuickTime movie from
// QuickTimeMode.h. Only these files include this header.

#include "platform/movie/Movie.h"
#include "platform/movie/MovieBytes.h"
#include "platform/movie/QuickTimeAnimation.h"
#include "platform/sound/AudioSystem.h"
#include "platform/sound/MediaClock.h"
#include "platform/sound/MediaLibraries.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

// Only the containers our media come in are probed: mp3, aif and wav sounds and QuickTime
// movies. Everything else is refused before a demuxer looks at it.
inline constexpr const char* kMovieFormats = "mp3,aiff,wav,mov";
inline constexpr int32_t kMaxVideoSide = 4096;
// The longest soundtrack held in memory, silence included; more is taken as damage.
inline constexpr int64_t kMaxAudioSeconds = 600;
inline constexpr int64_t kMicros = 1000000;
// A voice still sounding this long after the clock says it should have ended is not waited for.
inline constexpr int64_t kVoiceGraceMicros = 1000000;
inline constexpr int kIoBufferSize = 32768;

struct Movie::Impl {
    // ---- The open file
    std::unique_ptr<ByteSource> source;
    AVFormatContext* format = nullptr;
    AVIOContext* io = nullptr;
    AVPacket* packet = nullptr;

    // ---- Sound
    bool hasAudio = false;
    std::vector<int16_t> pcm;
    int32_t channels = 0;
    int32_t rate = 0;
    Voice voice;

    // ---- Video
    int videoIndex = -1;
    AVCodecContext* video = nullptr;
    SwsContext* scaler = nullptr;
    AVFrame* decoded = nullptr; // scratch for the decoder
    AVFrame* next = nullptr;    // decoded, not yet due
    bool nextValid = false;
    int64_t nextTime = 0;
    bool draining = false;
    bool videoEnded = false;
    int64_t lastTime = -1;
    int64_t frameStep = 40000;
    int32_t width = 0;
    int32_t height = 0;
    // A QuickTime Animation movie is read by us (QuickTimeAnimation.h), and then none of the
    // FFmpeg objects above exists; `next` is then the sample `pendingSample`, not yet decoded.
    std::unique_ptr<AnimationTrack> animation;
    AnimationDecoder animationDecoder;
    size_t pendingSample = 0;
    size_t nextSample = 0;
    std::vector<uint8_t> sampleBytes;
    std::vector<uint32_t> shown; // the current frame, 0xFFRRGGBB, natural size
    int64_t shownTime = -1;      // -1: the first frame after a rewind, shown from time 0
    int32_t mode = 0;
    uint32_t key = 0;
    int32_t layer = 0;
    Rect box;
    Pixmap* target = nullptr;
    bool needsRedraw = true;

    // ---- Time
    int64_t duration = 1;
    int32_t passes = 1;
    int64_t passesReported = 0;
    bool active = false;
    bool running = false;
    int64_t accumulated = 0; // elapsed time up to the last pause or stop
    int64_t resumedAt = 0;

    ~Impl() { release(); }

    // ---- Opening (MovieOpen.cpp)
    // A plain sound never touches FFmpeg, which may not even be loaded: only what was made
    // with it is freed with it.
    void closeFile();
    void release();
    Movie::OpenResult fail(int32_t code);
    // Allocation failures (a damaged file may ask for any amount) refuse the file like any other
    // damage.
    Movie::OpenResult open();
    // An uncompressed sound is read as it is, without loading FFmpeg.
    bool openPlainSound();
    // A QuickTime Animation movie is read without FFmpeg; false when the file is not one.
    bool openAnimation(Movie::OpenResult& result);
    Movie::OpenResult openStreams();
    AVCodecContext* openDecoder(AVStream* stream, int* missing);

    // ---- The soundtrack (MovieSoundtrack.cpp)
    void decodeAllAudio(AVCodecContext* audio, int index);
    // Pads the soundtrack with silence to the end of the video frames and hands it to the
    // voice; false when that would be longer than a soundtrack may be.
    bool padSoundtrack(int64_t audioDuration);

    // ---- Video (MovieVideo.cpp)
    int prepareVideo();
    int64_t videoDuration() const;
    // End of the video frames the file holds, by the demuxer's sample index: the start of the
    // last frame plus one frame step, taken no longer than the frames' average spacing (a rate
    // guessed from a damaged duration can be a day per frame). A single frame is a still picture
    // with nothing to keep in step with: it ends where it starts. Without an index: the declared
    // length. 0 for a sound.
    int64_t videoFramesEnd() const;
    int64_t frameTime(const AVFrame* frame);
    // Decodes the next frame into `next`; false at the end of the video or on damage.
    bool decodeNext();
    // Back to the first frame; false when not one frame can be had.
    bool rewind();
    void promote();
    void convert(const AVFrame* frame);
    // Our own reading's share of the above.
    int64_t animationMicros(int64_t time) const;
    void decodeSample(size_t index);
    void showAnimationPicture();
    // Shows the frame due at time `at` of the pass.
    void showFrameAt(int64_t at);
    bool draw();

    // ---- Time

    int64_t elapsed() const { return accumulated + (running ? mediaClockMicros() - resumedAt : 0); }

    int64_t total() const {
        return passes > 0 && duration <= INT64_MAX / passes ? passes * duration : INT64_MAX;
    }

    int64_t position() const {
        int64_t e = std::min(elapsed(), total());
        int64_t pass = e / duration;
        if (passes > 0)
            pass = std::min<int64_t>(pass, passes - 1);
        return std::min(e - pass * duration, duration - 1);
    }
};

} // namespace platform
