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
// its own before its new content takes the file's name. A save that waits half a minute for a
// lock that keeps changing hands gives up and says the file is busy. Where the folder does not
// let this account make the lock file, or take an abandoned one away (a folder others own), the
// save goes on under flock alone, as it rewrites in place there anyway.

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

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace filespec_internals {

namespace {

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

} // namespace

SaveLock::SaveLock(const String& path, mode_t mode) : path_(lockPathOf(path)) {
    content_ = thisProcess() + " " + randomToken() + "\n";
    std::string seen;
    int unchanged = 0;
    for (int pauses = 0; pauses < kMostLockPauses;) {
        const int fd = ::open(
            path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, mode);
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

bool SaveLock::stillHeld() const {
    return !held_ || lockContent(path_) == content_;
}

void SaveLock::release() {
    if (held_ && stillHeld()) {
        ::unlink(path_.c_str());
    }
    held_ = false;
}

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

} // namespace filespec_internals
