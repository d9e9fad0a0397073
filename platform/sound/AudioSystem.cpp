#include "platform/sound/AudioSystem.h"

#include "platform/sound/MediaClock.h"
#include "platform/sound/MediaLibraries.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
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

// A device paused and resumed again within moments (the next key click while the child types)
// starts its next sound late on a sound server: it rests only once nothing has played for a
// while. A single-shot timer on the message loop looks again when that time is up; without a
// message loop the device rests at once.
constexpr int64_t kRestAfterMicros = 1000000;
int64_t gLastSounding = 0; // media clock when a voice was last started or seen playing
bool gSounded = false;     // whether one has, since the device was opened
// Goes with the application that owns it.
QPointer<QTimer> gRestTimer;

void lookAgainLater(int64_t micros) {
    if (!gRestTimer) {
        gRestTimer = new QTimer(QCoreApplication::instance());
        gRestTimer->setSingleShot(true);
        QObject::connect(gRestTimer, &QTimer::timeout, [] { AudioSystem::restIfQuiet(); });
    }
    gRestTimer->start(int((micros + 999) / 1000));
}

void wakeDevice() {
    gLastSounding = mediaClockMicros();
    gSounded = true;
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

// ALSA reports every card it fails to open on standard error through its own handler; OpenAL
// loads the same library, so a quiet handler set here takes their place. A machine without
// ALSA skips this, as OpenAL does.
void quietAlsaHandler(const char*, int, const char*, int, const char*, ...) {}

void quietAlsa() {
    // Outputs chosen without ALSA (the null output of a machine without sound) never load it.
    const char* drivers = std::getenv("ALSOFT_DRIVERS");
    if (drivers && !std::strstr(drivers, "alsa"))
        return;
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!alsa)
        return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
        set(quietAlsaHandler);
    // Left open: OpenAL holds the library for the rest of the run anyway.
}

bool fileExists(const std::string& path) {
    struct stat info;
    return !path.empty() && stat(path.c_str(), &info) == 0;
}

// Whether a sound server seems to be there: its socket exists (a server named by address
// elsewhere is taken to be there).
bool soundServerKnown() {
    if (const char* server = std::getenv("PULSE_SERVER"); server && *server) {
        const std::string named = server;
        return named.rfind("unix:", 0) != 0 || fileExists(named.substr(5));
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return runtime && fileExists(std::string(runtime) + "/pulse/native");
}

bool soundCardKnown() {
    std::FILE* cards = std::fopen("/proc/asound/cards", "r");
    if (!cards)
        return false;
    char line[128] = {};
    bool any = std::fgets(line, sizeof line, cards) && !std::strstr(line, "no soundcards");
    std::fclose(cards);
    return any;
}

// Why no device could be opened, as far as can be seen from outside the libraries.
std::string silentReason() {
    const char* drivers = std::getenv("ALSOFT_DRIVERS");
    const std::string chosen = drivers ? drivers : "";
    if (chosen != "pulse,alsa")
        return "no output of ALSOFT_DRIVERS=" + chosen + " could be opened";
    const bool server = soundServerKnown();
    const bool card = soundCardKnown();
    if (!server && !card)
        return "no sound server is running and no sound card was found";
    if (!server)
        return "no sound server is running and the sound card could not be opened";
    if (!card)
        return "the sound server did not answer and no sound card was found";
    return "neither the sound server nor the sound card could be opened";
}

void sayRunningSilent(const std::string& why) {
    std::fprintf(stderr, "Vocky Tappit Assessment: %s; running silent.\n", why.c_str());
}

OpenedDevice openDevice() {
    OpenedDevice opened;
    quietAlsa();
    opened.device = alcOpenDevice(nullptr);
    if (!opened.device) {
        sayRunningSilent(silentReason());
        return opened;
    }
    opened.context = alcCreateContext(opened.device, nullptr);
    if (!opened.context || !alcMakeContextCurrent(opened.context)) {
        if (opened.context)
            alcDestroyContext(opened.context);
        alcCloseDevice(opened.device);
        sayRunningSilent("the audio device opened but refused to play");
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
    gSounded = false;
}

// Voices made in the closed context become inert (their generation is old) and keep time alone.
void closeDevice() {
    if (gRestTimer)
        gRestTimer->stop();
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
    ++gGeneration;
    gVoices.clear();
}

// A sound server that goes away (ended, restarted, crashed) disconnects the device: its sources
// stop and never sound again. The device is closed then and the rest of the run is silent, each
// player keeping time by its clock as without a device.
bool deviceLost() {
    if (!gDevice)
        return false;
    ALCint connected = ALC_TRUE;
    alcGetIntegerv(gDevice, ALC_CONNECTED, 1, &connected);
    if (connected)
        return false;
    sayRunningSilent("the sound device went away");
    closeDevice();
    return true;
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
    // OpenAL's own error lines mean nothing to a teacher; a missing device is said in one line
    // of ours instead. ALSOFT_LOGLEVEL set by the user still wins.
    setenv("ALSOFT_LOGLEVEL", "0", 0);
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
    // A device already opened by a first sound leaves the warm-up only the libraries to load.
    warmUp(gDeviceAwaited ? openAhead : nullptr);
}

void AudioSystem::restIfQuiet() {
    if (gDevicePaused || !gPauseDevice || !gResumeDevice || !gDevice)
        return;
    const int64_t now = mediaClockMicros();
    for (const Voice* voice : gVoices)
        if (voice->live() && isPlaying(voice->source_)) {
            gLastSounding = now;
            return;
        }
    const int64_t quietFor = now - gLastSounding;
    if (gSounded && quietFor < kRestAfterMicros && QCoreApplication::instance()) {
        lookAgainLater(kRestAfterMicros - quietFor);
        return;
    }
    gPauseDevice(gDevice);
    gDevicePaused = true;
}

void AudioSystem::stop() {
    if (!gStarted)
        return;
    settle(false);
    closeDevice();
    gStarted = false;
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
    deviceLost();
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
    if (deviceLost() || !live())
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

// The device does not rest here: a halt is most often the first half of a restart (a key
// click played again while the last one sounds), and a pause and resume of the device between
// the two lose the new start on a sound server. It rests at the next end or unload instead.
void Voice::halt() {
    if (!live())
        return;
    alSourceStop(source_);
    alSourcei(source_, AL_BUFFER, 0);
    passes_ = queued_ = 0;
}

void Voice::topUp() {
    if (deviceLost() || !live() || passes_ <= 0)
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
