#pragma once
// Player files laid out byte by byte, as the program must read and write them.

#include "players/Player.h"

#include <cstdint>
#include <string>

// Little-endian bytes as the player file holds them.
inline std::string le(uint32_t value) {
    return {char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
}

inline std::string header(const std::string& name, int32_t score, int32_t lesson, uint32_t activity,
                          int32_t count) {
    std::string bytes = name.substr(0, 32);
    bytes.resize(32, '\0');
    return bytes + le(uint32_t(score)) + le(uint32_t(lesson)) + le(activity) + le(uint32_t(count));
}

inline std::string record(const TestResult& r) {
    return le(r.activity) + le(r.finishedAt) + le(uint32_t(r.list)) + le(uint32_t(r.correct)) +
           le(uint32_t(r.attempted)) + le(uint32_t(r.elapsedMs));
}

inline void add(Player& player, const TestResult& r) {
    player.addResult(r.activity, r.finishedAt, r.list, r.correct, r.attempted, r.elapsedMs);
}
