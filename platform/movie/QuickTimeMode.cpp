/*
 * Finds the video drawing mode by walking boxes nested moov, trak, then tkhd and mdia, minf, vmhd.
 * Each level except trak returns the result of the inner walk it starts. A trak returns true only
 * when its vmhd was read and its track is enabled.
 */
#include "platform/movie/QuickTimeMode.h"

#include "platform/movie/QuickTimeBoxes.h"

namespace platform {

using namespace quicktime;

bool readVideoMode(ByteSource& source, int32_t& mode, uint32_t& key) {
    BoxWalker walker{source};
    return walker.each(0, source.size, [&](uint32_t type, int64_t start, int64_t end) {
        if (type != fourcc("moov"))
            return false;
        return walker.each(start, end, [&](uint32_t type, int64_t start, int64_t end) {
            if (type != fourcc("trak"))
                return false;
            bool enabled = true;
            bool found = false;
            walker.each(start, end, [&](uint32_t type, int64_t start, int64_t end) {
                if (type == fourcc("tkhd")) {
                    uint8_t head[4];
                    if (source.readAt(start, head, 4))
                        enabled = (head[3] & 1) != 0;
                    return false;
                }
                if (type != fourcc("mdia"))
                    return false;
                return walker.each(start, end, [&](uint32_t type, int64_t start, int64_t end) {
                    if (type != fourcc("minf"))
                        return false;
                    return walker.each(start, end, [&](uint32_t type, int64_t start, int64_t) {
                        uint8_t box[12];
                        // After version and flags, vmhd holds the graphics mode at offset 4 and
                        // three 16-bit colour channels at 6, 8 and 10. Example: 0xFF00, 0x0000,
                        // 0x80FF give key 0xFF0080.
                        if (type != fourcc("vmhd") || !source.readAt(start, box, 12))
                            return false;
                        // Only the keyed mode changes what reaches the stage; every other
                        // mode (copy, dither copy, blends) is shown as a plain copy.
                        mode = be16(box + 4) == 36 ? 36 : 0;
                        // 16-bit channels: the high byte is the 8-bit value.
                        key = (uint32_t(box[6]) << 16) | (uint32_t(box[8]) << 8) | box[10];
                        found = true;
                        return true;
                    });
                });
            });
            // A missing or unreadable tkhd leaves the track enabled; otherwise a false here lets
            // the walk try the next trak.
            return found && enabled;
        });
    });
}

} // namespace platform
