// The lock file that keeps two saves of one file apart, on this machine and across a shared
// folder.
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
// its own before its new content takes the file's name. That check cannot stop a holder paused
// between it and its rename: a lock taken from a holder that may live leaves a mark beside it
// until that holder is done (lateSaveMayCome), so callers keep what such a rename could undo.
// Whatever has the lock's name without being a lock of ours (a link, a FIFO, a folder, a file
// holding no line of ours) is out of the way at once or within a second of waiting. A save that
// waits half a minute for a lock that keeps changing hands gives up and says the file is busy.
// Where the folder does not let this account make the lock file, or take an abandoned one away
// or move a planted one aside (a folder others own), the save goes on under flock alone, as it
// rewrites in place there anyway.

#include "foundation/FileSpec.h"
#include "foundation/FileSpecInternals.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace filespec_internals {

namespace {

constexpr std::chrono::milliseconds kLockPause{10};
// Ten seconds of our own waiting, far more than a save takes, even over a slow network.
constexpr int kForeignLockPauses = 1000;
int foreignLockPausesForTesting = 0;

int foreignLockPauses() {
    return foreignLockPausesForTesting > 0 ? foreignLockPausesForTesting : kForeignLockPauses;
}
// A file whose lock keeps changing hands is as good as busy after half a minute.
constexpr int kMostLockPauses = 3000;
constexpr size_t kMostLockBytes = 256;
constexpr const char* kLockSuffix = ".lock";
constexpr const char* kMarkSuffix = ".taken";
constexpr size_t kTokenLength = 16;
// A lock file holding no line of ours (empty: its holder died before naming itself, or never
// was one; anything else: not ours at all) is taken away after a second of our waiting.
constexpr int kUnnamedLockPauses = 100;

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

// "<host> <boot> <pid> <start>": who we are, as a lock file names its holder. A forked child is
// another process (and may have been given a host name of its own): it names itself anew.
const std::string& thisProcess() {
    static pid_t namedFor = 0;
    static std::string current;
    if (namedFor != ::getpid()) {
        namedFor = ::getpid();
        char host[256] = {};
        ::gethostname(host, sizeof host - 1);
        for (char* c = host; *c; ++c) {
            *c = *c == ' ' ? '_' : *c;
        }
        const std::string pid = std::to_string(namedFor);
        current = std::string(host) + " " + firstLineOf("/proc/sys/kernel/random/boot_id") + " " +
                  pid + " " + processStart(pid);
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

// What has a lock file's name: nothing, a file (with its content, at most a line and a byte),
// or something no save ever makes there (a link, a FIFO, a folder, a device).
struct LockSeen {
    enum class Kind { Nothing, File, Stranger } kind = Kind::Nothing;
    std::string content;
    bool readable = true;
};

LockSeen lockSeen(const std::string& path) {
    LockSeen seen;
    Problem problem = Problem::None;
    const int fd = openDataFile(AT_FDCWD, path.c_str(), O_RDONLY, problem);
    if (fd < 0) {
        const bool stranger =
            problem == Problem::Link || problem == Problem::Folder || problem == Problem::NotAFile;
        seen.kind = stranger                         ? LockSeen::Kind::Stranger
                    : problem == Problem::NotAllowed ? LockSeen::Kind::File
                                                     : LockSeen::Kind::Nothing;
        seen.readable = false;
        return seen;
    }
    seen.kind = LockSeen::Kind::File;
    std::vector<uint8_t> direct;
    if (onNetworkFileSystem(fd) && readPastTheCache(path.c_str(), direct, kMostLockBytes)) {
        seen.content.assign(direct.begin(), direct.end());
    } else {
        uint8_t bytes[kMostLockBytes + 1];
        struct stat info {};
        const size_t got = freshStat(fd, info) ? readFully(fd, bytes, sizeof bytes) : 0;
        seen.content.assign(reinterpret_cast<const char*>(bytes), got);
    }
    ::close(fd);
    return seen;
}

std::optional<std::string> lockContent(const std::string& path) {
    const LockSeen seen = lockSeen(path);
    if (seen.kind != LockSeen::Kind::File || !seen.readable) {
        return std::nullopt;
    }
    return seen.content;
}

// The random token that ends every line a save writes into its lock; "" for anything else.
std::string tokenOf(const std::string& content) {
    const size_t space = content.rfind(' ');
    if (content.size() > kMostLockBytes || content.empty() || content.back() != '\n' ||
        space == std::string::npos || content.size() - space - 2 != kTokenLength) {
        return "";
    }
    const std::string token = content.substr(space + 1, kTokenLength);
    return token.find_first_not_of("0123456789abcdef") == std::string::npos ? token : "";
}

std::string randomToken() {
    static std::mt19937_64 random{std::random_device{}()};
    char text[kTokenLength + 1];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(random()));
    return text;
}

// A lock taken away from a live holder (or one that only looks abandoned: a machine paused for
// longer than we wait) leaves a mark beside it until that holder is done: the holder may still
// put what it wrote under the file's name, over saves made after it. The mark is made before
// the lock is taken, under a name of the taker's own, and names the holder's token; the holder
// removes every mark of its token when it finds its lock gone.
std::string markPrefix(const std::string& lockPath, const std::string& token) {
    return lockPath + "." + token + ".";
}

bool isMarkName(const char* name) {
    const size_t length = std::strlen(name);
    const size_t suffix = std::strlen(kMarkSuffix);
    return name[0] == '.' && length > suffix &&
           std::strcmp(name + length - suffix, kMarkSuffix) == 0 &&
           std::strstr(name, ".lock.") != nullptr;
}

// Calls visit(name) for each entry of the folder of `prefixPath` whose name starts with the
// last part of `prefixPath` and ends with the mark suffix.
template <typename Visit> void eachMark(const std::string& prefixPath, Visit visit) {
    const size_t slash = prefixPath.rfind('/');
    const std::string folder = slash == 0 ? "/" : prefixPath.substr(0, slash);
    const std::string prefix = prefixPath.substr(slash + 1);
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr) {
        return;
    }
    while (const dirent* entry = ::readdir(listing)) {
        if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) == 0 &&
            isMarkName(entry->d_name)) {
            visit(folder + "/" + entry->d_name);
        }
    }
    ::closedir(listing);
}

// Moves whatever has the name `path` aside under a new random name beside it, never over
// anything; the name it now has, or "" when the folder did not let it go.
std::string moveAside(const std::string& path) {
    for (int tries = 0; tries < 3; ++tries) {
        const std::string aside = path + "-" + randomToken();
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) {
            return aside;
        }
        // A file system that does not rename that way: the name is random, nothing has it.
        if ((errno == EINVAL || errno == ENOSYS) && ::rename(path.c_str(), aside.c_str()) == 0) {
            return aside;
        }
        if (errno != EEXIST) {
            return "";
        }
    }
    return "";
}

// Takes a lock judged abandoned, whose content was `seen`: renames it aside, where no other
// machine can take the same one, and removes it only when it is still what was judged (another
// machine may have taken the old one away and made a new one meanwhile); a new one goes back.
// False when the folder does not let this account take it away.
bool takeAway(const std::string& path, const std::string& seen, bool holderMayLive) {
    std::string mark;
    const std::string token = tokenOf(seen);
    if (holderMayLive && !token.empty()) {
        mark = markPrefix(path, token) + randomToken() + kMarkSuffix;
        const int fd =
            ::open(mark.c_str(),
                   O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK,
                   0666 & ~currentUmask());
        if (fd < 0) {
            return false;
        }
        if (!writeFully(fd, reinterpret_cast<const uint8_t*>(seen.data()), seen.size())) {
            // The mark counts by its name; its content only helps judge a holder that is gone.
        }
        ::close(fd);
    }
    const std::string aside = moveAside(path);
    if (aside.empty()) {
        const bool gone = errno == ENOENT;
        if (!mark.empty()) {
            ::unlink(mark.c_str()); // nothing taken: nobody's save can come late through us
        }
        return gone;
    }
    const std::optional<std::string> moved = lockContent(aside);
    if (moved && *moved != seen &&
        ::renameat2(AT_FDCWD, aside.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) {
        if (!mark.empty()) {
            ::unlink(mark.c_str());
        }
        return true;
    }
    ::unlink(aside.c_str());
    return true;
}

// Clears a link, FIFO, device or folder planted under a lock's name: moved aside, then removed
// (a folder only when empty; a full one stays aside, out of the way). True when the name is
// free again; false when the folder does not let this account move it.
bool clearStranger(const std::string& path) {
    const std::string aside = moveAside(path);
    if (aside.empty()) {
        return errno == ENOENT;
    }
    struct stat info {};
    if (::lstat(aside.c_str(), &info) != 0) {
        return true;
    }
    if (S_ISREG(info.st_mode)) {
        // A lock made in the moment between: it goes back where it was.
        if (::renameat2(AT_FDCWD, aside.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) != 0) {
            ::unlink(aside.c_str());
        }
    } else if (S_ISDIR(info.st_mode)) {
        ::rmdir(aside.c_str());
    } else {
        ::unlink(aside.c_str());
    }
    return true;
}

bool folderIsWritable(const std::string& path) {
    const size_t slash = path.rfind('/');
    return ::access((slash == 0 ? std::string("/") : path.substr(0, slash)).c_str(), W_OK) == 0;
}

} // namespace

SaveLock::SaveLock(const String& path, mode_t mode) : path_(lockPathOf(path)) {
    token_ = randomToken();
    content_ = thisProcess() + " " + token_ + "\n";
    std::string seen;
    int unchanged = 0;
    for (int pauses = 0; pauses < kMostLockPauses;) {
        const int fd = ::open(
            path_.c_str(),
            O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK, mode);
        if (fd >= 0) {
            // On a full disc the holder may not get to name itself: the lock holds all the
            // same, and others judge it as they judge one that holds no line of ours.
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
            if (!folderIsWritable(path_) || ++pauses >= kMostLockPauses ||
                problemOf(error) == Problem::Unreachable) {
                usable_ = error == EACCES || error == EPERM || error == EROFS;
                problem_ = problemOf(error);
                return;
            }
            pauseFor(kLockPause);
            continue;
        }
        const LockSeen now = lockSeen(path_);
        if (now.kind == LockSeen::Kind::Nothing) {
            ++pauses; // released a moment ago
            continue;
        }
        if (now.kind == LockSeen::Kind::Stranger) {
            // Something planted under the lock's name: no save made it, nobody waits on it.
            if (!clearStranger(path_)) {
                usable_ = true; // in a folder we may not clean: the save goes on under flock
                problem_ = Problem::NotAllowed;
                return;
            }
            ++pauses;
            continue;
        }
        if (now.content != seen) {
            seen = now.content;
            unchanged = 0;
        }
        const bool ofOurs = !tokenOf(seen).empty() || !now.readable;
        const Holder holder = ofOurs ? holderOf(seen) : Holder::Elsewhere;
        const bool garbage = !ofOurs && !seen.empty();
        if (holder == Holder::Gone || garbage ||
            (holder == Holder::Elsewhere &&
             unchanged >= (ofOurs ? foreignLockPauses() : kUnnamedLockPauses))) {
            if (!takeAway(path_, seen, holder == Holder::Elsewhere && ofOurs)) {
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

bool SaveLock::stillHeld() const {
    return !held_ || lockContent(path_) == content_;
}

void SaveLock::release() {
    if (held_ && stillHeld()) {
        ::unlink(path_.c_str());
    } else if (held_) {
        // Taken away while we saved: whatever we were going to do is done now.
        eachMark(markPrefix(path_, token_),
                 [](const std::string& mark) { ::unlink(mark.c_str()); });
    }
    held_ = false;
}

// Removes the lock file `name` of `folder` when no save of a live holder can be in it: its holder
// on this machine is gone, it holds no line of ours, or it is not a file at all. Removes a mark
// whose holder on this machine is gone.
void removeIfLockOfTheGone(const char* folder, const char* name) {
    const size_t length = std::strlen(name);
    const size_t suffix = std::strlen(kLockSuffix);
    const std::string path = std::string(folder) + "/" + name;
    if (isMarkName(name)) {
        const std::optional<std::string> content = lockContent(path);
        if (content && !tokenOf(*content).empty() && holderOf(*content) == Holder::Gone) {
            ::unlink(path.c_str());
        }
        return;
    }
    if (name[0] != '.' || length <= suffix + 1 ||
        std::strcmp(name + length - suffix, kLockSuffix) != 0) {
        return;
    }
    const LockSeen seen = lockSeen(path);
    if (seen.kind == LockSeen::Kind::Stranger) {
        clearStranger(path);
    } else if (seen.kind == LockSeen::Kind::File && seen.readable &&
               ((tokenOf(seen.content).empty() && !seen.content.empty()) ||
                (!tokenOf(seen.content).empty() && holderOf(seen.content) == Holder::Gone))) {
        takeAway(path, seen.content, false);
    }
}

bool lateSaveMayCome(const String& path) {
    bool may = false;
    eachMark(lockPathOf(path) + ".", [&](const std::string&) { may = true; });
    return may;
}

} // namespace filespec_internals

void FileSpec::setForeignLockPausesForTesting(int32_t pauses) {
    filespec_internals::foreignLockPausesForTesting = pauses;
}
