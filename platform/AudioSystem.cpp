#include "platform/AudioSystem.h"

#include "platform/MediaLibraries.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace platform {
namespace {

ALCdevice* gDevice = nullptr;
ALCcontext* gContext = nullptr;
bool gStarted = false;
// Bumped whenever the context goes away, so voices made in an old context never touch
// handles that no longer exist.
uint64_t gGeneration = 1;
std::vector<const Voice*> gVoices;

// While no voice plays, the device is paused so that its mixing thread sleeps: a still screen
// then costs no audio work at all. Devices without the pause extension simply keep mixing.
LPALCDEVICEPAUSESOFT gPauseDevice = nullptr;
LPALCDEVICERESUMESOFT gResumeDevice = nullptr;
bool gDevicePaused = false;

void wakeDevice() {
    if (gDevicePaused && gResumeDevice && gDevice)
        gResumeDevice(gDevice);
    gDevicePaused = false;
}

bool isPlaying(ALuint source) {
    ALint state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

// Opening a device asks the sound server or probes the sound card, which can take a while;
// `startSoon` leaves it to the warm-up thread (MediaLibraries.h). That thread only fills this
// record; the message-loop thread takes it over once the warm-up has ended, so the globals
// above are only ever touched there.
struct OpenedDevice {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
};
OpenedDevice gOpenedAhead;
bool gDeviceAwaited = false; // started with startSoon, device not taken over yet

OpenedDevice openDevice() {
    OpenedDevice opened;
    opened.device = alcOpenDevice(nullptr);
    if (!opened.device)
        return opened;
    opened.context = alcCreateContext(opened.device, nullptr);
    if (!opened.context || !alcMakeContextCurrent(opened.context)) {
        if (opened.context)
            alcDestroyContext(opened.context);
        alcCloseDevice(opened.device);
        return {};
    }
    return opened;
}

void takeOver(OpenedDevice opened) {
    gDevice = opened.device;
    gContext = opened.context;
    if (gContext && alcIsExtensionPresent(gDevice, "ALC_SOFT_pause_device")) {
        gPauseDevice = reinterpret_cast<LPALCDEVICEPAUSESOFT>(
            alcGetProcAddress(gDevice, "alcDevicePauseSOFT"));
        gResumeDevice = reinterpret_cast<LPALCDEVICERESUMESOFT>(
            alcGetProcAddress(gDevice, "alcDeviceResumeSOFT"));
    }
    gDevicePaused = false;
}

void openAhead() {
    gOpenedAhead = openDevice();
}

// Where a device is needed: takes over the one the warm-up opened, or opens it now when the
// warm-up has not run (unless only closing follows).
void settle(bool openNow = true) {
    if (!gDeviceAwaited)
        return;
    awaitWarmUp();
    gDeviceAwaited = false;
    takeOver(gOpenedAhead.device || !openNow ? gOpenedAhead : openDevice());
    gOpenedAhead = {};
    AudioSystem::restIfQuiet();
}

// Audio queued ahead of the mixer. A service step comes every 40 ms; two seconds leave a wide
// margin for a stalled frame without holding many queue entries for a short click.
constexpr int64_t kAheadMicros = 2000000;
constexpr int32_t kMaxAhead = 256;

} // namespace

void AudioSystem::preferCommonBackends() {
    setenv("ALSOFT_DRIVERS", "pulse,alsa", 0);
}

int32_t AudioSystem::start() {
    if (gStarted) {
        settle();
        return 0;
    }
    takeOver(openDevice());
    gStarted = true;
    restIfQuiet();
    return 0;
}

void AudioSystem::startSoon() {
    if (gStarted)
        return;
    gStarted = true;
    gDeviceAwaited = true;
}

void AudioSystem::openAheadOnWarmUp() {
    if (gDeviceAwaited)
        warmUp(openAhead);
}

void AudioSystem::restIfQuiet() {
    if (gDevicePaused || !gPauseDevice || !gResumeDevice || !gDevice)
        return;
    for (const Voice* voice : gVoices)
        if (voice->live() && isPlaying(voice->source_))
            return;
    gPauseDevice(gDevice);
    gDevicePaused = true;
}

void AudioSystem::stop() {
    if (!gStarted)
        return;
    settle(false);
    wakeDevice();
    gPauseDevice = nullptr;
    gResumeDevice = nullptr;
    if (gContext) {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(gContext);
    }
    if (gDevice)
        alcCloseDevice(gDevice);
    gContext = nullptr;
    gDevice = nullptr;
    gStarted = false;
    ++gGeneration;
    gVoices.clear();
}

bool AudioSystem::deviceResting() {
    return gDevicePaused;
}

bool AudioSystem::started() {
    return gStarted;
}
bool AudioSystem::hasDevice() {
    settle();
    return gContext != nullptr;
}

int32_t AudioSystem::soundingVoices() {
    int32_t count = 0;
    for (const Voice* voice : gVoices)
        if (voice->live() && !voice->finished())
            ++count;
    return count;
}

Voice::~Voice() {
    unload();
}

bool Voice::current() const {
    return generation_ == gGeneration && gContext;
}

bool Voice::load(const int16_t* samples, int64_t frames, int32_t channels, int32_t rate) {
    unload();
    settle();
    if (!gContext || frames <= 0 || rate <= 0 || (channels != 1 && channels != 2))
        return false;
    int64_t bytes = frames * channels * int64_t(sizeof(int16_t));
    if (bytes > INT32_MAX)
        return false;
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR)
        return false;
    alBufferData(buffer, channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, samples,
                 ALsizei(bytes), rate);
    ALuint source = 0;
    if (alGetError() == AL_NO_ERROR)
        alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) {
        // Out of sources or memory: this voice stays silent and its player keeps time alone.
        alDeleteBuffers(1, &buffer);
        return false;
    }
    buffer_ = buffer;
    source_ = source;
    hasBuffer_ = hasSource_ = true;
    generation_ = gGeneration;
    int64_t passMicros = frames * 1000000 / rate;
    ahead_ = int32_t(
        std::clamp<int64_t>(kAheadMicros / std::max<int64_t>(passMicros, 1) + 1, 2, kMaxAhead));
    gVoices.push_back(this);
    return true;
}

void Voice::unload() {
    if (current()) {
        if (hasSource_) {
            alSourceStop(source_);
            alDeleteSources(1, &source_);
        }
        if (hasBuffer_)
            alDeleteBuffers(1, &buffer_);
    }
    gVoices.erase(std::remove(gVoices.begin(), gVoices.end(), this), gVoices.end());
    hasSource_ = hasBuffer_ = false;
    source_ = buffer_ = 0;
    passes_ = queued_ = 0;
    AudioSystem::restIfQuiet();
}

bool Voice::live() const {
    return hasSource_ && current();
}

void Voice::queue(int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        alSourceQueueBuffers(source_, 1, &buffer_);
    queued_ += count;
}

void Voice::start(int32_t passes) {
    if (!live())
        return;
    alSourceStop(source_);
    alSourcei(source_, AL_BUFFER, 0);
    passes_ = passes == 0 ? 1 : passes;
    queued_ = 0;
    if (passes_ < 0) {
        // Endless: the mixer wraps the one buffer by itself, without a seam.
        alSourcei(source_, AL_BUFFER, ALint(buffer_));
        alSourcei(source_, AL_LOOPING, AL_TRUE);
    } else {
        alSourcei(source_, AL_LOOPING, AL_FALSE);
        queue(std::min(passes_, ahead_));
    }
    wakeDevice();
    alSourcePlay(source_);
}

void Voice::pause() {
    if (!live())
        return;
    alSourcePause(source_);
    AudioSystem::restIfQuiet();
}

void Voice::resume() {
    if (!live())
        return;
    ALint state = 0;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    if (state == AL_PAUSED) {
        wakeDevice();
        alSourcePlay(source_);
    }
}

void Voice::halt() {
    if (!live())
        return;
    alSourceStop(source_);
    alSourcei(source_, AL_BUFFER, 0);
    passes_ = queued_ = 0;
    AudioSystem::restIfQuiet();
}

void Voice::topUp() {
    if (!live() || passes_ <= 0)
        return;
    ALint processed = 0;
    alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
    ALint state = 0;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    ALint waiting = 0;
    alGetSourcei(source_, AL_BUFFERS_QUEUED, &waiting);
    waiting -= processed;
    if (queued_ >= passes_ || state == AL_PAUSED)
        return;
    // Played-out entries are removed only while more passes follow, so that the last pass
    // stays on the queue and the stopped state below means "all played".
    for (ALint i = 0; i < processed; ++i) {
        ALuint done = 0;
        alSourceUnqueueBuffers(source_, 1, &done);
    }
    int32_t more = std::min(passes_ - queued_, ahead_ - waiting);
    if (more > 0)
        queue(more);
    // The mixer ran dry between two service steps: carry on (with a gap) rather than end early.
    if (state == AL_STOPPED) {
        wakeDevice();
        alSourcePlay(source_);
    }
}

bool Voice::finished() const {
    if (!live() || passes_ == 0)
        return true;
    if (passes_ < 0)
        return false;
    ALint state = 0;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    if (state != AL_STOPPED || queued_ < passes_)
        return false;
    AudioSystem::restIfQuiet();
    return true;
}

int64_t Voice::playedFrames() const {
    if (!live())
        return 0;
    ALint offset = 0;
    alGetSourcei(source_, AL_SAMPLE_OFFSET, &offset);
    return offset;
}

} // namespace platform
