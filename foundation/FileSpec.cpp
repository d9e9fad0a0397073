// A FileSpec holds an absolute path and what was true of the object there at the last refresh.
// Open files are plain descriptors read and written without buffering, so size, position and
// the bytes on disk always agree (line reading reads a piece and gives back what lies past the
// line).
//
// Locks are advisory (flock): readers share, a writer is alone. They are held for the moment of
// a read or a save, so a busy file is tried again a few times before it counts as busy.
//
// A whole file is written through a temporary beside it, made by mkostemp: O_CREAT | O_EXCL
// under a random name, so nothing planted in the folder is ever followed or overwritten, and
// removed again on every failure. Its name starts with "." and ends in "-" and six random
// characters, so no scan for an extension of ours ever takes it for a file of ours. It is locked
// while in use, so a later save can tell one abandoned by a crash and clear it away.
//
// Two saves of one file never overlap, also between machines that share the folder through a
// network file system on which flock is not seen from the other machine: a save first makes the
// lock file ".<name>.lock" beside the file with an exclusive create, which the file server
// itself refuses while the file exists, and removes it when done. The lock file names its
// holder (host, boot, process and its start, and a random token), so that:
//   - a lock whose holder ran on this machine and is gone (killed in the middle of a save) is
//     taken away at once, and one whose holder here lives is waited for;
//   - a lock of another machine (or one whose holder died before naming itself) is taken away
//     once it has stayed exactly the same for ten seconds of our own waiting: the clocks of two
//     machines are never compared, so a machine whose clock is wrong cannot make a live lock
//     look old or a dead one look new. A save holds its lock for milliseconds.
// Taking a lock away renames it aside first and checks it is the one judged abandoned, so two
// machines that judge at once cannot both take the file; and a save checks that its lock is still
// its own before its new content takes the file's name. A save that waits half a minute for a
// lock that keeps changing hands gives up and says the file is busy. Where the folder does not
// let this account make the lock file, or take an abandoned one away (a folder others own), the
// save goes on under flock alone, as it rewrites in place there anyway.
//
// A save reads the current content under the lock, so what another machine saved is built on.
// A network file system may still show the file's old size for about a second after another
// machine replaced it, which cuts the read short; the caller says what a whole file looks like,
// and a cut one is read again after the folder is listed anew (which refreshes those sizes).

#include "foundation/FileSpec.h"

#include "platform/FileDialogs.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

// A write past the file size limit fails with EFBIG, which every caller reports like a full
// disc; the signal would end the program in the middle of a save instead.
[[maybe_unused]] const bool kFileSizeSignalIgnored = [] {
    return std::signal(SIGXFSZ, SIG_IGN) != SIG_ERR;
}();

using Problem = FileSpec::Problem;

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
    default:
        return Problem::Other;
    }
}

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

bool writeFully(int fd, const uint8_t* bytes, size_t count) {
    return transferFully(fd, bytes, count, ::write) == count;
}

bool writeFullyAt(int fd, const uint8_t* bytes, size_t count, off_t offset) {
    return transferFully(fd, bytes, count, [&](int file, const uint8_t* from, size_t size) {
               return ::pwrite(file, from, size, offset + (from - bytes));
           }) == count;
}

// ---- Busy files

// A list scan or a save holds a file for milliseconds; about 200 ms in all covers one on a slow
// shared folder without making a sign-in feel stuck.
constexpr int kBusyTries = 5;
constexpr std::chrono::milliseconds kBusyPause{50};
// A file replaced again and again while we wait to write it is as good as busy.
constexpr int kReplacedTries = 50;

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

// fstat, but asking a network file system for the file as it is now, not as it last saw it: the
// size it cached before another machine replaced the file would cut every read short.
bool freshStat(int fd, struct stat& info) {
    struct statx fresh {};
    // Only its side effect counts here: what fstat reads next is up to date.
    (void)::statx(fd, "", AT_EMPTY_PATH | AT_STATX_FORCE_SYNC, STATX_BASIC_STATS, &fresh);
    return ::fstat(fd, &info) == 0;
}

// Opens a regular file and takes its lock; -1 on any failure, with `problem` saying why.
// O_NONBLOCK keeps a FIFO or a device that merely carries the name from holding the program up
// for ever; O_NOFOLLOW (unless links are followed) refuses a symbolic link carrying the name.
//
// A save elsewhere may put a new file under the name while we wait for the lock: the one we then
// hold is the old content, no longer the file's. A reader may go on with it, as it would had it
// opened the file a moment earlier: it is whole. A writer may not, or its save would be built on
// what the other one had already replaced; it tries the new file instead, and keeps trying as
// long as others' saves go on getting in first (each one is progress, not a file held for good).
int openRegularFile(const char* path, bool forWriting, bool followLinks, Problem& problem) {
    for (int tries = 1;; ++tries) {
        const int fd = ::open(path, (forWriting ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NOCTTY |
                                        O_NONBLOCK | (followLinks ? 0 : O_NOFOLLOW));
        if (fd < 0) {
            problem = problemOf(errno);
            return -1;
        }
        struct stat info {};
        if (!freshStat(fd, info) || !S_ISREG(info.st_mode)) {
            problem = S_ISDIR(info.st_mode) ? Problem::Folder : Problem::NotAFile;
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

// ---- Whole files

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
    return readers == FileSpec::Readers::GroupOnly ? mode_t(mode & ~0007) : mode;
}

// Temporaries left by a save that never finished (the program was killed, the machine lost
// power) are removed by a later save of the same file, but only when provably abandoned: a
// temporary is locked by its writer from the moment it is made until it has taken the file's
// name or been removed, so one that nobody holds and that has not changed for ten minutes has
// no writer left. The age covers the instant between making and locking it, and clocks that
// differ a little between the machines sharing a folder.
constexpr time_t kAbandonedAfterSeconds = 10 * 60;
constexpr size_t kRandomPartLength = 6; // what mkostemp puts in place of "XXXXXX"

std::string temporaryPrefix(const std::string& fileName) {
    return "." + fileName + "-";
}

bool isRandomPart(const char* text) {
    for (size_t i = 0; i < kRandomPartLength; ++i) {
        const char c = text[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) {
            return false;
        }
    }
    return text[kRandomPartLength] == 0;
}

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
    const int fd =
        ::openat(folderFd, name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) {
        return;
    }
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
        now - info.st_mtime >= kAbandonedAfterSeconds && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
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

// ---- Save locks

constexpr std::chrono::milliseconds kLockPause{10};
// Ten seconds of our own waiting, far more than a save takes, even over a slow network.
constexpr int kForeignLockPauses = 1000;
// A file whose lock keeps changing hands is as good as busy after half a minute.
constexpr int kMostLockPauses = 3000;
constexpr size_t kMostLockBytes = 256;
constexpr const char* kLockSuffix = ".lock";

std::string lockPathOf(const String& path) {
    const std::string text = path.text();
    const size_t slash = text.rfind('/');
    return text.substr(0, slash + 1) + "." + text.substr(slash + 1) + kLockSuffix;
}

std::string firstLineOf(const char* path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// The field of /proc/<pid>/stat that says when the process started, so a process id used again
// by another process is not taken for the holder; "" when there is no such process.
std::string processStart(const std::string& pid) {
    const std::string stat = firstLineOf(("/proc/" + pid + "/stat").c_str());
    const size_t end = stat.rfind(')');
    if (end == std::string::npos) {
        return "";
    }
    std::string field;
    std::istringstream fields(stat.substr(end + 1));
    for (int i = 0; i < 20 && fields >> field; ++i) {
        // the 22nd field of the line: the 20th after the command's name
    }
    return field;
}

// "<host> <boot> <pid> <start>": who we are, as a lock file names its holder.
const std::string& thisProcess() {
    static const std::string identity = [] {
        char host[256] = {};
        ::gethostname(host, sizeof host - 1);
        for (char* c = host; *c; ++c) {
            *c = *c == ' ' ? '_' : *c;
        }
        const std::string pid = std::to_string(::getpid());
        return std::string(host) + " " + firstLineOf("/proc/sys/kernel/random/boot_id") + " " +
               pid + " " + processStart(pid);
    }();
    // A forked child is another process: it names itself anew.
    static pid_t namedFor = ::getpid();
    static std::string current = identity;
    if (namedFor != ::getpid()) {
        namedFor = ::getpid();
        std::istringstream words(identity);
        std::string host, boot;
        words >> host >> boot;
        const std::string pid = std::to_string(namedFor);
        current = host + " " + boot + " " + pid + " " + processStart(pid);
    }
    return current;
}

enum class Holder { Here, Gone, Elsewhere };

// Where the holder a lock file names runs: in a live process of this machine, in none of this
// machine any more, or elsewhere (another machine, or a holder that has not named itself yet).
Holder holderOf(const std::string& content) {
    std::istringstream words(content);
    std::string host, boot, pid, start;
    std::istringstream ours(thisProcess());
    std::string ourHost, ourBoot;
    ours >> ourHost >> ourBoot;
    // Only a whole line is judged: a read cut short must not make a live holder look gone.
    if (content.empty() || content.back() != '\n' || !(words >> host >> boot >> pid >> start) ||
        host != ourHost || boot != ourBoot ||
        pid.find_first_not_of("0123456789") != std::string::npos) {
        return Holder::Elsewhere;
    }
    return processStart(pid) == start ? Holder::Here : Holder::Gone;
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
// system does not read that way. Throws bad_alloc.
bool readPastTheCache(const char* path, std::vector<uint8_t>& content) {
    constexpr size_t kAlign = 4096;
    constexpr size_t kPiece = 16 * kAlign;
    const int fd = ::open(path, O_RDONLY | O_DIRECT | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
    if (fd < 0) {
        return false;
    }
    std::unique_ptr<void, decltype(&std::free)> buffer(std::aligned_alloc(kAlign, kPiece),
                                                       &std::free);
    content.clear();
    bool read = buffer != nullptr;
    for (off_t at = 0; read;) {
        const ssize_t got = ::pread(fd, buffer.get(), kPiece, at);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        read = got >= 0;
        if (got <= 0) {
            break;
        }
        const auto* bytes = static_cast<const uint8_t*>(buffer.get());
        content.insert(content.end(), bytes, bytes + got);
        at += got;
    }
    ::close(fd);
    return read;
}

// The content of the lock file at `path` (at most a line), or none when there is none.
std::optional<std::string> lockContent(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) {
        return std::nullopt;
    }
    std::vector<uint8_t> direct;
    if (onNetworkFileSystem(fd) && readPastTheCache(path.c_str(), direct)) {
        ::close(fd);
        return std::string(direct.begin(), direct.begin() + std::ptrdiff_t(std::min(
                                                                direct.size(), kMostLockBytes)));
    }
    uint8_t bytes[kMostLockBytes];
    struct stat info {};
    const size_t got = freshStat(fd, info) ? readFully(fd, bytes, sizeof bytes) : 0;
    ::close(fd);
    return std::string(reinterpret_cast<const char*>(bytes), got);
}

std::string randomToken() {
    static std::mt19937_64 random{std::random_device{}()};
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(random()));
    return text;
}

// Takes a lock judged abandoned, whose content was `seen`: renames it aside, where no other
// machine can take the same one, and removes it only when it is still what was judged (another
// machine may have taken the old one away and made a new one meanwhile); a new one goes back.
// False when the folder does not let this account take it away.
bool takeAway(const std::string& path, const std::string& seen) {
    std::string aside = path + "-XXXXXX";
    const int fd = ::mkostemp(aside.data(), O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    if (::rename(path.c_str(), aside.c_str()) != 0) {
        const bool gone = errno == ENOENT;
        ::unlink(aside.c_str());
        return gone;
    }
    const std::optional<std::string> moved = lockContent(aside);
    if (moved && *moved != seen &&
        ::renameat2(AT_FDCWD, aside.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    ::unlink(aside.c_str());
    return true;
}

bool folderIsWritable(const std::string& path) {
    const size_t slash = path.rfind('/');
    return ::access((slash == 0 ? std::string("/") : path.substr(0, slash)).c_str(), W_OK) == 0;
}

// The lock of one save, made when constructed and removed when destroyed.
class SaveLock {
  public:
    SaveLock(const String& path, mode_t mode) : path_(lockPathOf(path)) {
        content_ = thisProcess() + " " + randomToken() + "\n";
        std::string seen;
        int unchanged = 0;
        for (int pauses = 0; pauses < kMostLockPauses;) {
            const int fd =
                ::open(path_.c_str(),
                       O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, mode);
            if (fd >= 0) {
                // On a full disc the holder may not get to name itself: the lock holds all the
                // same, and others judge it as they judge another machine's.
                if (::fchmod(fd, mode) != 0) {
                    // It keeps the mode the umask gave it; only its holder reads it back.
                }
                content_.resize(transferFully(fd, content_.data(), content_.size(), ::write));
                ::close(fd);
                held_ = true;
                return;
            }
            if (errno != EEXIST) {
                const int error = errno;
                // A folder this account may not write at all has no room for a lock: flock alone,
                // as the file is rewritten in place there. Anything else is tried again: a FUSE
                // network mount refuses a create now and then (EPERM) while it hides a file
                // another process still has open.
                if (!folderIsWritable(path_) || ++pauses >= kMostLockPauses) {
                    usable_ = error == EACCES || error == EPERM || error == EROFS;
                    problem_ = problemOf(error);
                    return;
                }
                pauseFor(kLockPause);
                continue;
            }
            const std::optional<std::string> now = lockContent(path_);
            if (!now) {
                ++pauses; // released a moment ago, or a link planted in its place
                continue;
            }
            if (*now != seen) {
                seen = *now;
                unchanged = 0;
            }
            const Holder holder = holderOf(seen);
            if (holder == Holder::Gone ||
                (holder == Holder::Elsewhere && unchanged >= kForeignLockPauses)) {
                if (!takeAway(path_, seen)) {
                    usable_ = true; // others' abandoned lock in a folder we may not clean
                    problem_ = Problem::NotAllowed;
                    return;
                }
                unchanged = 0;
                ++pauses;
                continue;
            }
            pauseFor(kLockPause);
            ++unchanged;
            ++pauses;
        }
        problem_ = Problem::Busy;
    }
    ~SaveLock() { release(); }
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;

    // The save may go on: the lock is ours, or this folder cannot have one.
    bool mayGoOn() const { return held_ || usable_; }
    Problem problem() const { return problem_; }
    // The lock is still ours, nobody having judged it abandoned meanwhile.
    bool stillHeld() const { return !held_ || lockContent(path_) == content_; }

  private:
    void release() {
        if (held_ && stillHeld()) {
            ::unlink(path_.c_str());
        }
        held_ = false;
    }

    std::string path_;
    std::string content_;
    bool held_ = false;
    bool usable_ = false;
    Problem problem_ = Problem::None;
};

// Removes the lock file `name` of `folder` when its holder on this machine is gone.
void removeIfLockOfTheGone(const char* folder, const char* name) {
    const size_t length = std::strlen(name);
    const size_t suffix = std::strlen(kLockSuffix);
    if (name[0] != '.' || length <= suffix + 1 ||
        std::strcmp(name + length - suffix, kLockSuffix) != 0) {
        return;
    }
    const std::string path = std::string(folder) + "/" + name;
    const std::optional<std::string> content = lockContent(path);
    if (content && holderOf(*content) == Holder::Gone) {
        takeAway(path, *content);
    }
}

// A network file system's view of a replaced file lasts about a second.
constexpr int kStaleViewTries = 30;
constexpr std::chrono::milliseconds kStaleViewPause{50};

// Reads the whole file at `fd` from its start to its end (not to the size it claims: a view that
// lags says the old one). Throws bad_alloc.
bool readToEnd(int fd, std::vector<uint8_t>& content) {
    content.clear();
    if (::lseek(fd, 0, SEEK_SET) != 0) {
        return false;
    }
    struct stat info {};
    size_t step = ::fstat(fd, &info) == 0 ? size_t(std::max<off_t>(info.st_size, 0)) + 1 : 4096;
    for (;;) {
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
        false, nullptr, readers);
}

bool FileSpec::rewriteWith(const std::function<bool(std::vector<uint8_t>&)>& edit,
                           const std::function<bool(const std::vector<uint8_t>&)>& whole) {
    return rewrite(edit, true, whole ? &whole : nullptr, Readers::FolderWriters);
}

bool FileSpec::rewrite(const std::function<bool(std::vector<uint8_t>&)>& edit, bool readFirst,
                       const std::function<bool(const std::vector<uint8_t>&)>* whole,
                       Readers readers) {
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
    // Space held by saves that never finished goes before this one needs it; listing the folder
    // also brings a network file system's view of it up to date.
    removeAbandonedTemporaries(folder, name_.text());
    // Opening for writing asks the system whether this account may write the file at all.
    const int fd = openRegularFile(path_.text(), true, false, problem_);
    if (fd < 0) {
        refresh();
        return false;
    }
    struct stat original {};
    bool replaced = false;
    std::vector<uint8_t> content;
    problem_ = Problem::NotAllowed;
    // A file marked read-only stays as it is, even for an account that could replace it.
    if (::fstat(fd, &original) == 0 && (original.st_mode & 0222) != 0) {
        problem_ = Problem::Other;
        try {
            // On a network file system the page cache may still hold what this machine last
            // read of the file, before another machine replaced it: read past it.
            const bool network = onNetworkFileSystem(fd);
            bool read = !readFirst || (network && readPastTheCache(path_.text(), content)) ||
                        readToEnd(fd, content);
            // Where even that may lag (a file system that reads no other way), a file that is
            // not whole is read again once the view has had time to catch up.
            for (int tries = 0; network && whole != nullptr && read && !(*whole)(content) &&
                                tries < kStaleViewTries;
                 ++tries) {
                pauseFor(kStaleViewPause);
                removeAbandonedTemporaries(folder, name_.text());
                read = readPastTheCache(path_.text(), content) || readToEnd(fd, content);
            }
            replaced = read && edit(content);
        } catch (const std::bad_alloc&) {
            replaced = false;
        }
    }
    if (replaced) {
        const mode_t mode = withoutOthersFor((original.st_mode & 07777) | shared, readers);
        Temporary temporary(path_);
        const bool written = temporary.write(content.data(), content.size(), mode, &original);
        // Taken away as abandoned while we wrote: someone else's save may be under way.
        const bool ours = written && lock.stillHeld();
        const bool renamed = ours && ::rename(temporary.name(), path_.text()) == 0;
        const int renameError = errno;
        const bool renameRefused =
            ours && !renamed && (renameError == EPERM || renameError == EACCES);
        if (renamed) {
            temporary.tookItsName();
            syncFolder(folder);
        } else if (temporary.refusedByFolder() || renameRefused) {
            // Only where the folder forbids the new file: in place, a save cut short by a crash
            // would leave a mixture of the two records behind.
            replaced = rewriteInPlace(fd, original.st_size, content.data(), content.size());
            problem_ = replaced ? Problem::None : problemOf(errno);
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
    ::close(fd); // also releases the lock
    refresh();
    return replaced;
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

void FileSpec::setBusyPauseForTesting(std::function<void()> pause) {
    busyPauseForTesting() = std::move(pause);
}
