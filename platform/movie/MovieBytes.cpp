/*
 * Reads a movie's bytes two ways: at any offset, or in order from a stored position through
 * FFmpeg's custom I/O callbacks. Each read goes to memory when memory is set, and to the open file
 * otherwise. loadIntoMemory switches from the file to memory. The calls made for FFmpeg report
 * FFmpeg's error codes. readAt refuses any range outside 0..size.
 */
#include "platform/movie/MovieBytes.h"

#include "platform/sound/MediaLibraries.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platform {

ByteSource::~ByteSource() {
    if (file)
        std::fclose(file);
}

bool ByteSource::readAt(int64_t at, void* buffer, int64_t count) {
    // The test is written as count > size - at so that at + count cannot overflow. For example,
    // with size 100, a read of 20 bytes at 90 is refused rather than read short.
    if (at < 0 || count < 0 || at > size || count > size - at)
        return false;
    if (memory) {
        std::memcpy(buffer, memory + at, size_t(count));
        return true;
    }
    return fseeko(file, at, SEEK_SET) == 0 &&
           std::fread(buffer, 1, size_t(count), file) == size_t(count);
}

int ByteSource::read(uint8_t* buffer, int count) {
    // A position may lie past the end after a seek, so it is compared with >=.
    if (position >= size)
        return AVERROR_EOF;
    int64_t n = std::min<int64_t>(count, size - position);
    if (!readAt(position, buffer, n))
        return AVERROR(EIO);
    position += n;
    return int(n);
}

int64_t ByteSource::seek(int64_t offset, int whence) {
    int64_t base = 0;
    switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE:
        return size;
    case SEEK_SET:
        base = 0;
        break;
    case SEEK_CUR:
        base = position;
        break;
    case SEEK_END:
        base = size;
        break;
    default:
        return AVERROR(EINVAL);
    }
    // Refuses a position that would overflow or fall before 0. A position past the end is allowed,
    // and read then returns AVERROR_EOF.
    if ((offset > 0 && base > INT64_MAX - offset) || base + offset < 0)
        return AVERROR(EINVAL);
    position = base + offset;
    return position;
}

void ByteSource::loadIntoMemory() {
    if (!file)
        return;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (!readAt(0, bytes.data(), size))
        return; // keep reading from the file
    owned = std::move(bytes);
    memory = owned.data();
    std::fclose(file);
    file = nullptr;
}

int readPacket(void* opaque, uint8_t* buffer, int count) {
    return static_cast<ByteSource*>(opaque)->read(buffer, count);
}

int64_t seekSource(void* opaque, int64_t offset, int whence) {
    return static_cast<ByteSource*>(opaque)->seek(offset, whence);
}

} // namespace platform
