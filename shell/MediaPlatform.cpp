/*
 * Brings the media layer up in steps and takes it down again, calling each step through a table of
 * function pointers that tests may swap for their own. start runs initialise, enter and the
 * version check in that order and sets a flag after each step that succeeds, so a throw part-way
 * leaves only the finished steps recorded. stop reads those flags and undoes the steps in reverse
 * order.
 */
#include "shell/MediaPlatform.h"

#include "foundation/ErrorDescriptor.h"
#include "platform/sound/MediaLayer.h"

MediaPlatform gMediaPlatform;

namespace {

const MediaPlatform::Steps kRealSteps = {
    platform::initializeMediaLayer, platform::enterMediaLayer,     platform::mediaLayerVersion,
    platform::exitMediaLayer,       platform::terminateMediaLayer,
};
// Every call in start and stop goes through this pointer, so one replaced table changes all five
// steps at once.
const MediaPlatform::Steps* gSteps = &kRealSteps;

} // namespace

void MediaPlatform::setStepsForTesting(const Steps* steps) {
    gSteps = steps ? steps : &kRealSteps;
}

int32_t MediaPlatform::encodeVersion(const char* version) {
    uint32_t encoded = 0;
    int position = 24;
    // A null string ends the loop at once and gives 0. For example, "6.1.2" puts 6 at bit 24, 1 at
    // bit 20 and 2 at bit 16, giving 0x06120000.
    for (const char* p = version; p && *p; ++p) {
        if (*p >= '0' && *p <= '9') {
            if (position >= 0 && position <= 28)
                encoded = (encoded & ~(0xFu << position)) | (uint32_t(*p - '0') << position);
        } else if (*p == '.') {
            position -= 4;
        }
    }
    return int32_t(encoded);
}

void MediaPlatform::start(const char* requiredVersion) {
    if (int32_t result = gSteps->initialize())
        throw new ErrorDescriptor(result, "Failed to initialize QuickTime Media Layer.");
    qtmlInitialised_ = true;
    if (int32_t result = gSteps->enter())
        throw new ErrorDescriptor(result, "Failed to initialize QuickTime.");
    moviesEntered_ = true;
    const int32_t required = encodeVersion(requiredVersion);
    int32_t version = 0;
    if (int32_t result = gSteps->version(&version))
        throw new ErrorDescriptor(result, "QuickTime Gestalt failed.");
    // If the check fails here, both flags are already set, so stop still exits and terminates.
    if (version < required)
        throw new ErrorDescriptor(0, "QuickTime version %s is required.", requiredVersion);
}

void MediaPlatform::stop() {
    if (moviesEntered_)
        gSteps->exit();
    moviesEntered_ = false;
    if (qtmlInitialised_)
        gSteps->terminate();
    qtmlInitialised_ = false;
}
