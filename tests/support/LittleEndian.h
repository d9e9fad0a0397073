#pragma once
// Appends little-endian integers to a byte vector: the layout of the WAV and BMP fixtures.

#include <cstdint>
#include <vector>

namespace fixtures {

inline void putLE(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

} // namespace fixtures
