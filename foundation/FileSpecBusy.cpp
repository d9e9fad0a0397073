// The system calls under every FileSpec: errors told as problems, reads and writes carried
// through signals, and the locks that keep a reader and a writer apart.
//
// Locks are advisory (flock): readers share, a writer is alone. They are held for the moment of
// a read or a save, so a busy file is tried again a few times before it counts as busy.

#include "foundation/FileSpec.h"
#include "foundation/FileSpecInternals.h"

#include <cerrno>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace filespec_internals {

Problem problemOf(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return Problem::Missing;
    case EISDIR:
        return Problem::Folder;
    case ELOOP:
        return Problem::Link;
    case EACCES:
    case EPERM:
    case EROFS:
        return Problem::NotAllowed;
    case EWOULDBLOCK:
        return Problem::Busy;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return Problem::NoSpace;
    case ENXIO: // a FIFO nobody reads, opened to write without blocking
        return Problem::NotAFile;
    case ENOTCONN:
    case ECONNABORTED:
    case ECONNRESET:
    case ETIMEDOUT:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENETUNREACH:
    case ESTALE:
        return Problem::Unreachable;
    default:
        return Problem::Other;
    }
}

int32_t clampToInt32(off_t value) {
    return value > off_t(INT32_MAX) ? INT32_MAX : int32_t(value);
}

size_t readFully(int fd, uint8_t* buffer, size_t count) {
    return transferFully(fd, buffer, count, ::read);
}

bool writeFully(int fd, const uint8_t* bytes, size_t count) {
    return transferFully(fd, bytes, count, ::write) == count;
}

bool writeFullyAt(int fd, const uint8_t* bytes, size_t count, off_t offset) {
    return transferFully(fd, bytes, count, [&](int file, const uint8_t* from, size_t size) {
               return ::pwrite(file, from, size, offset + (from - bytes));
           }) == count;
}

namespace {

// A list scan or a save holds a file for milliseconds; about 200 ms in all covers one on a slow
// shared folder without making a sign-in feel stuck.
constexpr int kBusyTries = 5;
constexpr std::chrono::milliseconds kBusyPause{50};
// A file replaced again and again while we wait to write it is as good as busy.
constexpr int kReplacedTries = 50;

} // namespace

std::function<void()>& busyPauseForTesting() {
    static std::function<void()> pause;
    return pause;
}

void pauseFor(std::chrono::milliseconds length) {
    if (const auto& pause = busyPauseForTesting()) {
        pause();
    } else {
        std::this_thread::sleep_for(length);
    }
}

namespace {

bool lockFile(int fd, bool exclusive) {
    for (int tries = 1;; ++tries) {
        if (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0) {
            return true;
        }
        // A file system that keeps no locks: nothing to wait for, and refusing every file there
        // would leave the folder unusable.
        if (errno == ENOLCK || errno == EOPNOTSUPP) {
            return true;
        }
        if (errno != EWOULDBLOCK || tries == kBusyTries) {
            errno = EWOULDBLOCK;
            return false;
        }
        pauseFor(kBusyPause);
    }
}

} // namespace

// fstat, but asking a network file system for the file as it is now, not as it last saw it: the
// size it cached before another machine replaced the file would cut every read short.
bool freshStat(int fd, struct stat& info) {
    struct statx fresh {};
    // Only its side effect counts here: what fstat reads next is up to date.
    (void)::statx(fd, "", AT_EMPTY_PATH | AT_STATX_FORCE_SYNC, STATX_BASIC_STATS, &fresh);
    return ::fstat(fd, &info) == 0;
}

// The one door to the files of the data folder: opens `path` (relative to `folderFd`) with
// `flags` as a regular file only, without ever blocking and (unless links are followed) never
// through a symbolic link; -1 on any failure, with `problem` saying what is there instead.
// O_NONBLOCK keeps a FIFO or a device that merely carries the name from holding the program up
// in open() itself; it stays set on the descriptor returned. Nothing but a regular file is ever
// read or written through the door, whatever extra flags (O_DIRECT) the caller adds.
int openDataFile(int folderFd, const char* path, int flags, Problem& problem, bool followLinks) {
    const int fd = ::openat(
        folderFd, path, flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (followLinks ? 0 : O_NOFOLLOW));
    struct stat info {};
    if (fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        return fd;
    }
    const int error = errno;
    if (fd >= 0) {
        ::close(fd);
    }
    // What stands there, told truly: a folder, a link, or some other thing than a file.
    struct stat there {};
    if (fd >= 0 || ::fstatat(folderFd, path, &there, followLinks ? 0 : AT_SYMLINK_NOFOLLOW) == 0) {
        if (fd < 0 && S_ISREG(there.st_mode)) {
            problem = problemOf(error);
        } else {
            const mode_t kind = fd >= 0 ? info.st_mode : there.st_mode;
            problem = S_ISDIR(kind)   ? Problem::Folder
                      : S_ISLNK(kind) ? Problem::Link
                                      : Problem::NotAFile;
        }
    } else {
        problem = problemOf(error == ENOENT ? errno : error);
    }
    errno = error;
    return -1;
}

// Opens a regular file through the door and takes its lock; -1 on any failure, with `problem`
// saying why. The descriptor blocks again once it is known to be a regular file.
//
// A save elsewhere may put a new file under the name while we wait for the lock: the one we then
// hold is the old content, no longer the file's. A reader may go on with it, as it would had it
// opened the file a moment earlier: it is whole. A writer may not, or its save would be built on
// what the other one had already replaced; it tries the new file instead, and keeps trying as
// long as others' saves go on getting in first (each one is progress, not a file held for good).
int openRegularFile(const char* path, bool forWriting, bool followLinks, Problem& problem) {
    for (int tries = 1;; ++tries) {
        const int fd =
            openDataFile(AT_FDCWD, path, forWriting ? O_RDWR : O_RDONLY, problem, followLinks);
        if (fd < 0) {
            return -1;
        }
        struct stat info {};
        if (!freshStat(fd, info)) {
            problem = problemOf(errno);
            ::close(fd);
            return -1;
        }
        if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0 ||
            !lockFile(fd, forWriting)) {
            problem = problemOf(errno);
            ::close(fd);
            return -1;
        }
        struct stat named {};
        if (!forWriting || (::stat(path, &named) == 0 && named.st_dev == info.st_dev &&
                            named.st_ino == info.st_ino)) {
            return fd;
        }
        ::close(fd);
        if (tries == kReplacedTries) {
            problem = Problem::Busy;
            return -1;
        }
    }
}

} // namespace filespec_internals
