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

#include "foundation/FileSpec.h"

#include "platform/FileDialogs.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>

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
            return false;
        }
        if (const auto& pause = busyPauseForTesting()) {
            pause();
        } else {
            std::this_thread::sleep_for(kBusyPause);
        }
    }
}

// Opens a regular file and takes its lock; -1 on any failure. O_NONBLOCK keeps a FIFO or a
// device that merely carries the name from holding the program up for ever.
//
// A save elsewhere may put a new file under the name while we wait for the lock: the one we then
// hold is the old content, no longer the file's. A reader may go on with it, as it would had it
// opened the file a moment earlier: it is whole. A writer may not, or its save would be built on
// what the other one had already replaced; it tries the new file instead, and keeps trying as
// long as others' saves go on getting in first (each one is progress, not a file held for good).
int openRegularFile(const char* path, bool forWriting) {
    for (int tries = 1;; ++tries) {
        const int fd =
            ::open(path, (forWriting ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd < 0) {
            return -1;
        }
        struct stat info {};
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0 ||
            !lockFile(fd, forWriting)) {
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

void removeAbandonedTemporaries(const std::string& folder, const std::string& fileName) {
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr) {
        return;
    }
    const std::string prefix = temporaryPrefix(fileName);
    const int folderFd = ::dirfd(listing);
    const time_t now = ::time(nullptr);
    while (const dirent* entry = ::readdir(listing)) {
        if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) != 0 ||
            !isRandomPart(entry->d_name + prefix.size())) {
            continue;
        }
        const int fd = ::openat(folderFd, entry->d_name,
                                O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
        if (fd < 0) {
            continue;
        }
        struct stat info {};
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
            now - info.st_mtime >= kAbandonedAfterSeconds && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // Only that very file goes: the name must still lead to what we hold.
            struct stat named {};
            if (::fstatat(folderFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                named.st_dev == info.st_dev && named.st_ino == info.st_ino) {
                ::unlinkat(folderFd, entry->d_name, 0);
            }
        }
        ::close(fd); // also releases the lock
    }
    ::closedir(listing);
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
            refusedByFolder_ = errno == EACCES || errno == EPERM;
            name_.clear();
        } else if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            // Someone clearing away abandoned temporaries has it: let them.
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

    // The bytes, the owner (where the account may give it) and the mode, all on the disc.
    bool write(const void* bytes, size_t count, const struct stat& like) {
        if (fd_ < 0) {
            return false;
        }
        if (::fchown(fd_, like.st_uid, like.st_gid) != 0 &&
            ::fchown(fd_, uid_t(-1), like.st_gid) != 0) {
            // Only root gives files away, and only members of a group may hand it on; the
            // file then belongs to this account as any new file would.
        }
        return writeFully(fd_, static_cast<const uint8_t*>(bytes), count) &&
               ::fchmod(fd_, like.st_mode & 07777) == 0 && ::fsync(fd_) == 0;
    }
    const char* name() const { return name_.c_str(); }
    void tookItsName() { name_.clear(); }
    // The folder does not let this account make files: the file itself may still be writable.
    bool refusedByFolder() const { return refusedByFolder_; }

  private:
    std::string name_;
    int fd_ = -1;
    bool refusedByFolder_ = false;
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

bool FileSpec::open(bool forWriting) {
    if (!isFile() || isOpen()) {
        return false;
    }
    const int fd = openRegularFile(path_.text(), forWriting);
    if (fd < 0) {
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

bool FileSpec::createWith(const void* bytes, int32_t count) {
    struct stat there {};
    if (isOpen() || path_.length() == 0 || count < 0 || (bytes == nullptr && count > 0) ||
        ::lstat(path_.text(), &there) == 0) {
        return false;
    }
    removeAbandonedTemporaries(folderOf(path_), name_.text());
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat like {};
    like.st_uid = ::geteuid();
    like.st_gid = ::getegid();
    like.st_mode = 0666 & ~mask;
    Temporary temporary(path_);
    const bool made =
        temporary.write(bytes, size_t(count), like) && placeUnderNewName(temporary, path_.text());
    if (made) {
        syncFolder(folderOf(path_));
    }
    refresh();
    return made && isFile();
}

bool FileSpec::replaceWith(const void* bytes, int32_t count) {
    if (count < 0 || (bytes == nullptr && count > 0)) {
        return false;
    }
    const auto* from = static_cast<const uint8_t*>(bytes);
    return rewrite(
        [&](std::vector<uint8_t>& content) {
            content.assign(from, from + count);
            return true;
        },
        false);
}

bool FileSpec::rewriteWith(const std::function<bool(std::vector<uint8_t>&)>& edit) {
    return rewrite(edit, true);
}

bool FileSpec::rewrite(const std::function<bool(std::vector<uint8_t>&)>& edit, bool readFirst) {
    if (isOpen() || !isFile()) {
        return false;
    }
    // Opening for writing asks the system whether this account may write the file at all.
    const int fd = openRegularFile(path_.text(), true);
    if (fd < 0) {
        return false;
    }
    struct stat original {};
    bool replaced = false;
    std::vector<uint8_t> content;
    // A file marked read-only stays as it is, even for an account that could replace it.
    if (::fstat(fd, &original) == 0 && (original.st_mode & 0222) != 0) {
        try {
            if (readFirst) {
                content.resize(size_t(original.st_size));
                content.resize(readFully(fd, content.data(), content.size()));
            }
            replaced = edit(content);
        } catch (const std::bad_alloc&) {
            replaced = false;
        }
    }
    if (replaced) {
        // Space held by saves that never finished goes before this one needs it.
        removeAbandonedTemporaries(folderOf(path_), name_.text());
        Temporary temporary(path_);
        const bool written = temporary.write(content.data(), content.size(), original);
        const bool renamed = written && ::rename(temporary.name(), path_.text()) == 0;
        const bool renameRefused = written && !renamed && (errno == EPERM || errno == EACCES);
        if (renamed) {
            temporary.tookItsName();
            syncFolder(folderOf(path_));
        } else if (temporary.refusedByFolder() || renameRefused) {
            // Only where the folder forbids the new file: in place, a save cut short by a crash
            // would leave a mixture of the two records behind.
            replaced = rewriteInPlace(fd, original.st_size, content.data(), content.size());
        } else {
            replaced = false;
        }
    }
    ::close(fd); // also releases the lock
    refresh();
    return replaced;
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
