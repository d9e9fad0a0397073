#pragma once
// The media layer's start and stop as the application shell sees them: two start steps, each
// with a failure code, a version to check, and the two matching stop steps.
//
// Starting is quick: the audio output is made ready by the warm-up, which the stage starts once
// its window shows the first picture, or by the first sound, whichever comes first; the
// decoding libraries (MediaLibraries.h) by the first movie or sound we do not read ourselves
// (uncompressed sounds and QuickTime Animation movies never need them). A missing audio
// device is not a failure; decoding libraries that are missing, not the ones we were built against
// or without the demuxers and decoders our media need (movies, mp3, aif, wav) fail the first media
// that needs them ("Failed to initialize QuickTime Media Layer." with the code).

#include <cstdint>

namespace platform {

int32_t initializeMediaLayer();
int32_t enterMediaLayer();
// The layer's version, encoded one digit per 4-bit field from bit 24 down.
int32_t mediaLayerVersion(int32_t* version);
// Starts making the media layer ready on another thread; returns at once. Only after a start,
// and at most once.
void warmUpMediaLayer();
void exitMediaLayer();
void terminateMediaLayer();

// Whether the decoding libraries have been loaded (asking loads nothing).
bool mediaLibrariesLoaded();
// Looks for the decoding libraries in `folder` only (null: where the dynamic loader looks), so
// that a test can run as a machine without them does. Before the first load.
void loadMediaLibrariesFromForTesting(const char* folder);

} // namespace platform
