// A FileSpec holds an absolute path and what was true of the object there at the last refresh.
// Open files are plain descriptors read and written without buffering, so size, position and
// the bytes on disk always agree (line reading steps back one byte after a lone CR).

#include "foundation/FileSpec.h"

#include "platform/FileDialogs.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int32_t clampToInt32(off_t value) {
    return value > off_t(INT32_MAX) ? INT32_MAX : int32_t(value);
}

// Moves up to count bytes with read or write, retrying after signals; returns how many moved.
template <typename Byte, typename Transfer>
size_t transferFully(int fd, Byte* bytes, size_t count, Transfer transfer) {
    size_t done = 0;
    while (done < count) {
        const ssize_t moved = transfer(fd, bytes + done, count - done);
        if (moved < 0 && errno == EINTR) {
            continue;
        }
        if (moved <= 0) {
            break;
        }
        done += size_t(moved);
    }
    return done;
}

size_t readFully(int fd, uint8_t* buffer, size_t count) {
    return transferFully(fd, buffer, count, ::read);
}

void writeFully(int fd, const uint8_t* bytes, size_t count) {
    transferFully(fd, bytes, count, ::write);
}

String joined(const String& folder, const char* name) {
    String path(folder);
    if (path.charAt(path.length() - 1) != '/') {
        path.append('/');
    }
    path.append(name);
    return path;
}

} // namespace

FileSpec::FileSpec() = default;

FileSpec::~FileSpec() {
    close();
}

// ---- Designating

void FileSpec::designate(const String& path) {
    path_ = path;
    const int32_t slash = path_.indexOfNth('/', path_.countOf('/') - 1);
    name_.assign(path_.text() + (slash < path_.length() ? slash + 1 : 0));
    refresh();
}

void FileSpec::refresh() {
    struct stat info {};
    exists_ = path_.length() > 0 && ::stat(path_.text(), &info) == 0;
    isFolder_ = exists_ && S_ISDIR(info.st_mode);
}

bool FileSpec::setFromPath(const char* path) {
    close();
    path_.clear();
    name_.clear();
    exists_ = false;
    isFolder_ = false;

    std::error_code error;
    std::filesystem::path absolute;
    if (path == nullptr) {
        absolute = std::filesystem::current_path(error);
    } else if (*path != 0) {
        absolute = std::filesystem::absolute(path, error);
    }
    if (error || absolute.empty()) {
        return false;
    }
    std::string normal = absolute.lexically_normal().string();
    while (normal.size() > 1 && normal.back() == '/') {
        normal.pop_back();
    }
    designate(String(normal.c_str()));
    return exists_;
}

bool FileSpec::setFrom(const FileSpec* other) {
    if (other == nullptr) {
        return setFromPath("");
    }
    const std::string path = other->path_.text(); // other may be this
    return setFromPath(path.c_str());
}

bool FileSpec::child(const char* name) {
    if (!isFolder() || name == nullptr || *name == 0) {
        return false;
    }
    String path = joined(path_, name);
    struct stat info {};
    if (::lstat(path.text(), &info) != 0 && std::strchr(name, '/') == nullptr) {
        std::vector<String> names;
        listEntries(names);
        for (const String& entry : names) {
            if (entry.compareNoCase(name) == 0) {
                path = joined(path_, entry.text());
                break;
            }
        }
    }
    designate(path);
    return exists_;
}

void FileSpec::parent() {
    const int32_t slash = path_.indexOfNth('/', path_.countOf('/') - 1);
    if (slash < 0 || slash >= path_.length()) {
        return; // empty: nothing to step up from
    }
    String up(path_);
    up.keep(0, slash == 0 ? 1 : slash);
    designate(up);
}

void FileSpec::fullPath(char* buffer, int32_t size) const {
    if (buffer == nullptr || size <= 0) {
        return;
    }
    const int32_t length = std::min(path_.length(), size - 1);
    std::memcpy(buffer, path_.text(), size_t(length));
    buffer[length] = 0;
}

bool FileSpec::listEntries(std::vector<String>& names) const {
    names.clear();
    DIR* folder = ::opendir(path_.text());
    if (folder == nullptr) {
        return false;
    }
    while (const dirent* entry = ::readdir(folder)) {
        names.emplace_back(entry->d_name);
    }
    ::closedir(folder);
    // The order the file system lists in is arbitrary; indexes must mean the same entry from
    // one listing to the next.
    std::sort(names.begin(), names.end(),
              [](const String& a, const String& b) { return std::strcmp(a.text(), b.text()) < 0; });
    return true;
}

int32_t FileSpec::entryCount() const {
    std::vector<String> names;
    if (!isFolder() || !listEntries(names)) {
        return 0;
    }
    return clampToInt32(off_t(names.size()));
}

bool FileSpec::selectEntry(int32_t index) {
    if (!isFolder()) {
        return false;
    }
    std::vector<String> names;
    if (!listEntries(names) || names.empty()) {
        return exists_;
    }
    const size_t chosen = std::min(size_t(std::max(index, 0)), names.size() - 1);
    designate(joined(path_, names[chosen].text()));
    return exists_;
}

// ---- Creating and removing

bool FileSpec::createFolder() {
    if (!exists_ && path_.length() > 0) {
        ::mkdir(path_.text(), 0777);
        refresh();
    }
    return isFolder();
}

bool FileSpec::createFile(uint32_t /*fileType*/, uint32_t /*creator*/) {
    if (!exists_ && path_.length() > 0) {
        const int fd = ::open(path_.text(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
        }
        refresh();
    }
    return isFile();
}

bool FileSpec::remove() {
    if (exists_) {
        if (isFolder_) {
            ::rmdir(path_.text());
        } else {
            ::unlink(path_.text());
        }
        refresh();
    }
    return !exists_;
}

// ---- Reading and writing

bool FileSpec::open(bool forWriting) {
    if (!isFile() || isOpen()) {
        return false;
    }
    const int fd = ::open(path_.text(), (forWriting ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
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
    // Without room for even the terminator the line is still consumed, so a caller that loops
    // until the end of the file gets there.
    int32_t stored = 0;
    uint8_t byte = 0;
    bool endedByCR = false;
    while (isOpen() && readFully(fd_, &byte, 1) == 1) {
        if (byte == '\r' || byte == '\n') {
            endedByCR = byte == '\r';
            break;
        }
        if (buffer != nullptr && stored < size - 1) {
            buffer[stored++] = char(byte);
        }
    }
    if (endedByCR && readFully(fd_, &byte, 1) == 1 && byte != '\n') {
        ::lseek(fd_, -1, SEEK_CUR);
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

// ---- Dialogs

bool FileSpec::chooseFolder(const char* title) {
    const auto chosen = platform::chooseFolderDialog(title ? title : "");
    if (!chosen) {
        return false;
    }
    setFromPath(chosen->c_str());
    return isFolder();
}

bool FileSpec::chooseSaveFile(uint32_t fileType, uint32_t creator, const char* title) {
    const auto chosen = platform::chooseSaveFileDialog(title ? title : "", path_.text(),
                                                       fileType == fourCharCode("TEXT"));
    if (!chosen) {
        return false;
    }
    setFromPath(chosen->c_str());
    if (!exists_) {
        createFile(fileType, creator);
    }
    return isFile();
}
