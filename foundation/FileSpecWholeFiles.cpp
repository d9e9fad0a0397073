// What a whole-file write needs around it: the folder it lands in, the mode a new file takes in
// a shared folder, the temporaries that save goes through, and reading a file past the cache of
// a network file system.
//
// A whole file is written through a temporary beside it, made by mkostemp: O_CREAT | O_EXCL
// under a random name, so nothing planted in the folder is ever followed or overwritten, and
// removed again on every failure. Its name starts with "." and ends in "-" and six random
// characters, so no scan for an extension of ours ever takes it for a file of ours. It is locked
// while in use, so a later save can tell one abandoned by a crash and clear it away.

#include "foundation/FileSpec.h"
#include "foundation/FileSpecInternals.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace filespec_internals {

std::string folderOf(const String& path) {
    const std::string text = path.text();
    const size_t slash = text.rfind('/');
    return slash == 0 ? "/" : text.substr(0, slash);
}

// A new name in a folder lasts only once the folder itself is on the disc.
void syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The process's umask, read without changing it (another thread may be making a file).
mode_t currentUmask() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("Umask:", 0) == 0) {
            return mode_t(std::strtoul(line.c_str() + 6, nullptr, 8));
        }
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

// The read and write bits a file in `folder` needs so that every account that may write the
// folder may also read and replace the file: the group's when the folder is group-writable,
// everyone's when anyone may write it. Only the group's for a secret.
mode_t sharedBits(const std::string& folder, FileSpec::Readers readers) {
    struct stat info {};
    mode_t bits = 0;
    if (::stat(folder.c_str(), &info) == 0) {
        bits |= (info.st_mode & S_IWGRP) ? 0060 : 0;
        bits |= (info.st_mode & S_IWOTH) && readers == FileSpec::Readers::FolderWriters ? 0006 : 0;
    }
    return bits;
}

mode_t withoutOthersFor(mode_t mode, FileSpec::Readers readers) {
    if (readers == FileSpec::Readers::AllOwnerWrites)
        return mode_t((mode & 0600) | 0444);
    return readers == FileSpec::Readers::GroupOnly ? mode_t(mode & ~0007) : mode;
}

namespace {

// Temporaries left by a save that never finished (the program was killed, the machine lost
// power) are removed by a later save of the same file, but only when provably abandoned: a
// temporary is locked by its writer from the moment it is made until it has taken the file's
// name or been removed, so one that nobody holds and that has not changed for ten minutes has
// no writer left. The age covers the instant between making and locking it, and clocks that
// differ a little between the machines sharing a folder.
constexpr time_t kAbandonedAfterSeconds = 10 * 60;
constexpr size_t kRandomPartLength = 6; // what mkostemp puts in place of "XXXXXX"

} // namespace

std::string temporaryPrefix(const std::string& fileName) {
    return "." + fileName + "-";
}

namespace {

bool isRandomPart(const char* text) {
    for (size_t i = 0; i < kRandomPartLength; ++i) {
        const char c = text[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) {
            return false;
        }
    }
    return text[kRandomPartLength] == 0;
}

} // namespace

// Whether `entry` is a temporary of ours: of the file `fileName`, or of any file when empty.
bool isTemporaryName(const char* entry, const std::string& fileName) {
    if (!fileName.empty()) {
        const std::string prefix = temporaryPrefix(fileName);
        return std::strncmp(entry, prefix.c_str(), prefix.size()) == 0 &&
               isRandomPart(entry + prefix.size());
    }
    const size_t length = std::strlen(entry);
    return entry[0] == '.' && length > kRandomPartLength + 2 &&
           entry[length - kRandomPartLength - 1] == '-' &&
           isRandomPart(entry + length - kRandomPartLength);
}

// Removes the entry of `folderFd` named `name` when it is an abandoned temporary.
void removeIfAbandoned(int folderFd, const char* name, time_t now) {
    Problem problem = Problem::None;
    const int fd = openDataFile(folderFd, name, O_RDONLY, problem);
    if (fd < 0) {
        return;
    }
    struct stat info {};
    if (::fstat(fd, &info) == 0 && now - info.st_mtime >= kAbandonedAfterSeconds &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        // Only that very file goes: the name must still lead to what we hold.
        struct stat named {};
        if (::fstatat(folderFd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_dev == info.st_dev && named.st_ino == info.st_ino) {
            ::unlinkat(folderFd, name, 0);
        }
    }
    ::close(fd); // also releases the lock
}

void removeAbandonedTemporaries(const std::string& folder, const std::string& fileName) {
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr) {
        return;
    }
    const int folderFd = ::dirfd(listing);
    const time_t now = ::time(nullptr);
    while (const dirent* entry = ::readdir(listing)) {
        if (isTemporaryName(entry->d_name, fileName)) {
            removeIfAbandoned(folderFd, entry->d_name, now);
        }
    }
    ::closedir(listing);
}

// Whether the file at `fd` lies on a network file system, whose view of a file another machine
// has just replaced may lag.
bool onNetworkFileSystem(int fd) {
    struct statfs info {};
    if (::fstatfs(fd, &info) != 0) {
        return false;
    }
    switch (static_cast<unsigned long>(info.f_type)) {
    case 0x6969UL:     // NFS
    case 0xFE534D42UL: // SMB2
    case 0xFF534D42UL: // CIFS
    case 0x517BUL:     // SMB
    case 0x65735546UL: // FUSE (sshfs and the other FUSE clients)
    case 0x00C36400UL: // Ceph
    case 0x5346414FUL: // AFS
    case 0x01021997UL: // 9P
        return true;
    default:
        return false;
    }
}

// Reads the file at `path` bypassing the page cache (O_DIRECT), which on a network file system
// goes to the server for every byte, however old the size it last saw; false where the file
// system does not read that way, or where something other than a regular file has the name.
// It opens through the door like every other open: a FIFO planted under the name is never
// waited on. Stops past `most` bytes. Throws bad_alloc.
bool readPastTheCache(const char* path, std::vector<uint8_t>& content, size_t most) {
    constexpr size_t kAlign = 4096;
    constexpr size_t kPiece = 16 * kAlign;
    Problem problem = Problem::None;
    const int fd = openDataFile(AT_FDCWD, path, O_RDONLY | O_DIRECT, problem);
    if (fd < 0) {
        return false;
    }
    std::unique_ptr<void, decltype(&std::free)> buffer(std::aligned_alloc(kAlign, kPiece),
                                                       &std::free);
    content.clear();
    bool read = buffer != nullptr;
    for (off_t at = 0; read && content.size() <= most;) {
        const ssize_t got = ::pread(fd, buffer.get(), kPiece, at);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        read = got >= 0;
        if (got <= 0) {
            break;
        }
        const auto* bytes = static_cast<const uint8_t*>(buffer.get());
        content.insert(content.end(), bytes,
                       bytes + std::min<size_t>(size_t(got), most + 1 - content.size()));
        at += got;
    }
    ::close(fd);
    return read;
}

} // namespace filespec_internals
