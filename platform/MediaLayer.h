#pragma once
// The media layer's start and stop as the application shell sees them: two start steps, each
// with a failure code, a version to check, and the two matching stop steps.
//
// Initialising opens the audio output (AudioSystem: a missing device is not a failure, a
// decoding library other than the one we were built against is). Entering checks that the
// demuxers and decoders our media need (movies, mp3, aif, wav) are present.

#include <cstdint>

namespace platform {

int32_t initializeMediaLayer();
int32_t enterMediaLayer();
// The layer's version, encoded one digit per 4-bit field from bit 24 down.
int32_t mediaLayerVersion(int32_t* version);
void exitMediaLayer();
void terminateMediaLayer();

} // namespace platform
