// Reading and writing an open file.
//
// Open files are plain descriptors read and written without buffering, so size, position and
// the bytes on disk always agree (line reading reads a piece and gives back what lies past the
// line).

#include "foundation/FileSpec.h"
#include "foundation/FileSpecInternals.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace filespec_internals;

// ---- Reading and writing

bool FileSpec::open(bool forWriting, Links links) {
    if (!isFile() || isOpen()) {
        problem_ = isOpen() ? Problem::Other : isFolder() ? Problem::Folder : Problem::Missing;
        return false;
    }
    const int fd = openRegularFile(path_.text(), forWriting, links == Links::Follow, problem_);
    if (fd < 0) {
        return false;
    }
    problem_ = Problem::None;
    fd_ = fd;
    writeMode_ = forWriting;
    return true;
}

int32_t FileSpec::size() const {
    struct stat info {};
    if (!isOpen() || ::fstat(fd_, &info) != 0) {
        return 0;
    }
    return clampToInt32(info.st_size);
}

int32_t FileSpec::position() const {
    if (!isOpen()) {
        return -1;
    }
    const off_t at = ::lseek(fd_, 0, SEEK_CUR);
    return at < 0 ? -1 : clampToInt32(at);
}

void FileSpec::readBytes(void* buffer, int32_t count) {
    if (buffer == nullptr || count <= 0) {
        return;
    }
    auto* bytes = static_cast<uint8_t*>(buffer);
    const size_t got = isOpen() ? readFully(fd_, bytes, size_t(count)) : 0;
    std::memset(bytes + got, 0, size_t(count) - got);
}

void FileSpec::writeBytes(const void* buffer, int32_t count) {
    if (!isOpen() || !writeMode_ || buffer == nullptr || count <= 0) {
        return;
    }
    writeFully(fd_, static_cast<const uint8_t*>(buffer), size_t(count));
}

int32_t FileSpec::readInteger() {
    uint8_t bytes[4];
    readBytes(bytes, 4);
    return int32_t(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                   uint32_t(bytes[3]) << 24);
}

void FileSpec::writeInteger(int32_t value) {
    const uint32_t v = uint32_t(value);
    const uint8_t bytes[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    writeBytes(bytes, 4);
}

void FileSpec::readLine(char* buffer, int32_t size) {
    // Read a piece at a time and give back what lies past the line, so the position ends just
    // after the line end as if read byte by byte, at one read per line instead of one per byte.
    // Without room for even the terminator the line is still consumed, so a caller that loops
    // until the end of the file gets there.
    int32_t stored = 0;
    uint8_t piece[256];
    bool ended = false;
    while (isOpen() && !ended) {
        const off_t start = ::lseek(fd_, 0, SEEK_CUR);
        const size_t got = readFully(fd_, piece, sizeof piece);
        if (got == 0 || start < 0) {
            break;
        }
        size_t used = 0;
        while (used < got && !ended) {
            const uint8_t byte = piece[used++];
            ended = byte == '\r' || byte == '\n';
            if (!ended && buffer != nullptr && stored < size - 1) {
                buffer[stored++] = char(byte);
            }
            // CR LF, LF and a lone CR all end a line.
            if (byte == '\r' && used < got && piece[used] == '\n') {
                ++used;
            } else if (byte == '\r' && used == got) {
                uint8_t next = 0;
                if (readFully(fd_, &next, 1) == 1 && next != '\n') {
                    ::lseek(fd_, -1, SEEK_CUR);
                }
            }
        }
        if (used < got) {
            ::lseek(fd_, start + off_t(used), SEEK_SET);
        }
    }
    if (buffer != nullptr && size > 0) {
        buffer[stored] = 0;
    }
}

void FileSpec::writeLine(const char* text) {
    if (text != nullptr) {
        writeBytes(text, clampToInt32(off_t(std::strlen(text))));
    }
    writeBytes("\r\n", 2);
}

void FileSpec::close() {
    if (!isOpen()) {
        return;
    }
    if (writeMode_) {
        const off_t at = ::lseek(fd_, 0, SEEK_CUR);
        if (at >= 0 && ::ftruncate(fd_, at) != 0) {
            // Nothing to report to: the file simply keeps its old tail.
        }
    }
    ::close(fd_); // also releases the lock
    fd_ = -1;
    writeMode_ = false;
}

FileSpec::Problem FileSpec::readStart(const char* path, std::string& bytes, size_t most,
                                      bool head) {
    bytes.clear();
    Problem problem = Problem::None;
    const int fd = path != nullptr ? openDataFile(AT_FDCWD, path, O_RDONLY, problem) : -1;
    if (fd < 0) {
        return path != nullptr ? problem : Problem::Other;
    }
    struct stat info {};
    if (!head &&
        (::fstat(fd, &info) != 0 || info.st_size > off_t(std::min<size_t>(most, INT64_MAX)))) {
        ::close(fd);
        return Problem::TooBig;
    }
    try {
        bytes.resize(most + (head ? 0 : 1));
        bytes.resize(readFully(fd, reinterpret_cast<uint8_t*>(bytes.data()), bytes.size()));
    } catch (const std::bad_alloc&) {
        bytes.clear();
        problem = Problem::TooBig;
    }
    ::close(fd);
    if (!head && bytes.size() > most) {
        bytes.clear();
        return Problem::TooBig; // grew while we read
    }
    return problem;
}
