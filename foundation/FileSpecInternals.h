#pragma once
// The inside of FileSpec, shared by the files that make it up:
//   FileSpec.cpp            designating, creating and removing, and the dialogs
//   FileSpecReadWrite.cpp   reading and writing an open file
//   FileSpecBusy.cpp        system errors as problems, whole reads and writes, busy files
//   FileSpecWholeFiles.cpp  folders, the modes of shared files, temporaries, reading past caches
//   FileSpecSaveLocks.cpp   the lock file that keeps two saves of one file apart
//   FileSpecWholeWrites.cpp writing a whole file at once
// Only these files include this header; callers use FileSpec.h.

#include "foundation/FileSpec.h"

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/types.h>

namespace filespec_internals {

using Problem = FileSpec::Problem;

// ---- Busy files (FileSpecBusy.cpp)

Problem problemOf(int error);
int32_t clampToInt32(off_t value);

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

size_t readFully(int fd, uint8_t* buffer, size_t count);
bool writeFully(int fd, const uint8_t* bytes, size_t count);
bool writeFullyAt(int fd, const uint8_t* bytes, size_t count, off_t offset);

// The pause between tries at a busy file; what the tests set instead, when they have.
std::function<void()>& busyPauseForTesting();
void pauseFor(std::chrono::milliseconds length);
bool freshStat(int fd, struct stat& info);
int openDataFile(int folderFd, const char* path, int flags, Problem& problem,
                 bool followLinks = false);
int openRegularFile(const char* path, bool forWriting, bool followLinks, Problem& problem);

// ---- Whole files and reading past caches (FileSpecWholeFiles.cpp)

std::string folderOf(const String& path);
void syncFolder(const std::string& folder);
mode_t currentUmask();
mode_t sharedBits(const std::string& folder, FileSpec::Readers readers);
mode_t withoutOthersFor(mode_t mode, FileSpec::Readers readers);
std::string temporaryPrefix(const std::string& fileName);
bool isTemporaryName(const char* entry, const std::string& fileName);
void removeIfAbandoned(int folderFd, const char* name, time_t now);
void removeAbandonedTemporaries(const std::string& folder, const std::string& fileName);
bool onNetworkFileSystem(int fd);
// Reads at most `most` + 1 bytes: a longer content is too big for its caller.
bool readPastTheCache(const char* path, std::vector<uint8_t>& content, size_t most = SIZE_MAX - 1);

// ---- Save locks (FileSpecSaveLocks.cpp)

// The lock of one save, made when constructed and removed when destroyed.
class SaveLock {
  public:
    SaveLock(const String& path, mode_t mode);
    ~SaveLock() { release(); }
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;

    // The save may go on: the lock is ours, or this folder cannot have one.
    bool mayGoOn() const { return held_ || usable_; }
    // A lock file of ours keeps other saves out (not flock alone).
    bool holdsFile() const { return held_; }
    Problem problem() const { return problem_; }
    // The lock is still ours, nobody having judged it abandoned meanwhile.
    bool stillHeld() const;

  private:
    void release();

    std::string path_;
    std::string token_;
    std::string content_;
    bool held_ = false;
    bool usable_ = false;
    Problem problem_ = Problem::None;
};

void removeIfLockOfTheGone(const char* folder, const char* name);
// Whether a save of the file at `path` whose lock was taken away may still end (see
// FileSpecSaveLocks.cpp): until it has, what a save put in the file may be undone.
bool lateSaveMayCome(const String& path);

// What the tests stop a save at, when they have.
std::function<void(const char*, FileSpec::SaveStep)>& saveStepHook();
void reachStep(const String& path, FileSpec::SaveStep step);

} // namespace filespec_internals
