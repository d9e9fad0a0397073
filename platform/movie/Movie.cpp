/*
 * Gives the public Movie calls over Impl; impl_ exists only while a movie is open, and every query
 * answers 0, false or empty without it. open and openMemory close any open movie first, fill a
 * ByteSource, let Impl::open do the work, and drop the Impl on failure so isOpen stays false.
 * Playback time lives in accumulated and resumedAt; start, pause, resume and stop update those
 * fields and repeat each change on the voice. task tops up the voice, counts ended passes, decides
 * the end and draws the frame for the current position.
 */
#include "platform/movie/Movie.h"

#include "platform/movie/MovieImpl.h"

#include <cerrno>
#include <cstdio>

namespace platform {

Movie::Movie() = default;
Movie::~Movie() = default;

// A null path fails with EINVAL, and a failed fopen reports its errno. The size comes from seeking
// to the end, and a failed seek or tell fails with EIO before any Impl exists.
Movie::OpenResult Movie::open(const char* path) {
    close();
    auto source = std::make_unique<ByteSource>();
    source->file = path ? std::fopen(path, "rb") : nullptr;
    if (!source->file)
        return {Failure::cannotOpen, path ? AVERROR(errno) : AVERROR(EINVAL)};
    if (fseeko(source->file, 0, SEEK_END) != 0 || (source->size = ftello(source->file)) < 0)
        return {Failure::cannotOpen, AVERROR(EIO)};
    impl_ = std::make_unique<Impl>();
    impl_->source = std::move(source);
    OpenResult result = impl_->open();
    if (result.failure != Failure::none)
        impl_.reset();
    return result;
}

// The bytes are not copied. Null data points at a one-byte static with size 0, so the source never
// holds a null pointer.
Movie::OpenResult Movie::openMemory(const uint8_t* data, size_t size) {
    close();
    impl_ = std::make_unique<Impl>();
    impl_->source = std::make_unique<ByteSource>();
    static const uint8_t kNothing = 0;
    impl_->source->memory = data ? data : &kNothing;
    impl_->source->size = data ? int64_t(size) : 0;
    OpenResult result = impl_->open();
    if (result.failure != Failure::none)
        impl_.reset();
    return result;
}

void Movie::close() {
    impl_.reset();
}
bool Movie::isOpen() const {
    return impl_ != nullptr;
}

void Movie::loadIntoMemory() {
    if (impl_ && impl_->source)
        impl_->source->loadIntoMemory();
}

int32_t Movie::width() const {
    return impl_ ? impl_->width : 0;
}
int32_t Movie::height() const {
    return impl_ ? impl_->height : 0;
}
bool Movie::hasVideo() const {
    return impl_ && impl_->videoIndex >= 0;
}
bool Movie::hasAudio() const {
    return impl_ && impl_->hasAudio;
}
bool Movie::hasVoice() const {
    return impl_ && impl_->voice.live();
}
int64_t Movie::durationMicros() const {
    return impl_ ? impl_->duration : 0;
}
int64_t Movie::soundtrackFrames() const {
    // Samples are interleaved, so frames are samples divided by channels; for example, 88200
    // stereo samples make 44100 frames.
    return impl_ && impl_->hasAudio ? int64_t(impl_->pcm.size()) / impl_->channels : 0;
}
int32_t Movie::soundtrackChannels() const {
    return impl_ && impl_->hasAudio ? impl_->channels : 0;
}

const std::vector<int16_t>& Movie::soundtrackSamples() const {
    static const std::vector<int16_t> kNone;
    return impl_ ? impl_->pcm : kNone;
}

int32_t Movie::soundtrackRate() const {
    return impl_ && impl_->hasAudio ? impl_->rate : 0;
}

void Movie::setOrigin(int32_t x, int32_t y) {
    if (!impl_)
        return;
    // The box spans the frame size from the new origin: origin (10, 20) with a 320×240 movie gives
    // right and bottom edges 330 and 260.
    impl_->box = {x, y, x + impl_->width, y + impl_->height};
    impl_->needsRedraw = true;
}

Rect Movie::box() const {
    return impl_ ? impl_->box : Rect{};
}

void Movie::setVideoLayer(int32_t layer) {
    if (hasVideo())
        impl_->layer = layer;
}

int32_t Movie::videoLayer() const {
    return hasVideo() ? impl_->layer : 0;
}
int32_t Movie::videoMode() const {
    return hasVideo() ? impl_->mode : 0;
}
uint32_t Movie::videoKeyColour() const {
    return hasVideo() ? impl_->key : 0;
}

void Movie::setVideoMode(int32_t mode, uint32_t keyColour) {
    if (!hasVideo())
        return;
    impl_->mode = mode;
    // The top byte is dropped, so only 0x00RRGGBB is kept.
    impl_->key = keyColour & 0x00FFFFFFu;
    impl_->needsRedraw = true;
}

void Movie::attach(Pixmap* target) {
    if (!impl_)
        return;
    impl_->target = target;
    impl_->needsRedraw = true;
}

void Movie::start(int32_t passes) {
    if (!impl_)
        return;
    Impl& m = *impl_;
    // A count of 0 plays one pass; a negative count is kept and plays until halted.
    m.passes = passes == 0 ? 1 : passes;
    m.passesReported = 0;
    m.accumulated = 0;
    m.resumedAt = mediaClockMicros();
    m.active = m.running = true;
    m.voice.start(m.passes);
}

void Movie::pause() {
    if (!impl_ || !impl_->running)
        return;
    impl_->accumulated = impl_->elapsed();
    impl_->running = false;
    impl_->voice.pause();
}

void Movie::resume() {
    // Only an active, paused movie resumes; the clock restarts from now and accumulated carries
    // the earlier time.
    if (!impl_ || !impl_->active || impl_->running)
        return;
    impl_->resumedAt = mediaClockMicros();
    impl_->running = true;
    impl_->voice.resume();
}

void Movie::stop() {
    if (!impl_ || !impl_->active)
        return;
    // Freezes the elapsed time so the position stays where playback stopped.
    impl_->accumulated = impl_->elapsed();
    impl_->active = impl_->running = false;
    impl_->voice.halt();
}

bool Movie::active() const {
    return impl_ && impl_->active;
}
bool Movie::running() const {
    return impl_ && impl_->running;
}
int64_t Movie::positionMicros() const {
    return impl_ ? impl_->position() : 0;
}
int64_t Movie::playedAudioFrames() const {
    return impl_ ? impl_->voice.playedFrames() : 0;
}

Movie::TaskResult Movie::task() {
    TaskResult result;
    if (!impl_)
        return result;
    Impl& m = *impl_;
    if (m.active) {
        m.voice.topUp();
        int64_t e = m.elapsed();
        // Whole passes elapsed so far; with 2 s passes and 5 s elapsed, this gives 2.
        int64_t passesNow = e / m.duration;
        if (m.passes > 0) {
            bool clockDone = e >= m.total();
            // Past the grace period the voice no longer holds up the end.
            bool voiceDone = m.voice.finished() || e >= m.total() + kVoiceGraceMicros;
            if (clockDone && voiceDone) {
                result.ended = true;
                m.accumulated = m.total();
                m.active = m.running = false;
                m.voice.halt();
                passesNow = m.passes;
            } else {
                // Until the end is decided the count stays below passes; with 3 passes, the clock
                // past the end and the voice still playing, it stays at 2, so the last pass is
                // reported together with ended.
                passesNow = std::min<int64_t>(passesNow, m.passes - 1);
            }
        }
        // Reports only passes not yet reported, clipped to the int32_t range.
        result.passesEnded = int32_t(std::min<int64_t>(passesNow - m.passesReported, INT32_MAX));
        m.passesReported = passesNow;
    }
    // Runs even when the movie is not active, so a stopped or paused movie still shows its current
    // frame.
    m.showFrameAt(m.position());
    result.drew = m.draw();
    return result;
}

} // namespace platform
