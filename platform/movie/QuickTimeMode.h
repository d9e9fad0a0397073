#pragma once
// The drawing mode a QuickTime movie's video carries in its 'vmhd' box (graphics mode and
// colour), which FFmpeg does not report. Only the keyed mode (36) changes what reaches the
// stage; every other mode is shown as a plain copy.

#include "platform/movie/MovieBytes.h"

#include <cstdint>

namespace platform {

// Looks at the first enabled track that has a 'vmhd' box; false when there is none (the mode
// and key are then left as they were). The walk is bounded, so a hostile file cannot keep it
// going.
bool readVideoMode(ByteSource& source, int32_t& mode, uint32_t& key);

} // namespace platform
