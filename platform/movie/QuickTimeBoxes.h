#pragma once
// Walking the boxes of a QuickTime file over a ByteReader, for the readers of this folder that
// look into the file themselves (QuickTimeMode.h, QuickTimeAnimation.h). Every walk is bounded:
// a box never reaches past its parent, and a budget of boxes looked at stops a hostile file
// from keeping us walking.

#include "platform/sound/PlainPcm.h"

#include <cstdint>

namespace platform::quicktime {

inline uint32_t be32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
inline uint16_t be16(const uint8_t* p) {
    return uint16_t((p[0] << 8) | p[1]);
}
inline uint64_t be64(const uint8_t* p) {
    return (uint64_t(be32(p)) << 32) | be32(p + 4);
}

constexpr uint32_t fourcc(const char (&s)[5]) {
    return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) |
           (uint32_t(uint8_t(s[2])) << 8) | uint32_t(uint8_t(s[3]));
}

struct BoxWalker {
    ByteReader& source;
    int budget = 4096; // boxes looked at

    // Calls visit(type, payloadStart, end) for each box in [start, end); stops when it returns
    // true. True when a visit did; false at the end, or at a box that does not fit its parent.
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
                uint64_t large = be64(head + 8);
                size = large > uint64_t(INT64_MAX) ? INT64_MAX : int64_t(large);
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

} // namespace platform::quicktime
