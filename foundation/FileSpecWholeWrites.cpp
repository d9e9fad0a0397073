// Writing a whole file at once: a new file made with its content, and a save that replaces a
// file's content under its save lock, through a temporary beside it or, where the folder
// forbids that, in place.
//
// A save reads the current content under the lock, so what another machine saved is built on.
// A network file system may still show the file's old size for about a second after another
// machine replaced it, which cuts the read short; the caller says what a whole file looks like,
// and a cut one is read again after the folder is listed anew (which refreshes those sizes).

#include "foundation/FileSpec.h"
#include "foundation/FileSpecInternals.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace filespec_internals;

namespace {

// A network file system's view of a replaced file lasts about a second.
constexpr int kStaleViewTries = 30;
constexpr std::chrono::milliseconds kStaleViewPause{50};

// Reads the whole file at `fd` from its start to its end (not to the size it claims: a view that
// lags says the old one), stopping past `most` bytes. Throws bad_alloc.
bool readToEnd(int fd, std::vector<uint8_t>& content, size_t most) {
    content.clear();
    if (::lseek(fd, 0, SEEK_SET) != 0) {
        return false;
    }
    struct stat info {};
    size_t step = ::fstat(fd, &info) == 0 ? size_t(std::max<off_t>(info.st_size, 0)) + 1 : 4096;
    for (;;) {
        step = std::min(step, most + 1 - std::min(most, content.size()));
        if (content.size() > most) {
            return true;
        }
        const size_t had = content.size();
        content.resize(had + step);
        const size_t got = readFully(fd, content.data() + had, step);
        content.resize(had + got);
        if (got < step) {
            return true;
        }
        step = std::max<size_t>(step, 4096);
    }
}

// The temporary file a whole file is written to, beside it; removed unless it took its name.
// It stays open and locked until then, which marks it as in use (see above).
class Temporary {
  public:
    explicit Temporary(const String& path) {
        const std::string text = path.text();
        const size_t slash = text.rfind('/');
        name_ = text.substr(0, slash + 1) + temporaryPrefix(text.substr(slash + 1)) + "XXXXXX";
        fd_ = ::mkostemp(name_.data(), O_CLOEXEC | O_NOFOLLOW);
        if (fd_ < 0) {
            problem_ = problemOf(errno);
            refusedByFolder_ = errno == EACCES || errno == EPERM;
            name_.clear();
        } else if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            // Someone clearing away abandoned temporaries has it: let them.
            problem_ = Problem::Busy;
            ::close(fd_);
            fd_ = -1;
            name_.clear();
        }
    }
    ~Temporary() {
        if (!name_.empty()) {
            ::unlink(name_.c_str());
        }
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;

    // The mode first (so another account may judge a temporary left behind), then the owner of
    // the file it replaces (where the account may give it) and the bytes, all on the disc.
    bool write(const void* bytes, size_t count, mode_t mode, const struct stat* owner) {
        if (fd_ < 0) {
            return false;
        }
        if (::fchmod(fd_, mode) != 0) {
            problem_ = problemOf(errno);
            return false;
        }
        if (owner != nullptr && ::fchown(fd_, owner->st_uid, owner->st_gid) != 0 &&
            ::fchown(fd_, uid_t(-1), owner->st_gid) != 0) {
            // Only root gives files away, and only members of a group may hand it on; the
            // file then belongs to this account as any new file would.
        }
        if (!writeFully(fd_, static_cast<const uint8_t*>(bytes), count) || ::fsync(fd_) != 0) {
            problem_ = problemOf(errno);
            return false;
        }
        // The owner's change may have cleared the set-ID bits; the mode is set once more.
        if (::fchmod(fd_, mode) != 0) {
            problem_ = problemOf(errno);
            return false;
        }
        return true;
    }
    const char* name() const { return name_.c_str(); }
    void tookItsName() { name_.clear(); }
    // The folder does not let this account make files: the file itself may still be writable.
    bool refusedByFolder() const { return refusedByFolder_; }
    Problem problem() const { return problem_; }

  private:
    std::string name_;
    int fd_ = -1;
    bool refusedByFolder_ = false;
    Problem problem_ = Problem::None;
};

// Gives `temporary` the name `path` only if nothing has it yet (another copy of the program may
// be making the same player this moment). Not every file system renames that way; linking does
// the same, and the temporary's own name then goes with the Temporary.
bool placeUnderNewName(Temporary& temporary, const char* path) {
    if (::renameat2(AT_FDCWD, temporary.name(), AT_FDCWD, path, RENAME_NOREPLACE) == 0) {
        temporary.tookItsName();
        return true;
    }
    return (errno == EINVAL || errno == ENOSYS) && ::link(temporary.name(), path) == 0;
}

// Rewrites the locked file `fd` in place, for a folder that forbids renaming over the file. The
// part past the old end goes first: that is where a full disc stops us, and cutting it off again
// leaves the old content whole. Only then are the old bytes overwritten, which takes no new
// space, and a longer old tail cut.
bool rewriteInPlace(int fd, off_t oldSize, const uint8_t* bytes, size_t count) {
    const size_t kept = std::min(size_t(oldSize), count);
    if (count > kept &&
        (!writeFullyAt(fd, bytes + kept, count - kept, off_t(kept)) || ::fsync(fd) != 0)) {
        if (::ftruncate(fd, oldSize) != 0) {
            // The old record is still whole in front; what follows it is never read.
        }
        return false;
    }
    return writeFullyAt(fd, bytes, kept, 0) &&
           (off_t(count) >= oldSize || ::ftruncate(fd, off_t(count)) == 0) && ::fsync(fd) == 0;
}

} // namespace

// ---- Writing a whole file at once

bool FileSpec::createWith(const void* bytes, int32_t count, Readers readers) {
    struct stat there {};
    if (isOpen() || path_.length() == 0 || count < 0 || (bytes == nullptr && count > 0)) {
        problem_ = Problem::Other;
        return false;
    }
    if (::lstat(path_.text(), &there) == 0) {
        problem_ = S_ISLNK(there.st_mode) ? Problem::Link : Problem::Other;
        return false;
    }
    const std::string folder = folderOf(path_);
    removeAbandonedTemporaries(folder, name_.text());
    const mode_t mode =
        withoutOthersFor((0666 & ~currentUmask()) | sharedBits(folder, readers), readers);
    Temporary temporary(path_);
    const bool made = temporary.write(bytes, size_t(count), mode, nullptr) &&
                      placeUnderNewName(temporary, path_.text());
    problem_ = made                                   ? Problem::None
               : temporary.problem() != Problem::None ? temporary.problem()
                                                      : problemOf(errno);
    if (made) {
        syncFolder(folder);
    }
    refresh();
    return made && isFile();
}

bool FileSpec::replaceWith(const void* bytes, int32_t count, Readers readers) {
    if (count < 0 || (bytes == nullptr && count > 0)) {
        problem_ = Problem::Other;
        return false;
    }
    const auto* from = static_cast<const uint8_t*>(bytes);
    return rewrite(
        [&](std::vector<uint8_t>& content) {
            content.assign(from, from + count);
            return true;
        },
        false, nullptr, readers, INT64_MAX);
}

bool FileSpec::rewriteWith(const std::function<bool(std::vector<uint8_t>&)>& edit,
                           const std::function<bool(const std::vector<uint8_t>&)>& whole,
                           int64_t mostBytes) {
    return rewrite(edit, true, whole ? &whole : nullptr, Readers::FolderWriters, mostBytes);
}

bool FileSpec::rewrite(const std::function<bool(std::vector<uint8_t>&)>& edit, bool readFirst,
                       const std::function<bool(const std::vector<uint8_t>&)>* whole,
                       Readers readers, int64_t mostBytes) {
    if (isOpen() || !isFile()) {
        problem_ = isOpen() ? Problem::Other : isFolder() ? Problem::Folder : Problem::Missing;
        return false;
    }
    const std::string folder = folderOf(path_);
    const mode_t shared = sharedBits(folder, readers);
    // No other save of this file, on this machine or another, from here to the end.
    const SaveLock lock(path_, withoutOthersFor((0666 & ~currentUmask()) | shared, readers));
    if (!lock.mayGoOn()) {
        problem_ = lock.problem();
        refresh();
        return false;
    }
    reachStep(path_, SaveStep::LockTaken);
    // Space held by saves that never finished goes before this one needs it; listing the folder
    // also brings a network file system's view of it up to date.
    removeAbandonedTemporaries(folder, name_.text());
    // Opening for writing asks the system whether this account may write the file at all.
    int fd = openRegularFile(path_.text(), true, false, problem_);
    if (fd < 0) {
        refresh();
        return false;
    }
    struct stat original {};
    bool replaced = false;
    std::vector<uint8_t> content;
    problem_ = Problem::NotAllowed;
    // A file marked read-only stays as it is, even for an account that could replace it.
    const bool known = ::fstat(fd, &original) == 0;
    // A file larger than any of its kind (a sparse one of gigabytes) is not read at all.
    const size_t most = size_t(std::min<int64_t>(mostBytes, int64_t(SIZE_MAX - 1)));
    if (known && readFirst && original.st_size > mostBytes) {
        problem_ = Problem::TooBig;
    } else if (known && (original.st_mode & 0222) != 0) {
        problem_ = Problem::Other;
        try {
            // On a network file system the page cache may still hold what this machine last
            // read of the file, before another machine replaced it: read past it.
            const bool network = onNetworkFileSystem(fd);
            bool read = !readFirst || (network && readPastTheCache(path_.text(), content, most)) ||
                        readToEnd(fd, content, most);
            // Where even that may lag (a file system that reads no other way), a file that is
            // not whole is read again once the view has had time to catch up.
            for (int tries = 0; network && whole != nullptr && read && !(*whole)(content) &&
                                tries < kStaleViewTries;
                 ++tries) {
                pauseFor(kStaleViewPause);
                removeAbandonedTemporaries(folder, name_.text());
                read =
                    readPastTheCache(path_.text(), content, most) || readToEnd(fd, content, most);
            }
            if (read && content.size() > most) {
                problem_ = Problem::TooBig;
                read = false;
            }
            reachStep(path_, SaveStep::Read);
            replaced = read && edit(content);
        } catch (const std::bad_alloc&) {
            replaced = false;
        }
    }
    if (replaced) {
        // Read and write bits only: a set-ID or execute bit someone gave the file never
        // survives a save.
        const mode_t mode = withoutOthersFor((original.st_mode & 0666) | shared, readers);
        Temporary temporary(path_);
        const bool written = temporary.write(content.data(), content.size(), mode, &original);
        reachStep(path_, SaveStep::TemporaryWritten);
        // Taken away as abandoned while we wrote: someone else's save may be under way.
        const bool ours = written && lock.stillHeld();
        if (ours) {
            reachStep(path_, SaveStep::BeforeRename);
        }
        // The old file is let go before its name goes to the new one, where the lock file keeps
        // other saves out: a FUSE mount (sshfs) keeps a replaced file that is still open as a
        // hidden ".fuse_hidden…" file until its close reaches the server, after the save.
        if (ours && lock.holdsFile()) {
            ::close(fd);
            fd = -1;
        }
        const bool renamed = ours && ::rename(temporary.name(), path_.text()) == 0;
        const int renameError = errno;
        if (renamed) {
            reachStep(path_, SaveStep::AfterRename);
        }
        const bool renameRefused =
            ours && !renamed && (renameError == EPERM || renameError == EACCES);
        if (renamed) {
            temporary.tookItsName();
            syncFolder(folder);
        } else if (temporary.refusedByFolder() || renameRefused) {
            // Only where the folder forbids the new file: in place, a save cut short by a crash
            // would leave a mixture of the two records behind.
            struct stat again {};
            if (fd < 0 && (fd = openRegularFile(path_.text(), true, false, problem_)) >= 0 &&
                (::fstat(fd, &again) != 0 || again.st_ino != original.st_ino ||
                 again.st_dev != original.st_dev || again.st_size != original.st_size)) {
                ::close(fd); // replaced meanwhile: not ours to write over
                fd = -1;
                problem_ = Problem::Busy;
            }
            if (fd >= 0 && (original.st_mode & 07111) != 0 && ::fchmod(fd, mode) != 0) {
                // Another account's file: its owner's bits stay as they are.
            }
            replaced =
                fd >= 0 && rewriteInPlace(fd, original.st_size, content.data(), content.size());
            problem_ = replaced ? Problem::None : fd < 0 ? problem_ : problemOf(errno);
        } else {
            replaced = false;
            problem_ = !written ? temporary.problem()
                       : !ours  ? Problem::Busy
                                : problemOf(renameError);
        }
        if (renamed) {
            problem_ = Problem::None;
        }
    }
    if (fd >= 0) {
        ::close(fd); // also releases the lock
    }
    refresh();
    return replaced;
}

bool FileSpec::lateSaveMayCome(const char* path) {
    return path != nullptr && filespec_internals::lateSaveMayCome(String(path));
}

namespace filespec_internals {

std::function<void(const char*, FileSpec::SaveStep)>& saveStepHook() {
    static std::function<void(const char*, FileSpec::SaveStep)> hook;
    return hook;
}

void reachStep(const String& path, FileSpec::SaveStep step) {
    if (const auto& hook = saveStepHook()) {
        hook(path.text(), step);
    }
}

} // namespace filespec_internals

void FileSpec::setSaveStepHookForTesting(std::function<void(const char*, SaveStep)> hook) {
    saveStepHook() = std::move(hook);
}

void FileSpec::clearAbandoned(const char* folder) {
    DIR* listing = ::opendir(folder);
    if (listing == nullptr) {
        return;
    }
    const int folderFd = ::dirfd(listing);
    const time_t now = ::time(nullptr);
    while (const dirent* entry = ::readdir(listing)) {
        if (entry->d_name[0] != '.') {
            continue;
        }
        if (isTemporaryName(entry->d_name, "")) {
            removeIfAbandoned(folderFd, entry->d_name, now);
        } else {
            removeIfLockOfTheGone(folder, entry->d_name);
        }
    }
    ::closedir(listing);
}
