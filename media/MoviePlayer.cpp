#include "media/MoviePlayer.h"

#include "foundation/ErrorDescriptor.h"
#include "foundation/FileSpec.h"
#include "shell/Messenger.h"

MoviePlayer::~MoviePlayer() {
    close();
}

void MoviePlayer::open(const FileSpec& file) {
    close();
    opened(movie_.open(file.path().text()), file.name());
}

void MoviePlayer::openBytes(const char* name, std::vector<uint8_t> bytes) {
    close();
    bytes_ = std::move(bytes);
    opened(movie_.openMemory(bytes_.data(), bytes_.size()), name ? name : "");
}

void MoviePlayer::opened(platform::Movie::OpenResult result, const char* name) {
    if (result.failure != platform::Movie::Failure::none)
        std::vector<uint8_t>().swap(bytes_);
    if (result.failure == platform::Movie::Failure::cannotOpen)
        throw new ErrorDescriptor(result.code, "Cannot open movie: %s.", name);
    // The decoding libraries are loaded on first use, so their absence shows here rather than
    // when the media layer starts; it is reported as the media layer's own failure.
    if (result.failure == platform::Movie::Failure::noMediaLayer)
        throw new ErrorDescriptor(result.code, "Failed to initialize QuickTime Media Layer.");
    if (result.failure != platform::Movie::Failure::none)
        throw new ErrorDescriptor(result.code, "Cannot create movie: %s.", name);
    platform::addServiced(this);
}

void MoviePlayer::close() {
    stop();
    if (!movie_.isOpen())
        return;
    platform::removeServiced(this);
    movie_.close();
    std::vector<uint8_t>().swap(bytes_);
}

void MoviePlayer::preloadIfShort(int32_t ms) {
    if (!movie_.isOpen() || movie_.durationMicros() > int64_t(ms) * 1000)
        return;
    movie_.loadIntoMemory();
    service();
}

void MoviePlayer::setOrigin(int32_t x, int32_t y) {
    movie_.setOrigin(x, y);
}
void MoviePlayer::setVideoLayer(int32_t layer) {
    movie_.setVideoLayer(layer);
}

void MoviePlayer::videoTransferMode(int32_t& mode, uint32_t& keyColour) const {
    mode = movie_.videoMode();
    keyColour = movie_.videoKeyColour();
}

void MoviePlayer::setVideoTransferMode(int32_t mode, uint32_t keyColour) {
    movie_.setVideoMode(mode, keyColour);
}

void MoviePlayer::attachTo(platform::Pixmap* target) {
    movie_.attach(target);
}

void MoviePlayer::play() {
    stop();
    start(0);
}

void MoviePlayer::playLooped(int32_t passes) {
    stop();
    start(passes);
}

void MoviePlayer::start(int32_t loops) {
    if (!movie_.isOpen())
        return;
    loopsLeft_ = loops;
    movie_.start(loops == 0 ? 1 : loops);
    // Playing before the first service step, so that a movie short enough to end within it
    // is stopped and reported like any other.
    playing_ = true;
    service();
}

void MoviePlayer::pause(bool on) {
    if (!playing_)
        return;
    if (on)
        movie_.pause();
    else
        movie_.resume();
    service();
}

void MoviePlayer::stop() {
    // An end announced but not yet delivered belongs to the playback being stopped (or replaced
    // by `play`): its owner must not hear of it after asking for the stop.
    if (announcedAs_) {
        gMessenger.withdrawFinished(announcedAs_);
        announcedAs_ = nullptr;
    }
    if (!playing_)
        return;
    playing_ = false;
    movie_.stop();
    loopsLeft_ = 0;
    service();
}

void MoviePlayer::service() {
    if (!movie_.isOpen())
        return;
    platform::Movie::TaskResult result = movie_.task();
    if (result.drew && onDrawn_)
        onDrawn_(this, drawnContext_);
    if (!playing_)
        return;
    // Each pass that ended counts down the passes still to play; the last one ends playback.
    for (int32_t i = 0; i < result.passesEnded; ++i) {
        if (loopsLeft_ < 0)
            return; // loops until stopped
        if (loopsLeft_ > 0 && --loopsLeft_ > 0)
            continue;
        stop();
        if (onEnd_) {
            void* announcer = endContext_;
            onEnd_(this, announcer); // may play, close or reopen this player
            // The end handler announces the end under its context (see setOnEnd).
            announcedAs_ = announcer;
        }
        return;
    }
}

void MoviePlayer::setOnDrawn(Notify notify, void* context) {
    onDrawn_ = notify;
    drawnContext_ = notify ? context : nullptr;
}

void MoviePlayer::setOnEnd(Notify notify, void* context) {
    onEnd_ = notify;
    endContext_ = notify ? context : nullptr;
}
