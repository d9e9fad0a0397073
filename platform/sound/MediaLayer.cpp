#include "platform/sound/MediaLayer.h"

#include "platform/sound/AudioSystem.h"
#include "platform/sound/MediaLibraries.h"

namespace platform {

// Nothing slow happens here: the audio device is opened by `warmUpMediaLayer` once the window
// shows, or by its first use, and the decoding libraries by the first movie or sound that needs
// them (MediaLibraries.h). Whether the libraries are there and
// complete is known then, and a failure is reported by the media that needed them.
int32_t initializeMediaLayer() {
    AudioSystem::startSoon();
    return 0;
}

int32_t enterMediaLayer() {
    return 0;
}

int32_t mediaLayerVersion(int32_t* version) {
    *version = AudioSystem::kVersion;
    return 0;
}

void warmUpMediaLayer() {
    if (AudioSystem::started())
        AudioSystem::openAheadOnWarmUp();
}

void exitMediaLayer() {}

void terminateMediaLayer() {
    finishWarmUp();
    AudioSystem::stop();
}

} // namespace platform
