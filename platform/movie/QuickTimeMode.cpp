#include "platform/movie/QuickTimeMode.h"

namespace platform {
namespace {

uint32_t be32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
uint16_t be16(const uint8_t* p) {
    return uint16_t((p[0] << 8) | p[1]);
}

struct BoxWalker {
    ByteSource& source;
    int budget = 4096; // boxes looked at, so a hostile file cannot keep us walking

    // Calls visit(type, payloadStart, end) for each box in [start, end); stops when it
    // returns true.
    template <typename Visit> bool each(int64_t start, int64_t end, Visit visit) {
        int64_t at = start;
        while (at + 8 <= end && budget-- > 0) {
            uint8_t head[16];
            if (!source.readAt(at, head, 8))
                return false;
            int64_t size = be32(head);
            uint32_t type = be32(head + 4);
            int64_t payload = at + 8;
            if (size == 1) {
                if (!source.readAt(at + 8, head + 8, 8))
                    return false;
                size = int64_t((uint64_t(be32(head + 8)) << 32) | be32(head + 12));
                payload = at + 16;
            } else if (size == 0) {
                size = end - at;
            }
            if (size < payload - at || size > end - at)
                return false;
            if (visit(type, payload, at + size))
                return true;
            at += size;
        }
        return false;
    }
};

constexpr uint32_t fourcc(const char (&s)[5]) {
    return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) |
           (uint32_t(uint8_t(s[2])) << 8) | uint32_t(uint8_t(s[3]));
}

} // namespace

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
            return found && enabled;
        });
    });
}

} // namespace platform
