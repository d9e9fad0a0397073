#pragma once
// The bytes of an open movie file: read from disk, or from memory once loaded (or when the
// movie was opened over bytes in memory). FFmpeg reads them through `readPacket` and
// `seekSource`; the plain sound reader and the QuickTime box walker read at offsets.

#include "platform/sound/PlainPcm.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace platform {

struct ByteSource final : ByteReader {
    std::FILE* file = nullptr;
    std::vector<uint8_t> owned;
    const uint8_t* memory = nullptr;
    int64_t size = 0;
    int64_t position = 0;

    ByteSource() = default;
    ByteSource(const ByteSource&) = delete;
    ByteSource& operator=(const ByteSource&) = delete;
    ~ByteSource();

    bool readAt(int64_t at, void* buffer, int64_t count) override;
    // Sequential reading and seeking for the demuxer, with FFmpeg's error codes.
    int read(uint8_t* buffer, int count);
    int64_t seek(int64_t offset, int whence);
    // Reads the whole file into memory and closes it; on a read error keeps reading the file.
    void loadIntoMemory();
};

// FFmpeg's callbacks over a ByteSource (the opaque pointer).
int readPacket(void* opaque, uint8_t* buffer, int count);
int64_t seekSource(void* opaque, int64_t offset, int whence);

} // namespace platform
